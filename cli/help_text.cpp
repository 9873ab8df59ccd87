/*
 * Builds the tool's manual pages as strings, from fixed text and from tables: the lists of
 * commands, options and boot items follow their tables, while the prose around them is kept by
 * hand. HelpText is the way in: with a command it calls the page function of that command's row,
 * without one it joins the pieces of the tool's own page, and either way it appends the common
 * options and the exit statuses. Pieces are joined with nothing between them, so the newlines at
 * the start and end of each literal make the blank lines of the page. Nothing here prints or keeps
 * state; the caller gets text built afresh on each call. The literals do not pass through
 * translate, so they read the same in either language of the run.
 */
#include "cli/help_text.h"

#include "cli/command_table.h"
#include "cli/option_table.h"
#include "generated/vk6_version.h"
#include "writer/boot/boot_menu.h"

namespace {

// Where an option's description starts in a list, after its four blanks.
constexpr qsizetype kCommonOptionColumn = 17;
// With 19, names of up to 18 characters share a line with their description; a 17-character name
// such as --skip-if-current fits here but would go on a line of its own under the common column of
// 17. The descriptions are broken into lines in the option table and are not wrapped again, so a
// larger column makes the printed lines longer.
constexpr qsizetype kUpdateOptionColumn = 19;

// The common options' list comes from the option table.
const char* const kCommonHead = R"(
COMMON OPTIONS
)";

// Starts right after the opening parenthesis, without a newline, because its first paragraph
// continues the option list above it at the same four-blank indent. The signal statuses are 128
// plus the signal's number, in the order the signals are named: SIGINT 2 gives 130, SIGTERM 15
// gives 143, SIGHUP 1 gives 129. HelpText puts this text under each page, so a status that one
// command treats differently has to be noted here as well, as is done for station.
const char* const kCommonEnd =
    R"(    An option that takes a value may be given once (--port as often as there are ports). Numbers are
    plain decimal digits: no sign, no blanks, no exponent.

EXIT STATUS
    0  success
    1  the operation failed: no R/W found, unsupported module, update NG, import NG, an image the
       update refuses, a command NG (failure_reason and failure_detail say why); or stdout could not
       be written (a run already under way goes to its end, and with --json its object goes to
       stderr); or a --log-file line could not be written (the module's result stays as it was)
    2  bad command line, unreadable file (missing, not a regular file, over 64 MiB, not .HEX/.MOT),
       malformed key setting, a name the key file does not know or gives twice, an output path that
       cannot be written (--log-file, the EEPROM backup folder; checked before any port opens)
    130, 143, 129
       SIGINT, SIGTERM or SIGHUP came while a command worked on the R/W (update: see its page;
       station ends with 0 or 1)
)";

// Ends with the COMMANDS heading and its newline, so that the first line of CommandList stands
// directly below it. In these raw strings quotes and backslashes need no escape, but a closing
// parenthesis followed at once by a double quote would end the literal.
const char* const kToolHead = R"(NAME
    vk6update-cli - firmware update tool for the VK6 R/W (VK6X-M517H9), without windows

SYNOPSIS
    vk6update-cli [options] COMMAND [arguments]

DESCRIPTION
    The desktop tool's update for scripts, CI and production lines. Every log line is the line the
    window's log shows; message boxes become lines on stderr. Nothing waits for a key.

COMMANDS
)";

// After the command list, which the command table gives: the environment, then how ports work here.
const char* const kToolEnd = R"(
    vk6update-cli help COMMAND (or COMMAND --help) shows a command's page.

