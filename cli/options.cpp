/*
 * Turns the argument list into a CliOptions record or a usage error, and a parsed record into the
 * writer's settings. ParseCommandLine has ParseWords walk the words once: FlagOf finds the flags,
 * ValueOptions the setters of options with a value, and the remaining words become the command and
 * its positional arguments. CheckCommand judges combinations only after the last word, since
 * options may stand before or after the command. The first refusal ends the parse, and
 * CommandNameIn then goes over the words again to find which command was meant. SettingsFrom is a
 * separate step for a record that has parsed.
 */
#include "cli/options.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "cli/command_table.h"
#include "cli/port_plan.h"
#include "writer/bit_rate_choice.h"
#include "writer/boot_menu.h"
#include "writer/cpu_profiles.h"
#include "writer/frame_values.h"
#include "writer/language.h"
#include "writer/port_names.h"
#include "writer/regular_file.h"
#include "writer/target_map.h"

namespace {

// Plain decimal digits only: no sign, no blanks, no exponent (a blank would be read past silently).
std::optional<int64_t> Integer(const QString& text, int64_t low, int64_t high) {
    // Eighteen digits stay below the 64-bit limit of about 9.22e18, so the conversion cannot
    // overflow. A longer number is refused here as no integer at all, before any range is looked
    // at. Leading zeros are allowed: "007" is 7.
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,18}$"));
    if (!kDigits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// The result is the position in kRomSizeLabels, which is also what the settings record stores.
// Case does not matter, so "4k" finds "4K".
std::optional<int32_t> RomSizeIndexByLabel(const QString& label) {
    for (size_t i = 0; i < kRomSizeLabels.size(); ++i)
        if (label.compare(QLatin1String(kRomSizeLabels[i].data(), kRomSizeLabels[i].size()),
                          Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i);
    return std::nullopt;
}

// A value option stores its text or returns the reason it cannot.
using ValueSetter = std::function<QString(CliOptions&, const QString&)>;

QString Bad(const QString& option, const QString& value, const QString& expected) {
    // The three texts go into one arg() call, which fills all places in one pass. With chained
    // calls, a "%2" typed by the user inside the value would be taken for a placeholder.
    return QStringLiteral("%1: '%2' is not %3").arg(option, value, expected);
}

// A value the boot frame cannot carry: the option, the value and its range.
QString OutOfFrame(const char* option, const FrameValueProblem& problem) {
    return QString::fromLatin1(option) + QStringLiteral(": ") + FrameValueReason(problem);
}

// Any integer the text holds; the range is the frame check's to judge.
constexpr std::pair<int64_t, int64_t> kAnyInteger = {std::numeric_limits<int64_t>::min(),
                                                     std::numeric_limits<int64_t>::max()};

// --ratio1 and --ratio2: any integer the text holds, then that ratio's range in the frame.
ValueSetter RatioOption(const char* option, FrameValue ratio, std::optional<uint8_t> CliOptions::*field) {
    // Captured by value because the setter lives on in the static table after RatioOption has
    // returned. The option name is kept as a bare pointer, so it must be a string literal or
    // something that lives as long.
    return [=](CliOptions& o, const QString& v) {
        const auto n = Integer(v, kAnyInteger.first, kAnyInteger.second);
        if (!n) return Bad(QString::fromLatin1(option), v, QStringLiteral("a ratio of 1 to 255"));
        // Checked on the 64-bit number, before the cast: 257 narrowed to uint8_t first would
        // become 1 and look like a valid ratio.
        if (const auto problem = CheckRatio(ratio, *n)) return OutOfFrame(option, *problem);
        o.*field = static_cast<uint8_t>(*n);
        return QString();
    };
}

// Built on the first call and shared by ParseWords, which runs the setters, and CommandNameIn,
// which only asks whether an option takes a value. A setter returns an empty text for success; any
// other text is the usage error and ends the parse.
const std::map<QString, ValueSetter>& ValueOptions() {
    static const std::map<QString, ValueSetter> kOptions = {
        {QStringLiteral("--port"),
         [](CliOptions& o, const QString& v) {
             // Upper case and no leading zero: "com3" and "COM03" are refused. The pattern itself
             // sets no upper limit; ScanPortNumber decides on the number.
             static const QRegularExpression kComText(QStringLiteral("^COM[1-9][0-9]*$"));
             if (IsDevicePath(v)) {
                 if (!QFileInfo::exists(v)) return QStringLiteral("--port: no such device '%1'").arg(v);
                 // A file or a directory would only fail later, after the scan of the other ports.
                 if (const QString problem = SerialDeviceProblem(v); !problem.isEmpty())
                     return QStringLiteral("--port: '%1' %2").arg(v, problem);
             } else if (!kComText.match(v).hasMatch() || !ScanPortNumber(v)) {
                 return Bad(QStringLiteral("--port"), v, QStringLiteral("COM1 to COM255 or a device path"));
             }
             // Appended, not replaced: --port may be repeated and the order is kept. Duplicates
             // pass here and are refused by PortPlan::Make, which can also compare the devices
             // behind the names.
             o.ports.append(v);
             return QString();
         }},
        {QStringLiteral("--speed"),
         [](CliOptions& o, const QString& v) {
             const auto n = Integer(v, 1, 4000000);
             if (!n) return Bad(QStringLiteral("--speed"), v, QStringLiteral("a speed in bit/s"));
             o.speed = static_cast<int32_t>(*n);
             return QString();
         }},
        {QStringLiteral("--image"),
         [](CliOptions& o, const QString& v) {
             o.imageFile = v;
             return QString();
         }},
        {QStringLiteral("--cpu"),
         [](CliOptions& o, const QString& v) {
             const CpuProfile* cpu = CpuProfileByName(v);
             if (!cpu) return Bad(QStringLiteral("--cpu"), v, CpuNameChoice());
             o.cpuKind = cpu->settingsNumber;
             return QString();
         }},
        {QStringLiteral("--rom-size"),
         [](CliOptions& o, const QString& v) {
             // Stored before it is tested: an unknown label leaves the field empty, and the error
             // returned below discards the whole record.
             o.romSizeIndex = RomSizeIndexByLabel(v);
             return o.romSizeIndex
                        ? QString()
                        : Bad(QStringLiteral("--rom-size"), v, QStringLiteral("a ROM size label (4K to 2M)"));
         }},
        {QStringLiteral("--freq"),
         [](CliOptions& o, const QString& v) {
             // A plain decimal with at most two places (no exponent, nan or inf), then the frame's range.
             static const QRegularExpression kDecimal(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
             // The pattern lets "0" and "0.00" through, so the lower end is tested below, while
             // CheckInputFrequency judges the upper end. "16.934" is refused for its third
             // decimal, and "1e1" for its exponent.
             bool ok = kDecimal.match(v).hasMatch();
             const double mhz = ok ? v.toDouble(&ok) : 0.0;
             if (!ok || mhz < 0.01)
                 return Bad(QStringLiteral("--freq"), v,
                            QStringLiteral("a frequency in MHz (0.01 to 655.35, at most two decimals)"));
             if (const auto problem = CheckInputFrequency(mhz)) return OutOfFrame("--freq", *problem);
             o.frequencyMHz = static_cast<float>(mhz);
             return QString();
         }},
        {QStringLiteral("--ratio1"), RatioOption("--ratio1", FrameValue::Ratio1, &CliOptions::ratio1)},
        {QStringLiteral("--ratio2"), RatioOption("--ratio2", FrameValue::Ratio2, &CliOptions::ratio2)},
        {QStringLiteral("--bitrate"),
         [](CliOptions& o, const QString& v) {
             if (v == QLatin1String("auto")) {
                 // newBitRate stays empty, so SettingsFrom leaves the default rate in place and
                 // only switches the automatic choice on.
                 o.autoBitRate = true;
                 return QString();
             }
             const auto n = Integer(v, kAnyInteger.first, kAnyInteger.second);
             if (!n)
                 return Bad(QStringLiteral("--bitrate"), v, QStringLiteral("a bit rate in bit/s or auto"));
             // The range is judged before the value is narrowed to 32 bits; a number too large for
             // int32_t must not wrap into an acceptable rate.
             if (const auto problem = CheckNewBitRate(*n)) return OutOfFrame("--bitrate", *problem);
             o.newBitRate = static_cast<int32_t>(*n);
             o.autoBitRate = false;
             return QString();
         }},
        {QStringLiteral("--bitrate-list"),
         [](CliOptions& o, const QString& v) {
             const auto rates = ParseBitRateList(v);
             if (!rates)
                 return Bad(QStringLiteral("--bitrate-list"), v,
                            QStringLiteral("bit rates in bit/s separated by commas"));
             // One rate out of range refuses the whole list, so the stored list holds only rates
             // the boot frame can carry.
             for (const int32_t rate : *rates)
                 if (const auto problem = CheckNewBitRate(rate))
                     return OutOfFrame("--bitrate-list", *problem);
             o.bitRateList = *rates;
             return QString();
         }},
        {QStringLiteral("--verify"),
         [](CliOptions& o, const QString& v) {
             if (v == QLatin1String("readback")) {
                 o.verifyReadback = true;
             } else if (v == QLatin1String("checksum")) {
                 o.verifyReadback = false;
             } else {
                 return Bad(QStringLiteral("--verify"), v, QStringLiteral("checksum or readback"));
             }
             return QString();
         }},
        {QStringLiteral("--reset-wait"),
         [](CliOptions& o, const QString& v) {
             // 0 is a valid wait. The field is optional so that a given 0 can be told from an
             // option left out.
             const auto n = Integer(v, 0, 60000);
             if (!n) return Bad(QStringLiteral("--reset-wait"), v, QStringLiteral("0 to 60000 ms"));
             o.resetWaitMs = static_cast<int32_t>(*n);
             return QString();
         }},
        {QStringLiteral("--backup-dir"),
         [](CliOptions& o, const QString& v) {
             o.backupDir = v;
             return QString();
         }},
        {QStringLiteral("--log-file"),
         [](CliOptions& o, const QString& v) {
             // An empty name is how the record says that no log is wanted, so accepting one would
             // silently drop the audit trail.
             if (v.isEmpty()) return QStringLiteral("--log-file: give a file");
             o.logFile = v;
             return QString();
         }},
        {QStringLiteral("--lang"),
         [](CliOptions& o, const QString& v) {
             if (!LanguageFromCode(v)) return Bad(QStringLiteral("--lang"), v, QStringLiteral("ja or en"));
             o.language = v;
             return QString();
         }},
    };
    return kOptions;
}

// Returns the address of the field inside o, or null for a name that is no flag, which tells
// ParseWords to try the value options. The pointer is good only as long as o is. A repeated flag
// just sets true again, so flags need no check for duplicates.
bool* FlagOf(CliOptions& o, const QString& name) {
    const std::map<QString, bool CliOptions::*> kFlags = {
        {QStringLiteral("--rewrite"), &CliOptions::rewrite},
        {QStringLiteral("--restore-eeprom"), &CliOptions::restoreEeprom},
        {QStringLiteral("--skip-if-current"), &CliOptions::skipIfCurrent},
        {QStringLiteral("--scan-mode-init"), &CliOptions::scanModeInit},
        {QStringLiteral("--enter-boot"), &CliOptions::enterBoot},
        {QStringLiteral("--debug"), &CliOptions::debug},
        {QStringLiteral("--tx-log"), &CliOptions::txLog},
        {QStringLiteral("--rx-log"), &CliOptions::rxLog},
        {QStringLiteral("--json"), &CliOptions::json},
        {QStringLiteral("--quiet"), &CliOptions::quiet},
        {QStringLiteral("--help"), &CliOptions::help},
        {QStringLiteral("-h"), &CliOptions::help},
        {QStringLiteral("--version"), &CliOptions::version},
    };
    const auto it = kFlags.find(name);
    return it == kFlags.end() ? nullptr : &(o.*(it->second));
}

// Arguments and option combinations of each command.
QString CheckCommand(CliOptions& o, const QStringList& positional) {
    // Needs a command: ParseWords refuses a line without one before it calls this, and help or
    // version returns even earlier.
    const Command command = *o.command;
    const auto noArguments = [&]() -> QString {
        return positional.isEmpty()
                   ? QString()
                   : QStringLiteral("%1: unexpected argument '%2'").arg(o.commandName, positional[0]);
    };
    const auto onePort = [&]() -> QString {
        if (o.ports.size() != 1)
            return QStringLiteral("%1: give the R/W's port with one --port").arg(o.commandName);
        return QString();
    };
    // These tests look at what the options left in the record, not at the words typed. A new
    // option limited to some commands therefore needs a default that can be told from a given
    // value. Station passes this block with --rewrite and gets its own explanation in the switch.
    if (command != Command::Update && command != Command::Station) {
        if (o.rewrite) return QStringLiteral("--rewrite: only for update");
        if (!o.imageFile.isEmpty()) return QStringLiteral("--image: only for update and station");
        if (o.skipIfCurrent) return QStringLiteral("--skip-if-current: only for update and station");
        if (!o.logFile.isEmpty()) return QStringLiteral("--log-file: only for update and station");
        if (o.autoBitRate) return QStringLiteral("--bitrate auto: only for update and station");
        if (o.verifyReadback) return QStringLiteral("--verify: only for update and station");
    }
    // Together with the block above this also limits the list to update and station: scan with
    // --bitrate auto has already been refused, and scan with only --bitrate-list stops here.
    if (o.bitRateList && !o.autoBitRate) return QStringLiteral("--bitrate-list: only with --bitrate auto");
    if (o.enterBoot && command != Command::Boot) return QStringLiteral("--enter-boot: only for boot");
    switch (command) {
        case Command::Ports:
        case Command::Scan:
            return noArguments();
        case Command::Update:
            // Without a port update scans for its modules; a rewrite has to be told which port to
            // work on.
            if (o.rewrite && o.ports.isEmpty()) return QStringLiteral("--rewrite: give the port with --port");
            return noArguments();
        case Command::Station:
            // A module without firmware does not answer the probe: it is brought back with update.
            if (o.rewrite)
                return QStringLiteral("--rewrite: not for station (recover a module with update --rewrite)");
            if (o.ports.isEmpty())
                return QStringLiteral("station: give each port of the station with --port");
            return noArguments();
        case Command::RomVersion:
            // The stray argument is reported before the port, so a line with both mistakes names
            // the argument first.
            if (QString e = noArguments(); !e.isEmpty()) return e;
            return onePort();
        case Command::Image:
            if (positional.size() != 1) return QStringLiteral("image: give one FILE");
            o.file = positional[0];
            return QString();
        case Command::Boot:
            if (positional.isEmpty()) return QStringLiteral("boot: give at least one ITEM");
            // Every item is looked up before the list is stored: a misspelt third item refuses the
            // line before the first one has been sent. Order and repeats are kept.
            for (const QString& item : positional)
                if (!BootMenuItemByCliName(item)) return QStringLiteral("boot: unknown item '%1'").arg(item);
            o.bootItems = positional;
            return onePort();
        case Command::Eeprom: {
            if (positional.isEmpty()) return QStringLiteral("eeprom: give one ACTION");
            bool known = false;
            for (const char* action : kEepromActions) known = known || positional[0] == QLatin1String(action);
            if (!known) return QStringLiteral("eeprom: unknown action '%1'").arg(positional[0]);
            o.eepromAction = positional[0];
            // The one action with a second word: "restore-from FILE" makes two positional
            // arguments, and each other action exactly one, so "power x" is refused for the x.
            if (o.eepromAction == QLatin1String("restore-from")) {
                if (positional.size() != 2)
                    return QStringLiteral("eeprom restore-from: give one backup FILE");
                o.file = positional[1];
            } else if (positional.size() != 1) {
                return QStringLiteral("eeprom: unexpected argument '%1'").arg(positional[1]);
            }
            return onePort();
        }
    }
    return QString();
}

// The command a refused line names: its first word that is neither an option nor an option's value.
QString CommandNameIn(const QStringList& args) {
    // Has to step over words the way ParseWords does, or an option's value could be taken for the
    // command. In "--speed fast update" the speed is refused, "fast" is skipped as its value, and
    // the result is "update".
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--")) return {};
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // "--speed=9600" carries its value in the same word; "--speed 9600" uses up the next
            // one. Flags and unknown options use up nothing more.
            if (!arg.contains(QLatin1Char('=')) && ValueOptions().count(arg)) ++i;
            continue;
        }
        if (arg == QLatin1String("help")) continue;
        // The first plain word decides. If it is misspelt the name stays empty, even when a later
        // word happens to be a command.
        return CommandByName(arg) ? arg : QString();
    }
    return {};
}

// The options, or the usage error.
using Parsed = std::pair<std::optional<CliOptions>, QString>;
// Declared ahead because ParseCommandLine calls it before its body. The pair holds either the
// options and an empty text, or no options and the reason.
Parsed ParseWords(const QStringList& args);

}  // namespace

ParseResult ParseCommandLine(const QStringList& args) {
    auto [options, error] = ParseWords(args);
    ParseResult result;
    result.options = std::move(options);
    result.error = std::move(error);
    // Only for a refused line; after a success the name is in the options themselves.
    if (!result.options) result.commandName = CommandNameIn(args);
    return result;
}

namespace {

Parsed ParseWords(const QStringList& args) {
    CliOptions o;
    o.arguments = args;
    QStringList positional;
    // A second value of a one-value option would silently win (a second --image wiped a module).
    std::map<QString, QString> given;
    bool optionsEnded = false;
    bool helpCommand = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only the first "--" is the marker; a second one is an ordinary word. After it a name may
        // begin with a dash, as in "image -- -new.bin".
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // Split at the first "=", so the value may contain more of them: "--image=a=b.bin"
            // gives "a=b.bin".
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq > 0 ? arg.left(eq) : arg;
            if (bool* flag = FlagOf(o, name)) {
                // Even "--json=" is refused, although nothing follows the sign.
                if (eq > 0) return {std::nullopt, QStringLiteral("%1 takes no value").arg(name)};
                *flag = true;
                continue;
            }
            const auto& values = ValueOptions();
            const auto it = values.find(name);
            if (it == values.end()) return {std::nullopt, QStringLiteral("unknown option '%1'").arg(name)};
            QString value;
            if (eq > 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next word is the value whatever it looks like, so a word beginning with a
                // dash is taken too. The increment keeps the loop from reading it again as an
                // option.
                value = args[++i];
            } else {
                return {std::nullopt, QStringLiteral("%1 needs a value").arg(name)};
            }
            // --port is the one value option that may be repeated. For the others a second value
            // is refused even when it equals the first.
            if (name != QLatin1String("--port")) {
                if (const auto earlier = given.find(name); earlier != given.end())
                    return {std::nullopt, QStringLiteral("%1 given twice ('%2', then '%3'): give it once")
                                              .arg(name, earlier->second, value)};
                given[name] = value;
            }
            if (const QString error = it->second(o, value); !error.isEmpty()) return {std::nullopt, error};
            continue;
        }
        // "help" is special only before a command: in "image help" it is a positional argument,
        // the file's name.
        if (!o.command && !helpCommand) {
            if (arg == QLatin1String("help")) {
                helpCommand = true;
                o.help = true;
                continue;
            }
            o.command = CommandByName(arg);
            if (!o.command) return {std::nullopt, QStringLiteral("unknown command '%1'").arg(arg)};
            o.commandName = arg;
            continue;
        }
        // The word after "help" names the command to explain. Later words land in the positional
        // list, which nobody checks, because help returns before CheckCommand.
        if (helpCommand && o.commandName.isEmpty()) {
            o.command = CommandByName(arg);
            if (!o.command) return {std::nullopt, QStringLiteral("help: unknown command '%1'").arg(arg)};
            o.commandName = arg;
            continue;
        }
        positional.append(arg);
    }
    // Leaves before the command is checked, so "boot --help" works without an item or a port, and
    // the command may be missing altogether. Unknown options and bad values have already been
    // refused in the loop.
    if (o.help || o.version) return {o, QString()};
    if (!o.command) return {std::nullopt, QStringLiteral("no command given")};
    if (const QString error = CheckCommand(o, positional); !error.isEmpty()) return {std::nullopt, error};
    return {o, QString()};
}

}  // namespace

