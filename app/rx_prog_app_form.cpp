// Creation, showing and closing of the main window, its log and its Host side.
#include "app/rx_prog_app_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/about_box.h"
#include "app/sounds.h"
#include "app/timer_resolution.h"
#include "writer/port/system_serial_port.h"

namespace {
// Title of the message boxes: the program's name.
constexpr const char* kMessageTitle = "VK6Update";
}  // namespace

TRXProgAppForm::TRXProgAppForm(const KeySettings& keys, QWidget* parent)
    : QMainWindow(parent), keys_(keys), modalRunner_([](QDialog& dialog) { return dialog.exec(); }) {
    // 1. the window from its design
    BuildWindow();
    // 2. serial waits sleep 10 ms at a time and need a fine timer
    RaiseTimerResolution();
    // 3. the maintenance menus stay hidden for the whole run; the address text is only written to
    menu(QStringLiteral("MnCmd"))->menuAction()->setVisible(false);
    menu(QStringLiteral("MnConfig"))->menuAction()->setVisible(false);
    action(QStringLiteral("STAddr"))->setVisible(false);
    CGauge1->setValue(0);
    // 4. defaults; nothing is stored between runs
    settings_ = WriterSettings{};
    // 5. the result sounds
    sounds_ = std::make_unique<ResultSounds>();
    // 6. the controller, logging into SPTMemo and reaching the user through this window
    controller_ = std::make_unique<TFlashWrRXCont>(logArea_.get(), settings_, *this, MakeSystemSerialPort(),
                                                   clock_, keys_);
    // 7. the controller is created with switch values of its own; the window's are the ones that count
    controller_->ApplyDisplaySwitches(settings_.main);
    // A close asked for during the start-up scan or a menu command ends that operation at a safe point.
    controller_->SetStopRequest([this] { return closePending_ && !updateRunning_; });
    // 8. the sample image built into the program
    controller_->ImageLoadBuiltIn();
}

TRXProgAppForm::~TRXProgAppForm() = default;

