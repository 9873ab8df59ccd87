#include "writer/port/system_ports.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>

#include "writer/port/port_names.h"

QStringList MergePortTexts(const QStringList& linkNames, const QStringList& devicePaths) {
    static const QRegularExpression kComName(QStringLiteral("^COM[1-9][0-9]*$"));
    QStringList texts;
    for (const QString& name : linkNames)
        if (kComName.match(name).hasMatch() && !texts.contains(name)) texts.append(name);
    for (const QString& path : devicePaths) {
        const auto number = ComNumberForDevice(path);
        if (!number) continue;
        const QString name = ComPortName(*number);
        if (!texts.contains(name)) texts.append(name);  // a link of that name wins
    }
    SortNaturally(&texts);
    return texts;
}

void SortNaturally(QStringList* texts) {
    const auto key = [](const QString& text) {
        const std::optional<int> number = ComPortNumber(text);
        return std::make_pair(number.value_or(std::numeric_limits<int>::max()), text);
    };
    std::stable_sort(texts->begin(), texts->end(),
                     [&](const QString& a, const QString& b) { return key(a) < key(b); });
}
