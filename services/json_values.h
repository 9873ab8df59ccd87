// Values of the tool's JSON records: a text or a count that is not known is null, never "" or 0.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

inline QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

inline QJsonValue PositiveOrNull(qint64 value) {
    return value > 0 ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Counts by name as an object: {"page-ack": 1, ...}.
inline QJsonObject CountsObject(const QMap<QString, int>& counts) {
    QJsonObject o;
    for (auto it = counts.begin(); it != counts.end(); ++it) o[it.key()] = it.value();
    return o;
}
