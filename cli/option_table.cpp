/*
 * Holds the command-line options as constant rows and hands them out either as a whole or one at a
 * time by the name typed. A row ties a name to a CliOptions flag or to a reader that judges the
 * value's text, together with the commands it is for, its manual text and its completion. Two
 * small rules cover options that depend on the rest of the line, returning a refusal or an empty
 * string. Mistakes in the rows are caught by static_asserts while compiling, and nothing changes
 * the table at run time.
 */
#include "cli/option_table.h"

#include <string_view>

#include "cli/option_values.h"

namespace {

// CommandBit gives each command a bit of its own, so OR joins them into a set: enum values 0 and
// 2, for instance, would give 1 | 4 = 5. A row that leaves `commands` out keeps kEveryCommand and
// is refused for no command.
constexpr CommandSet kUpdateAndStation = CommandBit(Command::Update) | CommandBit(Command::Station);

// Returns the refusal, beginning with the option's name, or an empty string when the line is
// acceptable. The row's `commands` admit update alone and would refuse station as well, but line
// rules are checked first, so a station user gets the hint about recovering with update.
QString RewriteWithTheLine(const CliOptions& o, const QString& option) {
    // Without the flag there is nothing to object to. This has to come first: otherwise a plain
    // update that leaves the port to the scan would be refused in the name of --rewrite.
    if (!o.rewrite) return QString();
    // A module without firmware does not answer the station's probe: it is brought back with update.
    if (o.command == Command::Station)
        return option + QStringLiteral(": not for station (recover a module with update --rewrite)");
    // Re-write mode probes nothing, so it cannot find the module by itself.
    if (o.command == Command::Update && o.ports.isEmpty())
        return option + QStringLiteral(": give the port with --port");
    // Reached by update with at least one port, and by the commands not tested above. Those others
    // are left to the row's `commands` set.
    return QString();
}

// A list makes sense only while the tool picks the rate. The rule looks at the fields already
// read, not at the order typed, so `--bitrate-list 500000 --bitrate auto` passes once both are
// read, while the same list with `--bitrate 115200` leaves autoBitRate false and is refused.
QString BitRateListWithTheLine(const CliOptions& o, const QString& option) {
    return o.bitRateList && !o.autoBitRate ? option + QStringLiteral(": only with --bitrate auto")
                                           : QString();
}

// Designated initializers must follow the order in which OptionRow declares its fields; a field
// left out takes its default there. The order of rows matters too: --ratio2 and --rx-log have no
// manual text and share the line of the row before, so they must stay directly behind --ratio1 and
// --tx-log. The lambdas capture nothing, which lets them become plain InEffect pointers. The array
// has no written size, so a new row is covered by the checks below without further edits.
constexpr OptionRow kRows[] = {
    // The options of update (and station), on update's page.
    {.name = "--image",
     .value = ReadImage,
     .commands = kUpdateAndStation,
     .inEffect = [](const CliOptions& o) { return !o.imageFile.isEmpty(); },
     .manual = {OptionList::Update, "FILE", "write this .HEX/.MOT file instead of the embedded image"},
     .completion = ValueCompletion::ImageFile},
    {.name = "--rewrite",
     .flag = &CliOptions::rewrite,
     .commands = CommandBit(Command::Update),
     .lineRule = RewriteWithTheLine,
     .manual = {OptionList::Update, nullptr,
                "re-write mode, after a failed write: open --port without probing"}},
    {.name = "--restore-eeprom",
     .flag = &CliOptions::restoreEeprom,
     .manual = {OptionList::Update, nullptr, "save and restore the R/W's EEPROM settings after the update"}},
    {.name = "--scan-mode-init",
     .flag = &CliOptions::scanModeInit,
     .manual = {OptionList::Update, nullptr, "the restore keeps the scan-mode byte"}},
    {.name = "--skip-if-current",
     .flag = &CliOptions::skipIfCurrent,
     .commands = kUpdateAndStation,
     .manual = {OptionList::Update, nullptr,
                "before erasing, ask the module for the checksum the verify step compares; when it\n"
                "and the user-area sum (and, with --verify readback, every page read back) equal\n"
                "the image's, erase and write nothing, restart it and report OK (skipped)"}},
    {.name = "--verify",
     .value = ReadVerify,
     .commands = kUpdateAndStation,
     .inEffect = [](const CliOptions& o) { return o.verifyReadback; },
     .manual = {OptionList::Update, "MODE",
                "checksum (default): CRC and user-area sum; readback: also every written page read\n"
                "back with the memory read and compared byte for byte"},
     .completion = ValueCompletion::Choices,
     .choices = VerifyModeChoices},
    {.name = "--log-file",
     .value = ReadLogFile,
     .commands = kUpdateAndStation,
     .inEffect = [](const CliOptions& o) { return !o.logFile.isEmpty(); },
     .manual = {OptionList::Update, "FILE",
                "append one JSON line per module to FILE (an audit trail several runs may share):\n"
                "time (UTC), tool version, host, user, port, device, USB serial and VID:PID,\n"
                "module, CPU, ROM size, ROM versions before and after, image, its data bytes\n"
                "from the file (0: embedded), CRC, SHA-256, bit rate, result, skipped, failed step,\n"
                "failure reason and detail, duration, retries and their causes. FILE is opened\n"
                "before any port (made when missing; its folder must exist): a directory, a\n"
                "missing folder or a file that cannot be written refuse the run (exit status 2).\n"
                "Each module's line is written as soon as its outcome is known, whole or not at\n"
                "all (a part the disk took is cut off again); a line not written gives exit\n"
                "status 1 and audit_error, the module's result unchanged"},
     .completion = ValueCompletion::AnyFile},
    {.name = "--backup-dir",
     .value = ReadBackupDir,
     .manual = {OptionList::Update, "DIR",
                "where the EEPROM backup goes (default: the user's data directory); with\n"
                "--restore-eeprom it is made and tried before any port opens (exit status 2 when\n"
                "no file can be made there)"},
     .completion = ValueCompletion::Folder},

    // The common options.
    {.name = "--port",
     .value = ReadPort,
     .repeatable = true,
     .manual = {OptionList::Common, "P",
                "COMn, or the path of a serial device (it gets a COM number for the run, but is\n"
                "shown as given); a regular file or a directory is refused. A port another run\n"
                "holds, or whose device lock cannot be taken, is refused before anything is sent"},
     .completion = ValueCompletion::Port},
    {.name = "--speed",
     .value = ReadSpeed,
     .manual = {OptionList::Common, "BPS", "speed of the R/W's own commands (default 19200)"}},
    {.name = "--cpu",
     .value = ReadCpu,
     .manual = {OptionList::Common, "KIND", "RX231 (default), RX630 or RX63T"},
     .completion = ValueCompletion::Choices,
     .choices = CpuChoices},
    {.name = "--rom-size",
     .value = ReadRomSize,
     .manual = {OptionList::Common, "SIZE", "ROM size label: 4K ... 256K (default) ... 2M"},
     .completion = ValueCompletion::Choices,
     .choices = RomSizeChoices},
    {.name = "--freq",
     .value = ReadFrequency,
     .manual = {OptionList::Common, "MHZ",
                "input frequency of the boot-mode bit-rate change (default 13.56): a plain decimal,\n"
                "0.01 to 655.35, at most two decimals"}},
    {.name = "--ratio1",
     .value = ReadRatio1,
     .manual = {OptionList::Common, "N",
                "clock multiplication ratios (default 4 and 2; the RX231 uses 2 and 1)"}},
    {.name = "--ratio2", .value = ReadRatio2, .manual = {OptionList::Common, "N", nullptr}},
    {.name = "--bitrate",
     .value = ReadBitRate,
     .commands = kUpdateAndStation,
     .inEffect = [](const CliOptions& o) { return o.autoBitRate; },
     .refusedAs = "--bitrate auto",
     .manual = {OptionList::Common, "BPS",
                "new bit rate after bit-rate matching (default 115200); \"auto\" (update only):\n"
                "the fastest rate of --bitrate-list the boot program accepts. A rate it refuses\n"
                "is followed by the next; a rate it takes is proven before anything is erased\n"
                "(see --prove-link), and one that fails the proof is followed by the next slower\n"
                "(the module is restarted into its firmware and its boot program entered anew).\n"
                "A rate taken but not carried at all, or a failed proof with no slower rate left,\n"
                "ends the run NG before anything is erased (power-cycle the R/W, use the rate it\n"
                "names: the next slower of the list, else the next usual rate below it)"},
     .completion = ValueCompletion::Choices,
     .choices = BitRateChoices},
    {.name = "--bitrate-list",
     .value = ReadBitRateList,
     .lineRule = BitRateListWithTheLine,
     .manual = {OptionList::Common, "L",
                "with --bitrate auto: the rates to try, e.g. 1000000,500000 (default\n"
                "1000000,500000,250000,115200; tried fastest first)"}},
    {.name = "--prove-link",
     .flag = &CliOptions::proveLink,
     .commands = kUpdateAndStation,
     .manual = {OptionList::Common, nullptr,
                "prove a fixed --bitrate as \"auto\" proves each rate it takes: once the rate is\n"
                "confirmed, nine inquiries that change nothing, each answer whole and the same\n"
                "each time; a damaged or missing one ends the run NG before anything is erased\n"
                "(power-cycle the R/W, use the slower rate it names)"}},
    {.name = "--reset-wait",
     .value = ReadResetWait,
     .manual = {OptionList::Common, "MS", "pause after program mode and after the restart (default 1000)"}},
    {.name = "--debug",
     .flag = &CliOptions::debug,
     .manual = {OptionList::Common, nullptr, "debug display: the unforced log lines too"}},
    {.name = "--tx-log",
     .flag = &CliOptions::txLog,
     .manual = {OptionList::Common, nullptr, "hex dumps of what is sent / received (shown with --debug)"}},
    {.name = "--rx-log", .flag = &CliOptions::rxLog, .manual = {OptionList::Common, nullptr, nullptr}},
    {.name = "--json",
     .flag = &CliOptions::json,
     .manual = {OptionList::Common, nullptr,
                "log lines to stderr, one JSON object to stdout at the end (station: one per\n"
                "module, then the summary; also for --help, --version and a bad command line: the\n"
                "text, or \"error\", as a field); its exit_code is the status the tool ends with"}},
    {.name = "--quiet",
     .flag = &CliOptions::quiet,
     .manual = {OptionList::Common, nullptr, "no log lines and no progress bar"}},
    {.name = "--lang",
     .value = ReadLanguage,
     .manual = {OptionList::Common, "ja|en",
                "language of the log lines and messages (default ja; also VK6_LANG); JSON field\n"
                "names and tokens stay the same in both"},
     .completion = ValueCompletion::Choices,
     .choices = LanguageChoices},
    {.name = "--help",
     .alias = "-h",
     .flag = &CliOptions::help,
     .manual = {OptionList::Common, nullptr, "this text; --version the product version"}},
    {.name = "--version", .flag = &CliOptions::version},

    // Named in boot's synopsis.
    {.name = "--enter-boot", .flag = &CliOptions::enterBoot, .commands = CommandBit(Command::Boot)},
};

// A flag or a value, never both; a value option refused outside its commands says when it is in effect.
constexpr bool EveryRowIsWhole() {
    for (const OptionRow& row : kRows) {
        // The two null tests are equal both when a row has neither member and when it has both, so
        // one comparison catches either mistake. For --debug the flag is set and the reader is
        // null: false == true, and the row passes.
        if ((row.flag == nullptr) == (row.value == nullptr)) return false;
        // A flag's own member already tells whether it was given, so only value options need
        // inEffect here. --bitrate shows why: its inEffect reports autoBitRate, so a fixed rate
        // does not count as in effect and only `auto` is tied to update and station.
        if (row.commands != kEveryCommand && !row.flag && !row.inEffect) return false;
        // Choices to offer exactly when the completion offers them, and only for a value.
        if ((row.completion == ValueCompletion::Choices) != (row.choices != nullptr)) return false;
        // A flag is followed by no value, so there is nothing to complete. The test above would
        // not notice a flag marked Folder: that is not Choices and `choices` is null, so false !=
        // false lets it by.
        if (row.flag && row.completion != ValueCompletion::Nothing) return false;
    }
    return true;
}
// GCC's UBSan instrumentation makes a function pointer's comparison no constant expression: the ordinary
// build checks the table, the sanitizer build (same table) does not need to.
#ifndef __SANITIZE_ADDRESS__
static_assert(EveryRowIsWhole());
#endif

// Compares each name and alias with those collected before it, by text and not by pointer. A
// repeated name matters because OptionNamed stops at the first match: the later row could never be
// reached through that name.
constexpr bool NoNameTwice() {
    // A row brings at most a name and an alias, so twice the number of rows is enough room and
    // `count` cannot run past the end.
    std::string_view names[2 * std::size(kRows)] = {};
    size_t count = 0;
    for (const OptionRow& row : kRows)
        for (const char* name : {row.name, row.alias}) {
            // Rows without an alias put a null pointer in the pair; building a string_view from it
            // would be undefined, and would not compile in a constant expression.
            if (!name) continue;
            for (size_t i = 0; i < count; ++i)
                if (names[i] == name) return false;
            // Stored only after the comparison, or each name would find itself and be taken for a
            // duplicate.
            names[count++] = name;
        }
    return true;
}
// Adding a row whose name or alias is already taken stops the build here, in the sanitizer build
// as well.
static_assert(NoNameTwice());

}  // namespace

// The span points at the static table, so it stays valid for the whole run and callers have
// nothing to free or copy.
std::span<const OptionRow> OptionRows() {
    return kRows;
}

// Finds a row by comparing the whole text, case included: `--help` and `-h` give the same row,
// while `--Help` or `--bitrate=auto` give none. The pointer leads into the static table and is not
// the caller's to delete.
const OptionRow* OptionNamed(const QString& name) {
    for (const OptionRow& row : kRows)
        if (name == QLatin1String(row.name) || (row.alias && name == QLatin1String(row.alias))) return &row;
    // An unknown name is an ordinary outcome, not an error raised here; callers must test for null
    // before using the row.
    return nullptr;
}
