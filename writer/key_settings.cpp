#include "key_settings.h"

#include <QHash>
#include <QStringList>

#include "regular_file.h"
#include "vk6_key_defaults.h"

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
        if (c < 0x20 || c > 0x7E) return false;
        (*out)[i] = static_cast<uint8_t>(c);
    }
    return true;
}

template <size_t N>
bool ParseHexBytes(const QString& text, std::array<uint8_t, N>* out) {
    if (text.size() != static_cast<qsizetype>(2 * N)) return false;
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

// Key file: NAME=VALUE per line; blank lines and lines starting with '#' are skipped. Read like an image
// file: a regular file only, never waiting on a FIFO.
std::optional<QHash<QString, QString>> ReadKeyFile(const QString& path, QString* error) {
    QString problem;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kKeysFileMaxBytes, &problem);
    if (!bytes) {
        *error = QStringLiteral("%1: cannot read %2 (%3)").arg(kKeysFileVar, path, problem);
        return std::nullopt;
    }
    QHash<QString, QString> values;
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
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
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
    QHash<QString, QString> fileValues;
    if (const auto path = environment(kKeysFileVar); path && !path->isEmpty()) {
        auto values = ReadKeyFile(*path, &result.error);
        if (!values) return result;
        fileValues = *values;
    }
    const auto lookup = [&](const char* name) -> std::optional<QString> {
        if (auto value = environment(name)) return value;
        if (auto it = fileValues.constFind(QLatin1String(name)); it != fileValues.constEnd()) return *it;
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
         "16 printable ASCII characters"},
        {kAlternateIdCodeVar,
         [](const QString& t, KeySettings* k) { return ParseAscii(t, &k->alternateIdCode); },
         "16 printable ASCII characters"},
        {kDiagnosticIdCodeVar,
         [](const QString& t, KeySettings* k) { return ParseHexBytes(t, &k->diagnosticIdCode); },
         "32 hexadecimal digits (16 bytes)"},
    };
    for (const auto& field : kFields) {
        const auto value = lookup(field.name);
        if (!value) continue;
        if (!field.parse(*value, &keys)) {
            // The value itself is a secret: name the setting and the expected form, never the value.
            result.error = QStringLiteral("%1 is malformed: expected %2").arg(field.name, field.expected);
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