ENVIRONMENT
)";
#ifdef _WIN32
const char* const kSystemEnvironment = "";
// The leading newline leaves a blank line after kCommonEnvironment, which HelpText places before
// it. The platform is chosen when the tool is built, so a build describes just its own kind of
// port.
const char* const kSystemPorts = R"(
SERIAL PORTS
    Ports are the system's COMn, as the serial drivers list them (the Device Manager shows the same
    names). A COM port opens for one program at a time: one that another program has open is refused
    ("Access is denied"), one that another run of this tool holds is refused naming its process.
)";
#else
// No leading newline: these lines come directly below the ENVIRONMENT heading that ends kToolEnd,
// and kCommonEnvironment goes on with the same list. HelpText joins this name and kSystemPorts
// without a condition, so both branches of the #if must define both.
const char* const kSystemEnvironment =
    R"(    VK6_COM_DIR      directory of COMn links (the simulated R/W puts its link there); a link that
                     appears after the start counts
    VK6_LOCK_DIR     directory of the device lock files (default /run/lock when writable, else the
                     user's runtime directory). The lock binds every run whatever its directory (the
                     device itself is locked too); one that cannot be taken refuses the port
)";
// The marks mentioned here are the "no access" endings that kPorts spells out; the two texts have
// to change together.
const char* const kSystemPorts = R"(
SERIAL PORT ACCESS
    Serial devices belong to a group, usually dialout; a user outside it cannot open them. `ports` marks
    such a port with the group to join. Join it with `sudo usermod -aG dialout $USER`, then log in again.
    A device its group may not read and write is marked with its mode and owner instead: ask the
    administrator for access.
)";
#endif
// Closes the ENVIRONMENT list on both platforms, after the system's own variables, and therefore
// has no heading. Its names are padded by hand to the same description column as those in
// kSystemEnvironment.
const char* const kCommonEnvironment = R"(    VK6_LANG         ja or en: the language when --lang is not given
    VK6_PROGRAM_MODE_CODE, VK6_PRIMARY_ID_CODE, VK6_ALTERNATE_ID_CODE, VK6_DIAGNOSTIC_ID_CODE,
    VK6_KEYS_FILE    the codes of the R/W and its chip (the file: NAME=VALUE lines of those names)
)";

// The order by number is spelled out because a plain text sort would put COM10 before COM2. The
// two kinds of refused port are told apart in JSON by "group": it names a group when joining one
// helps, and is empty, with "permissions" filled, when none would.
const char* const kPorts = R"(NAME
    vk6update-cli ports - list the serial ports

SYNOPSIS
    vk6update-cli ports [--port P]...

DESCRIPTION
    Prints one line per port: its text (COMn) and the device it stands for, by number (COM2 before
    COM10). With --port, the given ports as this run would use them (a device path as given). A port
    the user may not open ends with (no access: join the group G); in JSON "access" is false and
    "group" names G. When no group would let the user in (the device's group may not read and write
    it, or it is root's), the line ends with (no access: MODE OWNER:GROUP; ask the administrator), in
    JSON "group" is empty and "permissions" is "MODE OWNER:GROUP".
)";

// The two probe orders differ on purpose in the text: a list of ports starts at 9600 bit/s, a
// single port at 19200. The rates are typed here and not taken from the scan's code, so a change
// there has to be repeated by hand. The update page refers to this one for the boot program's
// matching instead of describing it again.
const char* const kScan = R"(NAME
    vk6update-cli scan - find the R/W and check it

SYNOPSIS
    vk6update-cli scan [--port P]...

DESCRIPTION
    Without --port every listed port is probed at 9600, 19200, 38400 and 115200 bit/s; with one --port
    only that port, at 19200, 38400, 9600 and 115200 bit/s (as the window's single-port scan); with
    several, those ports as the list. Then the readiness check reads the module's model. Exit status 0
    when a supported R/W answered.

    When no reader firmware answered, the scanned ports are asked for the boot program's bit-rate
    matching (only its 0x00 bytes at 19200, then 9600 bit/s; nothing that changes the module). A
    module that answers there has no working firmware (an update was cut short): the port and the
    re-write command are printed.

JSON
    found, port, speed, rom_version, module, error, boot_program_ports (the ports whose module answers
    only in its boot program).
)";

