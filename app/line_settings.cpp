#include "app/line_settings.h"

#include "app/user_settings.h"
#include "writer/boot/frame_values.h"

namespace {
constexpr const char* kSkipIfCurrent = "line/skipIfCurrent";
constexpr const char* kVerifyReadback = "line/verifyReadback";
constexpr const char* kAutoBitRate = "line/autoBitRate";
constexpr const char* kFixedBitRate = "line/fixedBitRate";
constexpr const char* kProveFixedBitRate = "line/proveFixedBitRate";
constexpr const char* kAuditLog = "line/auditLog";
constexpr const char* kAuditLogFile = "line/auditLogFile";

// The current value doubles as the default: with no stored key, a switch that is true stays true.
void Load(const QSettings& settings, const char* key, bool& value) {
    value = settings.value(QString::fromLatin1(key), value).toBool();
}
}  // namespace

void LoadLineSettings(WriterSettings& writer) {
    MainWindowSettings& main = writer.main;
    const QSettings settings = UserSettings();
    Load(settings, kSkipIfCurrent, main.skipIfCurrent);
    Load(settings, kVerifyReadback, main.verifyReadback);
    Load(settings, kAutoBitRate, main.autoBitRate);
    Load(settings, kProveFixedBitRate, main.proveFixedBitRate);
    Load(settings, kAuditLog, main.auditLog);
    main.auditLogFile = settings.value(QString::fromLatin1(kAuditLogFile), main.auditLogFile).toString();
    // A hand-edited file could hold a rate no boot frame carries: the update would refuse it every time.
    bool isNumber = false;
    const int fixed = settings.value(QString::fromLatin1(kFixedBitRate)).toInt(&isNumber);
    if (isNumber && !CheckNewBitRate(fixed)) writer.block.newBitRate = fixed;
}

void RememberLineSettings(const WriterSettings& writer) {
    const MainWindowSettings& main = writer.main;
    QSettings settings = UserSettings();
    settings.setValue(QString::fromLatin1(kSkipIfCurrent), main.skipIfCurrent);
    settings.setValue(QString::fromLatin1(kVerifyReadback), main.verifyReadback);
    settings.setValue(QString::fromLatin1(kAutoBitRate), main.autoBitRate);
    settings.setValue(QString::fromLatin1(kFixedBitRate), writer.block.newBitRate);
    settings.setValue(QString::fromLatin1(kProveFixedBitRate), main.proveFixedBitRate);
    settings.setValue(QString::fromLatin1(kAuditLog), main.auditLog);
    settings.setValue(QString::fromLatin1(kAuditLogFile), main.auditLogFile);
    settings.sync();
}
