// The file menu's production-line items: switches of the update run that a line sets once and keeps.
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "app/line_settings.h"
#include "app/rx_prog_app_form.h"
#include "services/audit_log.h"
#include "writer/boot/bit_rate_choice.h"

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
    // The automatic choice always proves each rate it takes before anything is erased.
    {"MnProveFixedBitRate", QT_TRANSLATE_NOOP("TRXProgAppForm", "固定ビットレートも消去の前に回線を確かめる"),
     &MainWindowSettings::proveFixedBitRate},
    {"MnAuditLog", QT_TRANSLATE_NOOP("TRXProgAppForm", "監査ログを記録する"), &MainWindowSettings::auditLog},
};

// The fixed-rate item's name: MnBitRate500000.
QString FixedRateItemName(int32_t rate) {
    return QStringLiteral("MnBitRate%1").arg(rate);
}
}  // namespace

void TRXProgAppForm::AddLineMenu(QMenu* file) {
    QMenu* menu = AddMenu(file, "MnLine", tr("生産ライン"));
    for (const LineItem& row : kLineItems) {
        QAction* item = AddItem(menu, row.name, tr(row.caption));
        item->setCheckable(true);
        bool MainWindowSettings::*flag = row.flag;
        connect(item, &QAction::triggered, this, [this, flag](bool on) {
            settings_.main.*flag = on;
            RememberLineSettings(settings_);
            ShowLineSettings();
            if (flag == &MainWindowSettings::auditLog && on)
                MainLog(tr("監査ログの記録先: %1").arg(QDir::toNativeSeparators(AuditLogFile())), true);
        });
        if (flag == &MainWindowSettings::autoBitRate) AddFixedBitRateMenu(menu);
    }
    QAction* auditFile = AddItem(menu, "MnAuditLogFile", tr("監査ログの記録先..."));
    connect(auditFile, &QAction::triggered, this, [this] { ChooseAuditLogFile(); });
    ShowLineSettings();
}

void TRXProgAppForm::AddFixedBitRateMenu(QMenu* line) {
    // What the advice after a rate the link did not carry asks for ("ビットレートを N bit/s に固定して"):
    // one choice, and the automatic choice goes off with it. The usual rates are every rate that advice
    // names with the default list of automatic rates.
    QMenu* fixed = AddMenu(line, "MnFixedBitRate", tr("ビットレートを固定する"));
    auto* group = new QActionGroup(fixed);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const int32_t rate : StandardBitRates()) {
        QAction* item =
            AddItem(fixed, FixedRateItemName(rate).toLatin1().constData(), tr("%1 bit/s").arg(rate));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, rate] { FixBitRate(rate); });
    }
}

void TRXProgAppForm::FixBitRate(int32_t rate) {
    settings_.main.autoBitRate = false;
    settings_.block.newBitRate = rate;
    ApplyFixedBitRate();
    RememberLineSettings(settings_);
    ShowLineSettings();
    MainLog(tr("ビットレートを %1 bit/s に固定しました。").arg(rate), true);
}

void TRXProgAppForm::ChooseAuditLogFile() {
    QFileDialog dialog(this, tr("監査ログの記録先"), AuditLogFile(),
                       tr("JSON Lines (*.jsonl);;すべてのファイル (*)"));
    dialog.setObjectName(QStringLiteral("AuditLogFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The trail is appended to, never replaced: an existing file is the usual choice, not a danger.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    settings_.main.auditLogFile = QDir::fromNativeSeparators(dialog.selectedFiles().constFirst());
    RememberLineSettings(settings_);
    ShowLineSettings();
    MainLog(tr("監査ログの記録先: %1").arg(QDir::toNativeSeparators(AuditLogFile())), true);
}

void TRXProgAppForm::ShowLineSettings() {
    for (const LineItem& row : kLineItems)
        action(QString::fromLatin1(row.name))->setChecked(settings_.main.*row.flag);
    // The fixed rate is checked only while it is the one an update uses.
    for (const int32_t rate : StandardBitRates())
        action(FixedRateItemName(rate))
            ->setChecked(!settings_.main.autoBitRate && settings_.block.newBitRate == rate);
    // Where the trail goes, in the status bar while the item is under the pointer.
    action(QStringLiteral("MnAuditLog"))->setStatusTip(QDir::toNativeSeparators(AuditLogFile()));
    action(QStringLiteral("MnAuditLogFile"))->setStatusTip(QDir::toNativeSeparators(AuditLogFile()));
}

void TRXProgAppForm::RestoreLineSettings() {
    LoadLineSettings(settings_);
    ApplyFixedBitRate();
    ShowLineSettings();
}

void TRXProgAppForm::ApplyFixedBitRate() {
    // The controller keeps its own copy of the block (with the port the scan found): only the rate changes.
    if (!controller_) return;
    SerialTargetBlock block = controller_->Block();
    block.newBitRate = settings_.block.newBitRate;
    controller_->CopyBlock(block);
}

QString TRXProgAppForm::AuditLogFile() const {
    return settings_.main.auditLogFile.isEmpty() ? DefaultAuditLogFile() : settings_.main.auditLogFile;
}