// Ends with the OPTIONS heading, below which UpdatePage puts the list made from the option table.
// A new option of update therefore appears in that list by itself, but the synopsis and the
// description here have to be extended by hand.
const char* const kUpdateHead = R"(NAME
    vk6update-cli update - update the R/W's firmware

SYNOPSIS
    vk6update-cli update [--port P]... [--image FILE] [--rewrite] [--restore-eeprom] [--skip-if-current]
                         [--verify readback] [options]

DESCRIPTION
    Scans for the R/W (or, with --rewrite, opens --port without probing), runs the readiness check and
    then the whole update: program mode, boot preparation, ID check, erase, write, verify, restart and
    ROM version read-back. On a terminal a progress bar on stderr shows erase and write: step, percent,
    pages, throughput and remaining time.

    With several --port options the modules are updated at the same time, each by its own controller in
    its own thread; log lines carry the port, and a table of port, result, stage, version and time
    ends the output. One failing module never stops the others.

    Before any port is opened the image is checked, and the update refuses (exit status 1, nothing
    sent) a --image file that is not whole (see image), an image that has nothing to write below the
    protected top 16 KB (it would erase the module and leave it without firmware), an image laid out for
    another ROM range than --rom-size gives (the embedded image is one of 256K), a --image file that
    holds no data below the protected top 16 KB, and a --cpu and --rom-size whose ROM range the CPU's
    erase blocks do not cover exactly (a ROM size the chip does not come with: the RX231 and the RX63T
    have at most 512K). An Intel HEX file overlays the embedded image; a log line says how many bytes
    came from the file. The file is read and checked once; every module of the run gets that copy,
    named at the start of each run by its CRC and SHA-256.

    The verify step compares the module's CRC and its 32-bit user-area sum with the image's (the sum of
    the protected top is taken after the erase), and with --verify readback also reads every written
    page back and compares it byte for byte. After the restart the ROM version the module reports must
    be the one in the image's version block (an image without one is not compared).

    Ctrl-C, SIGTERM or SIGHUP stop the run at its next safe point: a frame is never cut, an erase or
    program series gets its end frame, a started EEPROM restore is finished. The run then ends NG with the
    step "interrupted", says in which state the module is and the command that recovers it, and exits
    with 130, 143 or 129. A signal that comes after the last safe point (in the verify, the restart and
    version read-back that always follow it, a started EEPROM restore) lets the run go to its end: its
    result stands (OK when it is), a line and interrupted_by name the signal, and the exit status is
    still 130, 143 or 129, so that a script stops as it was asked to. A second signal ends the tool at
    once (the audit lines of modules already ended are written). A closed output pipe never stops a run.

    After NG the log ends with advice and the command to type, on the port as it was given: a failure
    from the erase on: power-cycle the R/W, then the same update with --rewrite; a failed ID check, boot
    preparation or program mode: the same update again (the connection first); a failed ROM version
    read-back after a verified write (stage 5): power-cycle the R/W and check it with scan.

    When the scan finds no reader firmware, the scanned ports are asked for the boot program's bit-rate
    matching as scan does; a module whose update was cut short is named with its re-write command.

OPTIONS
)";