WriterSettings SettingsFrom(const CliOptions& o) {
    WriterSettings s;
    s.block.speed = o.speed;
    // An option that was not given leaves the default of WriterSettings untouched. The tests ask
    // whether a value is present, not whether it is nonzero, so --reset-wait 0 is carried over.
    if (o.cpuKind) s.block.cpuKind = *o.cpuKind;
    if (o.romSizeIndex) s.block.romSizeIndex = *o.romSizeIndex;
    if (o.frequencyMHz) s.block.inputFrequencyMHz = *o.frequencyMHz;
    if (o.ratio1) s.block.ratio1 = *o.ratio1;
    if (o.ratio2) s.block.ratio2 = *o.ratio2;
    if (o.newBitRate) s.block.newBitRate = *o.newBitRate;
    if (o.resetWaitMs) s.main.resetWaitMs = *o.resetWaitMs;
    // Copied without a test: an absent flag writes false over whatever default the record had.
    s.main.debugDisplay = o.debug;
    s.main.transmitLog = o.txLog;
    s.main.receiveLog = o.rxLog;
    s.main.eepromRestore = o.restoreEeprom;
    s.main.skipIfCurrent = o.skipIfCurrent;
    s.main.verifyReadback = o.verifyReadback;
    s.main.autoBitRate = o.autoBitRate;
    if (o.bitRateList) s.main.autoBitRates = *o.bitRateList;
    s.main.scanModeInit = o.scanModeInit;
    return s;
}
