// The main menu and the log's pop-up menu: every item with its caption, shortcut, hint and handler.
#include <QMenu>
#include <QMenuBar>

#include "app/rx_prog_app_form.h"

namespace {
// A hint "short|long": the short part is the tool tip, the long part goes to the status bar. Without a
// bar both are the whole text.
void SetHint(QAction* action, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}
}  // namespace

QMenu* TRXProgAppForm::AddMenu(QWidget* parent, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(menu);
    else
        qobject_cast<QMenu*>(parent)->addMenu(menu);
    menus_.insert(menu->objectName(), menu);
    actions_.insert(menu->objectName(), menu->menuAction());
    return menu;
}

QAction* TRXProgAppForm::AddItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    actions_.insert(item->objectName(), item);
    return item;
}

void TRXProgAppForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // A command chosen while another operation has let events run would use the controller under it.
    const auto on = [this](QAction* item, void (TRXProgAppForm::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            if (!ControllerInUse()) (this->*handler)();
        });
    };

    QMenu* file = AddMenu(bar, "File1", tr("ファイル(&F)"));
    SetHint(file->menuAction(), tr("ファイル関連のコマンド"));
    // After "not found", an NG or a late plug-in: the port choice and scan again, without a restart.
    QAction* reconnect = AddItem(file, "MnReconnect", tr("再接続(&R)..."));
    reconnect->setShortcut(QKeySequence(Qt::Key_F5));
    SetHint(reconnect, tr("再接続|R/Wを探し直し、応答があればアップデートできるようにします"));
    on(reconnect, &TRXProgAppForm::ReconnectClick);
    file->addSeparator();
    // The language is always at hand: the settings menu is hidden in a normal run.
    AddLanguageMenu(file);
    AddLineMenu(file);
    file->addSeparator();
    QAction* exitItem = AddItem(file, "FileExitItem", tr("終了(&X)"));
    SetHint(exitItem, tr("終了|アプリケーションの終了"));
    // Exit is always taken: the close itself waits for a running operation.
    connect(exitItem, &QAction::triggered, this, &TRXProgAppForm::FileExit1Execute);

    // Single boot-mode commands: the first seven do nothing, the table's items follow.
    QMenu* cmd = AddMenu(bar, "MnCmd", tr("コマンド"));
    on(AddItem(cmd, "MnReadSts", tr("ステータスリード")), &TRXProgAppForm::MnReadStsClick);
    on(AddItem(cmd, "MnVer1", tr("バージョン情報")), &TRXProgAppForm::MnVer1Click);
    on(AddItem(cmd, "MnErase", tr("全イレーズ")), &TRXProgAppForm::MnEraseClick);
    on(AddItem(cmd, "MnClrSts", tr("ステータスクリア")), &TRXProgAppForm::MnClrStsClick);
    on(AddItem(cmd, "MnSetProgMode", tr("プログラムモードへ移行")), &TRXProgAppForm::MnSetProgModeClick);
    on(AddItem(cmd, "MnSetReStart", tr("リスタート")), &TRXProgAppForm::MnSetReStartClick);
    on(AddItem(cmd, "MnCRC1", tr("CRC計算")), &TRXProgAppForm::MnCRC1Click);
    AddBootMenuItems(cmd);

    QMenu* config = AddMenu(bar, "MnConfig", tr("設定"));
    on(AddItem(config, "MnSetConfig", tr("環境設定...")), &TRXProgAppForm::MnSetConfigClick);
    on(AddItem(config, "MnSetCOMPort", tr("COMポートの設定...")), &TRXProgAppForm::MnSetCOMPortClick);
    config->addSeparator();
    QMenu* openClose = AddMenu(config, "OpenClose1", QStringLiteral("Open/Close"));
    on(AddItem(openClose, "Open1", QStringLiteral("Open")), &TRXProgAppForm::Open1Click);
    on(AddItem(openClose, "Clsoe1", QStringLiteral("Clsoe")), &TRXProgAppForm::Clsoe1Click);
    on(AddItem(config, "Rom1", tr("Romバージョン取得")), &TRXProgAppForm::Rom1Click);
    on(AddItem(config, "Boot1", tr("Bootモードへ")), &TRXProgAppForm::Boot1Click);
    on(AddItem(config, "MnInit", tr("初期化")), &TRXProgAppForm::MnInitClick);
    on(AddItem(config, "MngetInitData", tr("工場出荷時設定取得")), &TRXProgAppForm::MngetInitDataClick);
    on(AddItem(config, "mnSetFactInit", tr("工場出荷時設定")), &TRXProgAppForm::mnSetFactInitClick);
    config->addSeparator();
    on(AddItem(config, "MnGetPower", tr("パワー値の取得")), &TRXProgAppForm::MnGetPowerClick);

    QMenu* farm = AddMenu(bar, "MnFarm", tr("ファーム(&E)"));
    QAction* update = AddItem(farm, "N2", tr("アップデート"));
    update->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    SetHint(update, tr("ファームアップデート"));
    on(update, &TRXProgAppForm::TB_WriteClick);

    QMenu* help = AddMenu(bar, "Help1", tr("ヘルプ(&H)"));
    SetHint(help->menuAction(), tr("ヘルプトピック"));
    QAction* about = AddItem(help, "HelpAboutItem", tr("バージョン情報(&A)..."));
    SetHint(about, tr("バージョン情報|プログラム情報，バージョン番号，著作権の表示"));
    on(about, &TRXProgAppForm::HelpAbout1Execute);
}

void TRXProgAppForm::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    menus_.insert(PopupMenu1->objectName(), PopupMenu1);

    // Copy: the selection, or the whole log when nothing is selected. Save: the whole log to a text file.
    QAction* copy = AddItem(PopupMenu1, "MnCopy", tr("コピー"));
    connect(copy, &QAction::triggered, this, [this] { MnCopyLogClick(); });
    QAction* save = AddItem(PopupMenu1, "MnSaveLog", tr("保存..."));
    connect(save, &QAction::triggered, this, [this] { MnSaveLogClick(); });
    PopupMenu1->addSeparator();
    QAction* clear = AddItem(PopupMenu1, "MnClear", tr("クリア"));
    clear->setShortcut(QKeySequence(Qt::Key_F4));
    connect(clear, &QAction::triggered, this, [this] { MnClearClick(); });
    PopupMenu1->addSeparator();
    QAction* program = AddItem(PopupMenu1, "MnProgram", tr("書込"));
    program->setShortcut(QKeySequence(Qt::Key_F9));
    connect(program, &QAction::triggered, this, [this] { TB_WriteClick(); });

    // The pop-up's shortcuts work whenever the window is active, not only while the menu is open.
    addAction(clear);
    addAction(program);
}
