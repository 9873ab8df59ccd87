// Values of the tool's JSON records: a text or a count that is not known is null, never "" or 0.
#pragma once

#include <QJsonValue>
#include <QString>

inline QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

inline QJsonValue PositiveOrNull(qint64 value) {
    return value > 0 ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}
