/*
 * Translates between COM numbers, their texts and device paths. Off Windows one table of ranges
 * serves both directions: FixedComDevice goes from number to path, ComNumberForDevice back again.
 * ComPortDevice puts the link directory around that mapping, reading the environment at each call,
 * so a changed directory takes effect at once.
 */
#include "writer/port/port_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct DeviceRange {
    const char* prefix;
    int firstCom;
    int count;
};
// The ranges do not overlap, so at most one row fits a number: COM40 lies in the second, and 40 -
// 33 gives /dev/ttyUSB7.
constexpr DeviceRange kLinuxRanges[] = {
    {"/dev/ttyS", 1, 32},
    {"/dev/ttyUSB", 33, 32},
    {"/dev/ttyACM", 65, 32},
};

}  // namespace

QString ComPortName(int number) {
    return QStringLiteral("COM%1").arg(number);
}

std::optional<int> ComPortNumber(const QString& portText) {
    // The pattern settles the form, toInt the range: "COM+5" gives 5, while digits too large for
    // an int give nullopt.
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString rest = portText.mid(3).trimmed();
    if (!kDecimal.match(rest).hasMatch()) return std::nullopt;
    bool ok = false;
    const int number = rest.toInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

std::optional<uint8_t> ScanPortNumber(const QString& portText) {
    // A bare "0" is replaced first, because ComPortNumber drops three characters and would find
    // nothing left.
    const auto number = ComPortNumber(portText == QStringLiteral("0") ? QStringLiteral("COM1") : portText);
    // Port numbers travel as one byte: a larger one would open another port.
    if (!number || *number < 1 || *number > 255) return std::nullopt;
    return static_cast<uint8_t>(*number);
}

QString FixedComDevice(int number) {
#ifdef _WIN32
    return ComPortName(number);
#else
    for (const auto& range : kLinuxRanges) {
        if (number >= range.firstCom && number < range.firstCom + range.count)
            return QString::fromLatin1(range.prefix) + QString::number(number - range.firstCom);
    }
    return {};
#endif
}

QString ComPortDevice(int number) {
#ifdef _WIN32
    return ComPortName(number);
#else
    const QString comDir = qEnvironmentVariable(kComDirVar);
    const QString link = comDir.isEmpty() ? QString() : QDir(comDir).filePath(ComPortName(number));
    // exists() follows the link, so one whose device is gone fails here and the fixed device gets
    // its turn before that link is returned.
    if (!link.isEmpty() && QFileInfo::exists(link)) return link;
    if (const QString fixed = FixedComDevice(number); !fixed.isEmpty()) return fixed;
    // A link whose device is gone, for a number with no device of its own: opening it says so.
    if (!link.isEmpty() && QFileInfo(link).isSymLink()) return link;
    return {};
#endif
}

DetailText MissingPortReason(int number) {
    const QString name = ComPortName(number);
    const QString comDir = qEnvironmentVariable(kComDirVar);
    if (comDir.isEmpty())
        return DetailText(
                   QT_TRANSLATE_NOOP("LinkFailure",
                                     "ポートがありません: %1 に当たるデバイスがありません (%2 が未設定)"))
            .Arg(name)
            .Arg(QString::fromLatin1(kComDirVar));
    return DetailText(QT_TRANSLATE_NOOP("LinkFailure", "ポートがありません: リンク %1 がありません"))
        .Arg(QDir(comDir).absoluteFilePath(name));
}

std::optional<int> ComNumberForDevice(const QString& devicePath) {
    for (const auto& range : kLinuxRanges) {
        const QString prefix = QString::fromLatin1(range.prefix);
        if (!devicePath.startsWith(prefix)) continue;
        bool ok = false;
        // "/dev/ttyUSB7" gives 33 + 7 = 40; "/dev/ttyUSB32" is past its range and "/dev/ttySAC0"
        // has no plain number, so both end as nullopt.
        const int k = devicePath.mid(prefix.size()).toInt(&ok);
        if (ok && k >= 0 && k < range.count) return range.firstCom + k;
    }
    return std::nullopt;
}