// After update's options, which the option table gives.
const char* const kUpdateEnd = R"(
JSON
    result, exit_code, skipped (true: the module already held the image and nothing was written),
    port (as given with --port), device, speed, bit_rate (the boot program's, as settled; null
    before it was), failed_step, failure_stage (0-4; 5:
    the ROM version read-back or check after a verified write), rom_version_before,
    rom_version_after, image, image_crc, image_sha256 (of the bytes written: ROM start to the
    protected top), image_bytes_from_file, image_base (embedded, erased or
    previous file: what the rest of the image is), failure_reason and failure_detail (why it was
    not OK; a refusal before any port opened: image-import, image-no-data, image-blank, image-range,
    rom-size-unmapped, erase-plan-gap, no-image; the scan: not-found, unsupported-module, port-open;
    the link: timeout, error-response, wrong-answer, bad-checksum, refused, port-lost, crc-mismatch,
    sum-mismatch, readback-mismatch, version-mismatch, step-failed; a stop: interrupted). The log's last line after an NG gives the same reason ("原因: ...", in
    English "Reason: ...") in the language of the run; failure_detail is English in either.
    bytes_sent, bytes_received, pages_written, elapsed_ms, retries (how often the run asked again
    on a damaged line, each time only where that is proven safe; 0 on a clean line) and
    retry_causes (the count of each cause that occurred: checksum-error, boot-reply, page-ack,
    verify-mismatch, reader-reply, eeprom-write, link-proof, erase-ack), steps (each step with
    its result), module_state (unchanged, boot-program, flash-incomplete, updated), boot_program_ports, after
    a signal interrupted_by (and recovery where the run stopped), audit_error when the module's
    --log-file line could not be written; several ports: these per module under "modules" (the
    top-level result is OK when every module is).
)";

// Unlike the update page, this one names its options in prose and does not call OptionLines, so an
// option added to update does not show up here until it is written in. --rewrite is left out of
// the list and explained above it as refused. The sample result lines use the failure tokens
// listed in kUpdateEnd.
const char* const kStation = R"(NAME
    vk6update-cli station - update module after module on a production line

SYNOPSIS
    vk6update-cli station --port P [--port P]... [--image FILE] [--restore-eeprom] [--skip-if-current]
                          [--verify readback] [--log-file FILE] [options]

DESCRIPTION
    Runs until Ctrl-C (or SIGTERM, SIGHUP). Each --port has its own worker that waits for a module: a
    port that appears (a USB adapter plugged in) or a module powered on behind a port that stays. A
    port that is not there yet is simply waited for.

    Waiting costs little: every 0.5 s the worker asks the port for the R/W's ROM version at --speed, as
    rom-version does, and nothing else; a port that is not there gets nothing. Only after a module
    answered is it scanned and updated, exactly as update does it (the same options and log lines).
    Then one line tells the result:

        COM3  OK  M517H9  V1.02.000  6.4 s
        COM3  NG  M517H9  -  2.1 s  error-response: ...
        COM3  skipped  M517H9  V1.02.000  0.9 s

    port, OK / NG / skipped (--skip-if-current), module, ROM version after the update, time, then
    "retries N" when the run had to ask again on a damaged line, and after NG the reason (the
    failure token of update's JSON and its words). On a terminal the bell rings. With
    --log-file the module's audit line is appended as update appends it, before its result line.

    The worker then waits until that module is gone (its port removed, or two probes in a row
    unanswered) before it takes the next one: a module left in place is updated once. A module that an
    NG left without firmware no longer answers; bring it back with the update --rewrite that its lines
    name. A module must be away for about one second to count as gone.

    A port that another process holds (the device lock) is not touched: the station says so once and
    waits until it is free.

    The first Ctrl-C ends the waits at once (a probe already sent gets its reply time, at most 1 s); a
    module being updated stops at the safe point where update stops, with update's report, recovery
    command and an NG line (a module in its verify or EEPROM restore is finished and OK; its record has
    interrupted_by). Then a table of the counts: port, OK, NG, skipped, and a total row. A second
    Ctrl-C ends the tool at once.

    The exit status after the stop is 0 when no module was NG and 1 when one was (an interrupted
    update counts as NG) or an audit line could not be written, not 128 + the signal; 1 or 2 when the
    image or an output path is refused before any port is probed, as update refuses them.

    --rewrite is refused: a module without firmware cannot answer the probe.

OPTIONS
    The options of update (--image, --restore-eeprom, --scan-mode-init, --skip-if-current, --verify,
    --log-file, --backup-dir) and the common options; --speed is the speed of the probe. The image file
    is read and checked once, at the start: every module gets that copy, whatever happens to the file.

JSON
    JSON Lines on stdout: one object per module as it ends, with update's fields (port as given) and
    "record": "module", "outcome": "OK", "NG" or "skipped"; at the end one object with
    "record": "summary", result, exit_code, ports (port, ok, ng, skipped per port), total (ok, ng,
    skipped), stopped_by (the signal's name) and, when a module's --log-file line could not be
    written, audit_error (result stays OK when no module was NG). Log lines and the table go to
    stderr.
)";

// The 64 MiB limit and the accepted file endings are also stated in kCommonEnd, which is printed
// below this page, so the two must agree. The sample Intel end record shows a right checksum: 00 +
// 00 + 00 + 01 + FF is 0x100, whose low byte is zero.
const char* const kImage = R"(NAME
    vk6update-cli image - check a firmware file

SYNOPSIS
    vk6update-cli image FILE [--cpu KIND] [--rom-size SIZE]

DESCRIPTION
    Imports an Intel HEX (.HEX) or Motorola (.MOT) file as a dropped file is imported, under the map of
    --cpu and --rom-size, and prints the data bytes read from the file, what the rest of the image is
    and the image CRC. Exit status 1 when the import fails (the line and why), when the file holds no
    data below the protected top 16 KB, or when an update would refuse the image; 2 when the file
    cannot be read (missing, not a regular file, over 64 MiB) or is not a .HEX/.MOT file.

    A file is taken only whole. Every line that is not blank is one record: ":" (Intel) or "S" and a
    type digit (Motorola), then hex digits only (either case), exactly as many as its byte count says,
    and a right checksum. The file ends with its end record (Intel type 01, ":00000001FF"; Motorola S7,
    S8 or S9), followed by blank lines at most; an S5 or S6 record, where there is one, counts the
    S1/S2/S3 records before it, and a Motorola file may end with it instead of S7-S9. Line breaks may
    be CR, LF or CR LF; blanks at the end of a line are ignored. Anything else (a file cut short, a cut
    or joined record, a stray line) fails the import with its line.

JSON
    file, bytes and image_bytes_from_file, image_base (embedded, erased or previous file), image_crc,
    error.
)";

