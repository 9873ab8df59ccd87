// The file menu's production-line items: switches of the update run that a line sets once and keeps.
#include <QDir>
#include <QMenu>

#include "app/line_settings.h"
#include "app/rx_prog_app_form.h"
#include "writer/audit_log.h"

namespace {
struct LineItem {
    const char* name;
    const char* caption;
    bool MainWindowSettings::*flag;
};
constexpr LineItem kLineItems[] = {
    {"MnSkipIfCurrent", QT_TRANSLATE_NOOP("TRXProgAppForm", "最新のファームウェアなら書き込まない"),
     &MainWindowSettings::skipIfCurrent},
    {"MnVerifyReadback", QT_TRANSLATE_NOOP("TRXProgAppForm", "書き込んだページを読み出して照合する"),
     &MainWindowSettings::verifyReadback},
    {"MnAutoBitRate", QT_TRANSLATE_NOOP("TRXProgAppForm", "ビットレートを自動で選ぶ（速い順に試す）"),
     &MainWindowSettings::autoBitRate},
    {"MnAuditLog", QT_TRANSLATE_NOOP("TRXProgAppForm", "監査ログを記録する"), &MainWindowSettings::auditLog},
};
}  // namespace

void TRXProgAppForm::AddLineMenu(QMenu* file) {
    QMenu* menu = AddMenu(file, "MnLine", tr("生産ライン"));
    for (const LineItem& row : kLineItems) {
        QAction* item = AddItem(menu, row.name, tr(row.caption));
        item->setCheckable(true);
        bool MainWindowSettings::*flag = row.flag;
        connect(item, &QAction::triggered, this, [this, flag](bool on) {
            settings_.main.*flag = on;
            RememberLineSettings(settings_.main);
            if (flag == &MainWindowSettings::auditLog && on)
                MainLog(tr("監査ログの記録先: %1").arg(QDir::toNativeSeparators(AuditLogFile())), true);
        });
    }
    ShowLineSettings();
}

void TRXProgAppForm::ShowLineSettings() {
    for (const LineItem& row : kLineItems)
        action(QString::fromLatin1(row.name))->setChecked(settings_.main.*row.flag);
    // Where the trail goes, in the status bar while the item is under the pointer.
    action(QStringLiteral("MnAuditLog"))->setStatusTip(QDir::toNativeSeparators(AuditLogFile()));
}

QString TRXProgAppForm::AuditLogFile() const {
    return settings_.main.auditLogFile.isEmpty() ? DefaultAuditLogFile() : settings_.main.auditLogFile;
}
