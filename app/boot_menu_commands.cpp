// The command menu's single boot-mode commands: one item per entry of the shared table, each running its
// command against the controller and logging under the window's log rule.
#include <QMenu>

#include "app/rx_prog_app_form.h"
#include "writer/boot/boot_menu.h"

namespace {
// The table keeps a title's trailing blank for the log line; the menu does not show it. The command check
// logs no line of its own and so has no title.
QString Caption(const BootMenuEntry& entry) {
    return entry.title != nullptr ? BootMenuTitle(entry).trimmed() : TRXProgAppForm::tr("コマンドチェック");
}
}  // namespace

void TRXProgAppForm::AddBootMenuItems(QMenu* cmd) {
    const auto add = [this, cmd](const char* name, const BootMenuEntry& entry) {
        const BootMenuItem item = entry.item;
        connect(AddItem(cmd, name, Caption(entry)), &QAction::triggered, this,
                [this, item] { BootMenuClick(item); });
    };
    for (const BootMenuEntry& entry : BootMenuEntries()) {
        add(entry.menuName, entry);
        // The ID code check has a second item that runs the same handler.
        if (entry.item == BootMenuItem::IdCheck) add("MnRX210_IDCheck", entry);
    }
}

void TRXProgAppForm::BootMenuClick(BootMenuItem item) {
    if (!controller_ || ControllerInUse()) return;  // another operation has let events run
    RunBootMenuItem(*controller_, item, [this](const QString& text, bool force) { MainLog(text, force); });
}
