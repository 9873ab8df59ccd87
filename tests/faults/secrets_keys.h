// Codes of the secrets tests: distinct from the build's defaults so a default baked in somewhere would not
// hide a leak of the configured ones.
#pragma once

#include "writer/key_settings.h"

inline constexpr const char* kTestProgramModeCode = "864213579";
inline constexpr const char* kTestPrimaryIdCode = "PRIMARYsecret#01";
inline constexpr const char* kTestAlternateIdCode = "ALTERNATEsecr#02";
inline constexpr const char* kTestDiagnosticIdCode = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

inline KeySettings TestKeys() {
    const KeySettingsResult result = LoadKeySettings([](const char* name) -> std::optional<QString> {
        const QByteArray n(name);
        if (n == kProgramModeCodeVar) return QString::fromLatin1(kTestProgramModeCode);
        if (n == kPrimaryIdCodeVar) return QString::fromLatin1(kTestPrimaryIdCode);
        if (n == kAlternateIdCodeVar) return QString::fromLatin1(kTestAlternateIdCode);
        if (n == kDiagnosticIdCodeVar) return QString::fromLatin1(kTestDiagnosticIdCode);
        return std::nullopt;
    });
    return *result.keys;
}
