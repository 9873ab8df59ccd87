// The command menu of single boot-mode commands: one entry per item, shared by the window's menu and the
// command-line tool. Each item runs one operation and logs "OK: " + title (unforced) with its detail
// lines (unforced), or "NG: " + title (forced).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "writer/log_area.h"

class TFlashWrRXCont;

enum class BootMenuItem {
    BitRate,
    SupportDevice,
    DeviceSelect,
    ClockInfo,
    SelectClockMode,
    TeibaiInfo,
    GetClockInfo,
    SelectBitRate,
    BootAreaInfo,
    UserAreaInfo,
    DataAreaChk,
    DataAreaInfo,
    EraseBlockInfo,
    WriteSizeInfo,
    EraseStatusSet,
    BootProgInfo,
    SelUserArea,
    SelUserBootArea,
    Write256Bytes,
    SelErase,
    BlockErase,
    MemRead,
    UserAreaBlankCheck,
    UserBootBlankCheck,
    UserBootSumCheck,
    UserAreaSumCheck,
    DataSumCheck,
    ReadLockBitStatus,
    ProgLockBit,
    EnLockBit,
    DisaLockBit,
    IdCheck,
    CmdCheck,
};

struct BootMenuEntry {
    BootMenuItem item;
    const char* menuName;  // the window's menu item
    const char* cliName;   // the command-line tool's name for it
    const char* title;     // text after "OK: " / "NG: " (kept exactly, trailing blanks included); the source
                           // text of BootMenuTitle
};

const std::vector<BootMenuEntry>& BootMenuEntries();
const BootMenuEntry& BootMenuEntryFor(BootMenuItem item);
std::optional<BootMenuItem> BootMenuItemByCliName(const QString& name);
// The entry's title in the tool's language, as its log lines and the window's menu show it (empty for the
// command check, which has none).
QString BootMenuTitle(const BootMenuEntry& entry);

// Runs one item against the controller, as its menu handler does; non-zero when it succeeded (the command
// check: when every step did).
int RunBootMenuItem(TFlashWrRXCont& controller, BootMenuItem item, const MainLogFn& log);