// The failure tokens are not repeated here: "as update gives them" points to the list in
// kUpdateEnd, as the boot and eeprom pages do. A token renamed there changes the meaning of these
// pages too.
const char* const kRomVersion = R"(NAME
    vk6update-cli rom-version - read the R/W's ROM version

SYNOPSIS
    vk6update-cli rom-version --port P [--speed BPS]

DESCRIPTION
    Opens the port at --speed and reads the ROM version of the R/W's firmware. With --quiet only the
    version is printed.

JSON
    port, speed, rom_version, failure_reason and failure_detail (why it was NG, as update gives them;
    null when OK).
)";

// The actions are typed out here, while the completion generator takes its words from
// kEepromActions; a new action needs its line in this text as well. backup-mismatch is explained
// here because the token list of update does not contain it.
const char* const kEeprom = R"(NAME
    vk6update-cli eeprom - EEPROM maintenance of the R/W

SYNOPSIS
    vk6update-cli eeprom power|init|factory-read|restore --port P [--speed BPS] [--backup-dir DIR]
    vk6update-cli eeprom restore-from FILE --port P [--speed BPS]

DESCRIPTION
    Runs one of the settings menu's EEPROM commands on the port opened at --speed:
    power         read the power values and store the reference power
    init          initialise the EEPROM
    factory-read  read the factory data
    restore       save the EEPROM to a backup file, initialise it and write the saved data back; the
                  backup file's path is always printed. The backup folder is made and tried before
                  the port opens (exit status 2 when no file can be made there)
    restore-from  initialise the EEPROM and write the data of a backup file that restore wrote back,
                  as restore does after its backup: for a restore that failed or was interrupted.
                  The module's factory data are read first: a backup whose factory data differ
                  (another module's; the bytes the initialisation takes from the firmware aside)
                  is refused before anything is written (backup-mismatch)

JSON
    action, port, speed, failure_reason and failure_detail (why it was NG: the link's tokens as
    update gives them, backup-mismatch; null when OK).
)";