void TRXProgAppForm::BuildWindow() {
    setObjectName(QStringLiteral("RXProgAppForm"));
    setWindowTitle(tr(kMainCaption));
    resize(640, 480);

    BuildMenus();

    auto* toolBar = addToolBar(QStringLiteral("ToolBar1"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    TB_Write = new QToolButton;
    TB_Write->setObjectName(QStringLiteral("TB_Write"));
    TB_Write->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    TB_Write->setIconSize(QSize(32, 32));
    TB_Write->setToolTip(tr("ファームアップデート"));
    TB_Write->setStatusTip(tr("ファームアップデート"));
    connect(TB_Write, &QToolButton::clicked, this, [this] { TB_WriteClick(); });
    toolBar->addWidget(TB_Write);
    STAddr = new QLabel;
    STAddr->setObjectName(QStringLiteral("STAddr"));
    // A widget in a tool bar is shown and hidden through its action.
    QAction* addrAction = toolBar->addWidget(STAddr);
    addrAction->setObjectName(QStringLiteral("STAddr"));
    actions_.insert(QStringLiteral("STAddr"), addrAction);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("Panel1"));
    STTitle = new QLabel;
    STTitle->setObjectName(QStringLiteral("STTitle"));
    STTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont titleFont = STTitle->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    STTitle->setFont(titleFont);
    STTitle->setMinimumWidth(240);
    // An empty title is lower than one with a stage in it; a fixed row keeps the log from jumping.
    STTitle->setFixedHeight(QFontMetrics(titleFont).height() + 2 * STTitle->frameWidth());
    CGauge1 = new QProgressBar;
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setRange(0, 100);
    CGauge1->setAlignment(Qt::AlignCenter);
    CGauge1->setStyleSheet(
        QStringLiteral("QProgressBar { background: palette(button); border: 1px solid palette(mid); }"
                       "QProgressBar::chunk { background: blue; }"));
    auto* stage = new QHBoxLayout;
    stage->addWidget(STTitle, 1);
    stage->addWidget(CGauge1, 2);

    SPTMemo = new QPlainTextEdit;
    SPTMemo->setObjectName(QStringLiteral("SPTMemo"));
    SPTMemo->setReadOnly(true);
    // The log pads its labels with blanks ("Speed  : ", "ベリファイ : "): they line up only in a fixed pitch.
    SPTMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette memoPalette = SPTMemo->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    SPTMemo->setPalette(memoPalette);
    logArea_ = std::make_unique<MemoLogArea>(SPTMemo);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(stage);
    layout->addWidget(SPTMemo, 1);
    setCentralWidget(central);

    BuildPopupMenu();
    AcceptDroppedFiles();
    // The pop-up menu belongs to the log and to the window as a whole (instead of the tool bar menu).
    for (QWidget* owner : {static_cast<QWidget*>(this), static_cast<QWidget*>(SPTMemo)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { PopupMenu1->popup(owner->mapToGlobal(at)); });
    }

    // One simple panel: the long hint of whatever is under the pointer.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void TRXProgAppForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShowDone_) return;
    firstShowDone_ = true;
    // Queued so that the window is on screen before the startup work runs.
    QMetaObject::invokeMethod(this, &TRXProgAppForm::FormShow, Qt::QueuedConnection);
}

void TRXProgAppForm::FormShow() {
    ProcessEvents();
    raise();
    activateWindow();
    setWindowTitle(windowTitle() + QString::fromLatin1(kModelSuffix));
    StartupConnection();
}

void TRXProgAppForm::closeEvent(QCloseEvent* event) {
    if (DeferCloseWhileUpdating()) {
        event->ignore();
        return;
    }
    if (ControllerInUse()) {
        DeferCloseUntilIdle();
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
}

void TRXProgAppForm::FormCloseQuery() {
    // Reached only when no update runs; the port closes with the controller.
    delete updateRunningNotice_;
    controller_.reset();
    sounds_.reset();
}

void TRXProgAppForm::MainLog(const QString& text, bool force) {
    AppendLogLine(logArea_.get(), settings_.main.debugDisplay, text, force);
}

void TRXProgAppForm::PlayOkSound() {
    if (sounds_) sounds_->PlayOk();
}

void TRXProgAppForm::PlayNgSound() {
    if (sounds_) sounds_->PlayNg();
}

void TRXProgAppForm::FileExit1Execute() {
    close();
}

void TRXProgAppForm::HelpAbout1Execute() {
    if (aboutBox_ != nullptr) RunModal(*aboutBox_);
}

int TRXProgAppForm::RunModal(QDialog& dialog) {
    return modalRunner_(dialog);
}

void TRXProgAppForm::ProcessEvents() {
    ++processEventsDepth_;
    QCoreApplication::processEvents();
    --processEventsDepth_;
}

bool TRXProgAppForm::ControllerInUse() const {
    return processEventsDepth_ > 0 || (controller_ && controller_->Link().InWait());
}

void TRXProgAppForm::DeferCloseUntilIdle() {
    closePending_ = true;  // also what the controller's stop request answers
    if (closeRetry_ == nullptr) {
        closeRetry_ = new QTimer(this);
        closeRetry_->setInterval(50);
        connect(closeRetry_, &QTimer::timeout, this, [this] {
            if (ControllerInUse()) return;
            closeRetry_->stop();
            close();
        });
    }
    closeRetry_->start();
}

void TRXProgAppForm::ShowMessage(const QString& text, MessageKind kind) {
    if (messagesToLog_) {
        MainLog(text, false);
        return;
    }
    const bool error = kind == MessageKind::Error;
    // A report has nothing to agree to: OK, as every other box of the window (a lone はい(Y) reads like a
    // question that was never asked).
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromLatin1(kMessageTitle),
                    text, QMessageBox::Ok, this);
    RunModal(box);
}

void TRXProgAppForm::SetGauge(int percent) {
    CGauge1->setValue(percent);
}

void TRXProgAppForm::SetAddressText(const QString& text) {
    STAddr->setText(text);
}
