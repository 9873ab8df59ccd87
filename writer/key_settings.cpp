#include "writer/key_settings.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <iterator>

#include "generated/vk6_key_defaults.h"
#include "writer/image/regular_file.h"

namespace {

template <size_t N>
bool ParseDigits(const QString& text, std::array<uint8_t, N>* out) {
    if (text.size() != static_cast<qsizetype>(N)) return false;
    for (size_t i = 0; i < N; ++i) {
        const QChar c = text[static_cast<qsizetype>(i)];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        (*out)[i] = static_cast<uint8_t>(c.unicode());
    }
    return true;
}

template <size_t N>
bool ParseAscii(const QString& text, std::array<uint8_t, N>* out) {
    if (text.size() != static_cast<qsizetype>(N)) return false;
    for (size_t i = 0; i < N; ++i) {
        const char16_t c = text[static_cast<qsizetype>(i)].unicode();
        // A blank is refused too: a code copied with one is a wrong code that would only show up as a
        // refused ID check.
        if (c <= 0x20 || c > 0x7E) return false;
        (*out)[i] = static_cast<uint8_t>(c);
    }
    return true;
}

template <size_t N>
bool ParseHexBytes(const QString& text, std::array<uint8_t, N>* out) {
    if (text.size() != static_cast<qsizetype>(2 * N)) return false;
    for (const QChar c : text)
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode())) return false;  // toUInt reads past a blank
    for (size_t i = 0; i < N; ++i) {
        bool ok = false;
        const uint value = text.mid(static_cast<qsizetype>(2 * i), 2).toUInt(&ok, 16);
        if (!ok) return false;
        (*out)[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// A key file is a few lines; anything bigger is not one.
constexpr qint64 kKeysFileMaxBytes = 64 * 1024;

const char* const kKeyNames[] = {kProgramModeCodeVar, kPrimaryIdCodeVar, kAlternateIdCodeVar,
                                 kDiagnosticIdCodeVar};

struct FileValue {
    QString value;
    int line = 0;
};

// Key file: NAME=VALUE per line; blank lines and lines starting with '#' are skipped. Read like an image
// file: a regular file only, never waiting on a FIFO. A name it does not know or a name given twice is
// an error: a misspelt name would leave the build's default in force without a word.
std::optional<QHash<QString, FileValue>> ReadKeyFile(const QString& path, QString* error) {
    QString problem;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kKeysFileMaxBytes, &problem);
    if (!bytes) {
        *error = QStringLiteral("%1: cannot read %2 (%3)").arg(kKeysFileVar, path, problem);
        return std::nullopt;
    }
    QHash<QString, FileValue> values;
    QString text = QString::fromUtf8(*bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    int lineNumber = 0;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("%1: line %2 of %3 is not NAME=VALUE")
                         .arg(kKeysFileVar)
                         .arg(lineNumber)
                         .arg(path);
            return std::nullopt;
        }
        const QString name = line.left(eq).trimmed();
        const auto known = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                        [&](const char* k) { return name == QLatin1String(k); });
        if (known == std::end(kKeyNames)) {
            *error = QStringLiteral("%1: line %2 of %3 names no key setting ('%4')")
                         .arg(kKeysFileVar)
                         .arg(lineNumber)
                         .arg(path, name);
            return std::nullopt;
        }
        if (const auto earlier = values.constFind(name); earlier != values.constEnd()) {
            *error = QStringLiteral("%1: line %2 of %3 gives %4 again (first on line %5)")
                         .arg(kKeysFileVar)
                         .arg(lineNumber)
                         .arg(path, name)
                         .arg(earlier->line);
            return std::nullopt;
        }
        values.insert(name, {line.mid(eq + 1).trimmed(), lineNumber});
    }
    return values;
}

}  // namespace

KeySettings DefaultKeySettings() {
    KeySettings keys;
    // The build's defaults are checked by the same parsers; a bad -D value fails the first test run.
    ParseDigits(QStringLiteral(VK6_DEFAULT_PROGRAM_MODE_CODE), &keys.programModeCode);
    ParseAscii(QStringLiteral(VK6_DEFAULT_PRIMARY_ID_CODE), &keys.primaryIdCode);
    ParseAscii(QStringLiteral(VK6_DEFAULT_ALTERNATE_ID_CODE), &keys.alternateIdCode);
    ParseHexBytes(QStringLiteral(VK6_DEFAULT_DIAGNOSTIC_ID_CODE), &keys.diagnosticIdCode);
    return keys;
}

KeySettingsResult LoadKeySettings(const EnvironmentLookup& environment) {
    KeySettingsResult result;
    QHash<QString, FileValue> fileValues;
    QString keysFile;
    if (const auto path = environment(kKeysFileVar); path && !path->isEmpty()) {
        auto values = ReadKeyFile(*path, &result.error);
        if (!values) return result;
        fileValues = *values;
        keysFile = *path;
    }
    // The value in force, and where it came from when that was the key file.
    QString origin;
    const auto lookup = [&](const char* name) -> std::optional<QString> {
        origin.clear();
        if (auto value = environment(name)) return value;
        if (auto it = fileValues.constFind(QLatin1String(name)); it != fileValues.constEnd()) {
            origin = QStringLiteral(" (line %1 of %2)").arg(it->line).arg(keysFile);
            return it->value;
        }
        return std::nullopt;
    };

    KeySettings keys = DefaultKeySettings();
    struct Field {
        const char* name;
        bool (*parse)(const QString&, KeySettings*);
        const char* expected;
    };
    static const Field kFields[] = {
        {kProgramModeCodeVar,
         [](const QString& t, KeySettings* k) { return ParseDigits(t, &k->programModeCode); },
         "9 decimal digits"},
        {kPrimaryIdCodeVar, [](const QString& t, KeySettings* k) { return ParseAscii(t, &k->primaryIdCode); },
         "16 printable ASCII characters without blanks"},
        {kAlternateIdCodeVar,
         [](const QString& t, KeySettings* k) { return ParseAscii(t, &k->alternateIdCode); },
         "16 printable ASCII characters without blanks"},
        {kDiagnosticIdCodeVar,
         [](const QString& t, KeySettings* k) { return ParseHexBytes(t, &k->diagnosticIdCode); },
         "32 hexadecimal digits (16 bytes)"},
    };
    for (const auto& field : kFields) {
        const auto value = lookup(field.name);
        if (!value) continue;
        if (!field.parse(*value, &keys)) {
            // The value itself is a secret: name the setting and the expected form, never the value.
            result.error =
                QStringLiteral("%1%2 is malformed: expected %3").arg(field.name, origin, field.expected);
            return result;
        }
    }
    result.keys = keys;
    return result;
}

KeySettingsResult LoadKeySettingsFromProcessEnvironment() {
    return LoadKeySettings([](const char* name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qEnvironmentVariable(name);
    });
}
