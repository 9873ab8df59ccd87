/*
 * Merges two port sources into one list of COMn texts without duplicates, keeping the order given.
 */
#include "system_ports.h"

#include <QRegularExpression>

#include "port_names.h"

QStringList MergePortTexts(const QStringList& linkNames, const QStringList& devicePaths) {
    // Refuses COM0, COM07 and com3, so a port has one spelling and contains() finds every
    // duplicate.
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
    return texts;
}
