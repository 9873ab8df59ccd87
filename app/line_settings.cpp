#include "app/line_settings.h"

#include "app/user_settings.h"

namespace {
constexpr const char* kSkipIfCurrent = "line/skipIfCurrent";
constexpr const char* kVerifyReadback = "line/verifyReadback";
constexpr const char* kAutoBitRate = "line/autoBitRate";
constexpr const char* kAuditLog = "line/auditLog";
constexpr const char* kAuditLogFile = "line/auditLogFile";

void Load(const QSettings& settings, const char* key, bool& value) {
    value = settings.value(QString::fromLatin1(key), value).toBool();
}
}  // namespace

void LoadLineSettings(MainWindowSettings& main) {
    const QSettings settings = UserSettings();
    Load(settings, kSkipIfCurrent, main.skipIfCurrent);
    Load(settings, kVerifyReadback, main.verifyReadback);
    Load(settings, kAutoBitRate, main.autoBitRate);
    Load(settings, kAuditLog, main.auditLog);
    main.auditLogFile = settings.value(QString::fromLatin1(kAuditLogFile), main.auditLogFile).toString();
}

void RememberLineSettings(const MainWindowSettings& main) {
    QSettings settings = UserSettings();
    settings.setValue(QString::fromLatin1(kSkipIfCurrent), main.skipIfCurrent);
    settings.setValue(QString::fromLatin1(kVerifyReadback), main.verifyReadback);
    settings.setValue(QString::fromLatin1(kAutoBitRate), main.autoBitRate);
    settings.setValue(QString::fromLatin1(kAuditLog), main.auditLog);
    settings.setValue(QString::fromLatin1(kAuditLogFile), main.auditLogFile);
    settings.sync();
}