// ITEMS is the last heading because BootPage appends the generated item list directly after this
// text. The items that need explaining, "bitrate" and "check", are described in prose; the others
// appear by name in that list.
const char* const kBootHead = R"(NAME
    vk6update-cli boot - run boot-mode commands of the command menu

SYNOPSIS
    vk6update-cli boot ITEM... --port P [--enter-boot] [--speed BPS]

DESCRIPTION
    Runs the items in order on the port opened at 19200 bit/s and stops at the first NG. The R/W must be
    in its boot program: --enter-boot first sends the program-mode command at --speed and waits the
    reset wait. "bitrate" does the bit-rate matching; "check" runs the whole inquiry sequence.

JSON
    port, items (each item with its result: OK, NG or skipped), failure_reason and failure_detail (why
    it was NG, as update gives them; null when OK).

ITEMS
)";

// Fills lines with the boot menu's command-line names, in the menu's order, breaking between names
// and never inside one. An item added to the menu appears on the page without a change here.
QString BootItems() {
    QString text;
    // Three blanks, not four: each name brings one blank in front of it, so the first name of a
    // line starts at column 4 like the rest of the page.
    QString line = QStringLiteral("   ");
    for (const auto& entry : BootMenuEntries()) {
        const QString name = QString::fromLatin1(entry.cliName);
        // The 1 is the blank before the name, which makes 100 the longest line: at 94 characters a
        // name of 5 still fits (94 + 1 + 5 = 100), while one of 6 would reach 101 and starts the
        // next line.
        if (line.size() + 1 + name.size() > 100) {
            text += line + QLatin1Char('\n');
            line = QStringLiteral("   ");
        }
        line += QLatin1Char(' ') + name;
    }
    // The line still being filled is not in text yet, so it has to be added after the loop or the
    // last names would be lost. An empty menu gives a single line of three blanks.
    return text + line + QLatin1Char('\n');
}

// The options of one list: the name and value, then at `column` the description. A name the column
// cannot hold stands on a line of its own; options that share a line are named one after the other.
QString OptionLines(OptionList list, qsizetype column) {
    const QString indent(4, QLatin1Char(' '));
    // Counted from the left edge, so the four blanks are added: descriptions start at 4 + 17 = 21
    // in the common list and at 4 + 19 = 23 in update's. Both the wrapped lines and a description
    // below a long name use it, which keeps them in line with leftJustified further down.
    const QString descriptionIndent = indent + QString(column, QLatin1Char(' '));
    const std::span<const OptionRow> rows = OptionRows();
    QString text;
    for (size_t i = 0; i < rows.size(); ++i) {
        const OptionManual& manual = rows[i].manual;
        // A row without text is not an entry of its own; its name is picked up by the row with
        // text before it. The order of the table therefore matters: such a row standing first in
        // its list, or after a row of another list, would not be printed at all.
        if (manual.list != list || !manual.text) continue;
        QString names;
        // Collects row i and the rows right after it that belong to the same list and have no
        // text, stopping at the first that differs. With rows A (text), B (no text), C (text), i
        // at A gives "A, B", i at B is skipped above, and i at C gives "C". The test j == i lets
        // the first row through although it has text.
        for (size_t j = i; j < rows.size() && rows[j].manual.list == list && (j == i || !rows[j].manual.text);
             ++j) {
            if (j > i) names += QStringLiteral(", ");
            names += QString::fromLatin1(rows[j].name);
            // The placeholder comes from the manual's own value field, separate from the row's
            // value that the completion generator tests. The row's alias is not read here, so an
            // alias is shown only where the table's text mentions it.
            if (rows[j].manual.value) names += QLatin1Char(' ') + QString::fromLatin1(rows[j].manual.value);
        }
        // split keeps empty parts and returns at least one element, so front() below is valid even
        // for an empty text. A newline at the end of a table text would print one more line,
        // holding just the indent.
        const QStringList lines = QString::fromUtf8(manual.text).split(QLatin1Char('\n'));
        // Strictly less, so that at least one blank separates name and description: in a column of
        // 17 a name of 16 characters is padded by one, and a name of 17 moves the description to
        // the next line. Names joined by commas count with their placeholders.
        if (names.size() < column)
            text += indent + names.leftJustified(column) + lines.front() + QLatin1Char('\n');
        else
            text +=
                indent + names + QLatin1Char('\n') + descriptionIndent + lines.front() + QLatin1Char('\n');
        for (qsizetype k = 1; k < lines.size(); ++k) text += descriptionIndent + lines[k] + QLatin1Char('\n');
    }
    return text;
}

