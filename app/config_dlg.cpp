#include "app/config_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/number_edit.h"
#include "services/audit_log.h"
#include "widgets/dialog_buttons.h"
#include "widgets/screen_centre.h"
#include "writer/cpu_profiles.h"
#include "writer/target_map.h"
#include "writer/update/audit_record.h"

namespace {

// The position here becomes the radio button's id and is stored as rwSpeedIndex, so reordering the
// items would change what saved settings select.
constexpr const char* kRwSpeedItems[] = {"9600bps", "19.2kbps", "38.4kbps", "56.7kbps", "115.2kbps"};
constexpr int kFieldWidth = 140;
// The pages' cream colour.
const QColor kCream(0xFF, 0xFB, 0xF0);

// Each page sits on a cream panel.
QWidget* CreamPanel(const char* name) {
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    // A child widget does not paint its own palette background by default; without this the cream
    // colour would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kCream);
    panel->setPalette(palette);
    return panel;
}

NumberEdit* Edit(const char* name, int fixedDecimals = -1) {
    auto* edit = new NumberEdit(fixedDecimals);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kFieldWidth);
    return edit;
}

QCheckBox* Check(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The entry the combo box's text names exactly; -1 when the typed text names none.
int32_t ChosenItem(const QComboBox* box) {
    // The text is searched because typing into an editable box need not move its current index.
    // The match is exact and case-sensitive.
    return box->findText(box->currentText());
}

// Cut toward zero; the edits stay within NumberEdit::kLimit, so the 64-bit integer is exact.
int64_t Truncated(double value) {
    // For example 12.9 gives 12 and -0.5 gives 0.
    return static_cast<int64_t>(std::trunc(value));
}

}  // namespace

int CpuItemForKind(int32_t cpuKind) {
    return CpuProfileOrDefault(cpuKind).dialogItem;
}

// The -1 of an unmatched text is looked up like any other item; when no profile has the item, the
// default kind is returned. The first matching profile wins.
int32_t CpuKindForItem(int item) {
    for (const CpuProfile& p : CpuProfiles())
        if (p.dialogItem == item) return p.settingsNumber;
    return DefaultCpuProfile().settingsNumber;
}

// Going through unsigned makes the wrap well defined: 300.7 is cut to 300 (0x12C) and keeps 0x2C,
// which is 44; -1 becomes 255. FirstUnfitValue() looks at the 300, not the 44.
uint8_t RatioFromEdit(double value) {
    return static_cast<uint8_t>(static_cast<uint64_t>(Truncated(value)) & 0xFF);
}

// Values beyond 32 bits wrap: 4294967297 keeps only its low bits and gives 1. With bit 31 set the
// result is negative, so 3000000000 gives -1294967296.
int32_t IntegerFromEdit(double value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Truncated(value)) & 0xFFFFFFFFu));
}

