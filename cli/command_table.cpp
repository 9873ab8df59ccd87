/*
 * Holds the one constant table that ties each command to its name, runner and help texts, with
 * lookups by value and by name. The lookups are linear scans that return the first match, so names
 * and Command values must stay unique. A new command needs a row here to be found by either.
 */
#include "cli/command_table.h"

#include <iterator>

#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/multi_update.h"
#include "cli/station.h"

namespace {

// Row order is what CommandRows hands out, and the last row doubles as the fallback of
// CommandRowFor.
constexpr CommandRow kRows[] = {
    {Command::Ports, "ports", RunPortsCommand, PortsPage, "ports",
     "list port texts and the device each stands for"},
    {Command::Scan, "scan", RunScanCommand, ScanPage, "scan", "find the R/W and run the readiness check"},
    {Command::Update, "update", RunUpdateCommand, UpdatePage, "update",
     "scan, readiness check, then the whole update run (several --port: at the same time)"},
    {Command::Station, "station", RunStationCommand, StationPage, "station",
     "production line: update each module put on a --port, until Ctrl-C; counts at the end"},
    {Command::Image, "image", RunImageCommand, ImagePage, "image FILE",
     "import a .HEX/.MOT file under the current map; print bytes and CRC"},
    {Command::RomVersion, "rom-version", RunRomVersionCommand, RomVersionPage, "rom-version",
     "read the ROM version at --port/--speed"},
    {Command::Boot, "boot", RunBootCommand, BootPage, "boot ITEM...", "run command-menu items in order"},
    {Command::Eeprom, "eeprom", RunEepromCommand, EepromPage, "eeprom ACTION",
     "power | init | factory-read | restore | restore-from FILE"},
};

}  // namespace

std::span<const CommandRow> CommandRows() {
    // The span points into static storage, so it stays valid for the whole run.
    return kRows;
}

const CommandRow& CommandRowFor(Command command) {
    for (const CommandRow& row : kRows)
        if (row.command == command) return row;
    return kRows[std::size(kRows) - 1];  // every Command has its row; the parser yields no other
}

QString CommandName(Command command) {
    return QString::fromLatin1(CommandRowFor(command).name);
}

std::optional<Command> CommandByName(const QString& name) {
    // The match is exact and case-sensitive: "scan" finds its row, "Scan" or "sca" gives nullopt.
    for (const CommandRow& row : kRows)
        if (name == QLatin1String(row.name)) return row.command;
    return std::nullopt;
}