// One line per command: its usage, then at column 19 what it does.
QString CommandList() {
    QString text;
    // The negative width pads the synopsis on the right to 15, which with the four blanks gives
    // column 19. Padding does not cut: a synopsis of 15 characters or more would touch its
    // summary. The second arg fills the lowest marker still in the string, so a synopsis must not
    // contain a percent sign followed by a digit.
    for (const CommandRow& row : CommandRows())
        text += QStringLiteral("    %1%2\n")
                    .arg(QLatin1String(row.synopsis), -15)
                    .arg(QLatin1String(row.summary));
    return text;
}

}  // namespace

// Like the other page functions, returns the page without the common options and exit statuses;
// HelpText adds those, so a page that included them would show them twice.
QString PortsPage() {
    return QString::fromUtf8(kPorts);
}
QString ScanPage() {
    return QString::fromUtf8(kScan);
}
// The order is fixed by the literals: the head ends with the OPTIONS heading and the end begins
// with a blank line before JSON. fromUtf8 is needed for the end part, which quotes the Japanese
// "原因" of the log; read as Latin-1 it would come out garbled.
QString UpdatePage() {
    return QString::fromUtf8(kUpdateHead) + OptionLines(OptionList::Update, kUpdateOptionColumn) +
           QString::fromUtf8(kUpdateEnd);
}
QString StationPage() {
    return QString::fromUtf8(kStation);
}
QString ImagePage() {
    return QString::fromUtf8(kImage);
}
QString RomVersionPage() {
    return QString::fromUtf8(kRomVersion);
}
// The item list has to come last, since kBootHead ends with its heading; a further section would
// need its own leading newline after BootItems.
QString BootPage() {
    return QString::fromUtf8(kBootHead) + BootItems();
}
QString EepromPage() {
    return QString::fromUtf8(kEeprom);
}

// An empty optional asks for the tool's own page. The order of its pieces matters: kToolEnd closes
// with the ENVIRONMENT heading, so the system's variables and then the common ones must follow it
// before the section on ports begins.
QString HelpText(std::optional<Command> command) {
    const QString page = command
                             ? CommandRowFor(*command).page()
                             : QString::fromUtf8(kToolHead) + CommandList() + QString::fromUtf8(kToolEnd) +
                                   QString::fromUtf8(kSystemEnvironment) +
                                   QString::fromUtf8(kCommonEnvironment) + QString::fromUtf8(kSystemPorts);
    // Added for a command's page and the tool's page alike, so each help output ends with the exit
    // statuses. kCommonHead starts with a newline and relies on the page before it ending with
    // one; otherwise the heading would follow the last line without a blank line between.
    return page + QString::fromUtf8(kCommonHead) + OptionLines(OptionList::Common, kCommonOptionColumn) +
           QString::fromUtf8(kCommonEnd);
}

// The version is joined to the name by the compiler, so VK6_VERSION_TEXT must be a string literal
// and not a variable or a number. Unlike the pages, the line has no newline at its end.
QString ProductVersionLine() {
    return QStringLiteral("vk6update-cli " VK6_VERSION_TEXT);
}
