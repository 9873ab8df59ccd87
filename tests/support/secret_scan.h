// Finds any of the configured codes in a text the tool produced: as text, or as hex bytes in any of the
// usual spellings (spaced or not, either case), whole or as a run of six consecutive code bytes.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "writer/key_settings.h"

struct SecretForm {
    QString what;  // which code and how it is spelled, for the failure message
    QString text;
};

inline QString HexOf(const uint8_t* bytes, size_t count, const QString& separator, bool upper) {
    QStringList parts;
    for (size_t i = 0; i < count; ++i) {
        const QString hex = QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
        parts << (upper ? hex.toUpper() : hex);
    }
    return parts.join(separator);
}

inline std::vector<SecretForm> SecretForms(const KeySettings& keys) {
    const struct {
        const char* name;
        const uint8_t* bytes;
        size_t size;
        bool ascii;
    } codes[] = {
        {"program-mode code", keys.programModeCode.data(), keys.programModeCode.size(), true},
        {"primary ID code", keys.primaryIdCode.data(), keys.primaryIdCode.size(), true},
        {"alternate ID code", keys.alternateIdCode.data(), keys.alternateIdCode.size(), true},
        {"diagnostic ID code", keys.diagnosticIdCode.data(), keys.diagnosticIdCode.size(), false},
    };
    constexpr size_t kRun = 6;
    std::vector<SecretForm> forms;
    for (const auto& code : codes) {
        const QString name = QString::fromLatin1(code.name);
        if (code.ascii)
            forms.push_back({name + QStringLiteral(" as text"),
                             QString::fromLatin1(reinterpret_cast<const char*>(code.bytes),
                                                 static_cast<qsizetype>(code.size))});
        for (size_t from = 0; from + kRun <= code.size; ++from)
            for (const QString& separator : {QStringLiteral(" "), QString(), QStringLiteral(",")})
                for (const bool upper : {true, false})
                    forms.push_back(
                        {name + QStringLiteral(" as hex"), HexOf(code.bytes + from, kRun, separator, upper)});
    }
    return forms;
}

// Every form found in the output, as "<what> in <where>".
inline QStringList LeakedSecrets(const KeySettings& keys, const QString& output, const QString& where) {
    QStringList leaks;
    for (const SecretForm& form : SecretForms(keys))
        if (output.contains(form.text)) leaks << form.what + QStringLiteral(" in ") + where;
    leaks.removeDuplicates();
    return leaks;
}