TConfigDlg::TConfigDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConfigDlg"));
    setWindowTitle(tr("環境設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page builders also assign the control members that ShowSettings() and the getters use,
    // so both must run in the constructor. The tab widget takes ownership of the pages.
    PageControl1->addTab(BuildCpuPage(), tr("マイコン設定"));
    PageControl1->addTab(BuildProgramPage(), tr("プログラム設定"));

    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("OK"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TConfigDlg::BuildCpuPage() {
    QWidget* page = CreamPanel("TabSheet1");

    CBSelCPU = new QComboBox;
    CBSelCPU->setObjectName(QStringLiteral("CBSelCPU"));
    // Must come before the completer() calls below: a combo box has no completer until it is
    // editable.
    CBSelCPU->setEditable(true);
    // By default, Enter would add the typed text as a new item. ChosenItem() would then find it
    // and return an index outside the original list.
    CBSelCPU->setInsertPolicy(QComboBox::NoInsert);
    // The item positions must agree with each profile's dialogItem, since CpuItemForKind() and
    // CpuKindForItem() translate through that number.
    CBSelCPU->addItems(CpuNamesInDialogOrder());

    CBRomSize = new QComboBox;
    CBRomSize->setObjectName(QStringLiteral("CBRomSize"));
    CBRomSize->setEditable(true);
    CBRomSize->setInsertPolicy(QComboBox::NoInsert);
    // Only an exact entry counts as chosen; a completion must not suggest otherwise.
    CBSelCPU->completer()->setCaseSensitivity(Qt::CaseSensitive);
    CBRomSize->completer()->setCaseSensitivity(Qt::CaseSensitive);
    CBSelCPU->setFixedWidth(kFieldWidth);
    CBRomSize->setFixedWidth(kFieldWidth);
    CBRomSize->setMaxVisibleItems(static_cast<int>(kRomSizeLabels.size()));
    // The position in this table is the stored romSizeIndex. The length is passed along, so a
    // label need not end in a null character.
    for (const auto label : kRomSizeLabels)
        CBRomSize->addItem(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));

    // The frequency is the one edit given a decimals count, and the one whose value is not cut to
    // an integer when read.
    EdFreq = Edit("EdFreq", 2);
    EdTeibai1 = Edit("EdTeibai1");
    EdTeibai2 = Edit("EdTeibai2");
    EdSpeed = Edit("EdSpeed");
    EdResTime = Edit("EdResTime");

    auto* freqRow = new QHBoxLayout;
    freqRow->addWidget(EdFreq);
    freqRow->addWidget(new QLabel(QStringLiteral("MHz")));
    freqRow->addStretch();

    auto* form = new QFormLayout(page);
    form->addRow(tr("マイコン"), CBSelCPU);
    form->addRow(tr("ROMサイズ"), CBRomSize);
    form->addRow(tr("入力周波数"), freqRow);
    form->addRow(tr("逓倍比１"), EdTeibai1);
    form->addRow(tr("逓倍比２"), EdTeibai2);
    form->addRow(tr("通信スピード"), EdSpeed);
    form->addRow(tr("リセット後の待ち時間"), EdResTime);
    return page;
}

QWidget* TConfigDlg::BuildProgramPage() {
    QWidget* page = CreamPanel("TabSheet2");

    RGProgSpeed = new QGroupBox(tr("R/Wスピード"));
    RGProgSpeed->setObjectName(QStringLiteral("RGProgSpeed"));
    // The group box only frames the buttons; this group makes them exclusive and maps them to ids.
    // The box owns it.
    RGProgSpeedButtons = new QButtonGroup(RGProgSpeed);
    auto* speeds = new QGridLayout(RGProgSpeed);
    int index = 0;
    for (const char* item : kRwSpeedItems) {
        auto* button = new QRadioButton(QString::fromLatin1(item));
        // The explicit id is needed: Qt would otherwise assign negative ids, which match no stored
        // index.
        RGProgSpeedButtons->addButton(button, index);
        // Five buttons to a row: indexes 0 to 4 fill row 0, and a sixth item would start row 1.
        speeds->addWidget(button, index / 5, index % 5);
        ++index;
    }

    CBDispDebugInfo = Check("CBDispDebugInfo", tr("デバッグ用表示"));
    CBDispTxInfo = Check("CBDispTxInfo", tr("送信ログの表示"));
    CBDispRecInfo = Check("CBDispRecInfo", tr("受信ログの表示"));
    auto* debugGroup = new QGroupBox(tr("デバッグ表示"));
    auto* debugLayout = new QVBoxLayout(debugGroup);
    debugLayout->addWidget(CBDispDebugInfo);
    debugLayout->addWidget(CBDispTxInfo);
    debugLayout->addWidget(CBDispRecInfo);

    CBInit = Check("CBInit", tr("初期化"));
    CBInitScanMode = Check("CBInitScanMode", tr("初期化（ScanMode　M517PC）"));
    auto* bootGroup = new QGroupBox(tr("User　Bootモード時"));
    auto* bootLayout = new QVBoxLayout(bootGroup);
    bootLayout->addWidget(CBInit);
    bootLayout->addWidget(CBInitScanMode);

    auto* lower = new QHBoxLayout;
    lower->addWidget(debugGroup);
    lower->addWidget(bootGroup);

    auto* layout = new QVBoxLayout(page);
    // Off unless asked: an up-to-date module is then only restarted.
    CBSkipIfCurrent = Check("CBSkipIfCurrent", tr("最新のファームウェアなら書き込まない"));
    // Off unless asked: the fixed new bit rate of the microcontroller page is used.
    CBAutoBitRate = Check("CBAutoBitRate", tr("ビットレートを自動で選ぶ（速い順に試す）"));
    CBAuditLog = Check("CBAuditLog", tr("監査ログを記録する"));
    EdAuditLogFile = new QLineEdit;
    EdAuditLogFile->setObjectName(QStringLiteral("EdAuditLogFile"));
    auto* auditRow = new QHBoxLayout;
    auditRow->addWidget(CBAuditLog);
    auditRow->addWidget(EdAuditLogFile, 1);

    layout->addWidget(RGProgSpeed);
    layout->addLayout(lower);
    layout->addWidget(CBSkipIfCurrent);
    layout->addWidget(CBAutoBitRate);
    layout->addLayout(auditRow);
    layout->addStretch();
    return page;
}

void TConfigDlg::ShowSettings(const WriterSettings& settings) {
    const SerialTargetBlock& block = settings.block;
    const MainWindowSettings& main = settings.main;

    // An index outside the five items leaves no button checked, as a radio group with no item selected.
    RGProgSpeedButtons->setExclusive(false);
    // Exclusivity is off here because an exclusive group refuses to uncheck its checked button,
    // and a choice from an earlier call would survive. It is restored afterwards so that a click
    // again replaces the previous choice.
    for (QAbstractButton* button : RGProgSpeedButtons->buttons())
        button->setChecked(RGProgSpeedButtons->id(button) == block.rwSpeedIndex);
    RGProgSpeedButtons->setExclusive(true);

    CBDispDebugInfo->setChecked(main.debugDisplay);
    CBDispTxInfo->setChecked(main.transmitLog);
    CBDispRecInfo->setChecked(main.receiveLog);
    EdFreq->setValue(block.inputFrequencyMHz);
    EdTeibai1->setValue(block.ratio1);
    EdTeibai2->setValue(block.ratio2);
    EdSpeed->setValue(block.newBitRate);
    EdResTime->setValue(main.resetWaitMs);
    CBInit->setChecked(main.eepromRestore);
    CBInitScanMode->setChecked(main.scanModeInit);
    CBSkipIfCurrent->setChecked(main.skipIfCurrent);
    CBAutoBitRate->setChecked(main.autoBitRate);
    CBAuditLog->setChecked(main.auditLog);
    // An empty setting is shown as the default path, not as a blank; AuditLogFile() turns that
    // path back into empty.
    EdAuditLogFile->setText(
        QDir::toNativeSeparators(main.auditLogFile.isEmpty() ? DefaultAuditLogFile() : main.auditLogFile));
    CBSelCPU->setCurrentIndex(CpuItemForKind(block.cpuKind));
    // Setting the index also sets the edit text, which the getter reads. An index of -1 clears the
    // text and so reads back as -1.
    CBRomSize->setCurrentIndex(block.romSizeIndex);
}

int32_t TConfigDlg::RwSpeedIndex() const {
    // Gives -1 when no button is checked, so an index that ShowSettings() could not match is not
    // kept as it was.
    return RGProgSpeedButtons->checkedId();
}
bool TConfigDlg::DebugDisplay() const {
    return CBDispDebugInfo->isChecked();
}
bool TConfigDlg::TransmitLog() const {
    return CBDispTxInfo->isChecked();
}
bool TConfigDlg::ReceiveLog() const {
    return CBDispRecInfo->isChecked();
}
float TConfigDlg::InputFrequency() const {
    return static_cast<float>(EdFreq->value());
}
uint8_t TConfigDlg::Ratio1() const {
    return RatioFromEdit(EdTeibai1->value());
}
uint8_t TConfigDlg::Ratio2() const {
    return RatioFromEdit(EdTeibai2->value());
}
int32_t TConfigDlg::NewBitRate() const {
    return IntegerFromEdit(EdSpeed->value());
}
int32_t TConfigDlg::ResetWait() const {
    return IntegerFromEdit(EdResTime->value());
}
bool TConfigDlg::EepromRestore() const {
    return CBInit->isChecked();
}
bool TConfigDlg::ScanModeInit() const {
    return CBInitScanMode->isChecked();
}
bool TConfigDlg::SkipIfCurrent() const {
    return CBSkipIfCurrent->isChecked();
}
bool TConfigDlg::AutoBitRate() const {
    return CBAutoBitRate->isChecked();
}
bool TConfigDlg::AuditLog() const {
    return CBAuditLog->isChecked();
}
QString TConfigDlg::AuditLogFile() const {
    // The default file stays "the default" (empty), so the setting follows the user's data directory.
    const QString file = QDir::fromNativeSeparators(EdAuditLogFile->text().trimmed());
    // A cleared edit also gives an empty string, hence the default file. The comparison is by
    // exact text, so another spelling of the default path is stored as a custom one.
    return file == DefaultAuditLogFile() ? QString() : file;
}
int32_t TConfigDlg::CpuKind() const {
    // An unmatched text goes through the lookup's fallback here, whereas RomSizeIndex() passes the
    // -1 on to the caller.
    return CpuKindForItem(ChosenItem(CBSelCPU));
}
int32_t TConfigDlg::RomSizeIndex() const {
    return ChosenItem(CBRomSize);
}

// Stops at the first problem, so the caller can report it and select that edit; an empty result
// means these four checks passed. A ratio of 300 is judged as 300 here, though Ratio1() would
// return 44.
std::optional<TConfigDlg::UnfitValue> TConfigDlg::FirstUnfitValue() const {
    // What the stored setting would be before any narrowing: the value cut toward zero, or the frequency.
    if (auto p = CheckInputFrequency(EdFreq->value())) return UnfitValue{*p, EdFreq};
    if (auto p = CheckRatio(FrameValue::Ratio1, Truncated(EdTeibai1->value())))
        return UnfitValue{*p, EdTeibai1};
    if (auto p = CheckRatio(FrameValue::Ratio2, Truncated(EdTeibai2->value())))
        return UnfitValue{*p, EdTeibai2};
    if (auto p = CheckNewBitRate(Truncated(EdSpeed->value()))) return UnfitValue{*p, EdSpeed};
    return std::nullopt;
}

void TConfigDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base handler on each show event, so a reopened dialog is centred again.
    CentreOnScreen(this);
}
