/*
 * Turns the words of the command line into a CliOptions or one usage error, and a CliOptions into
 * the writer's settings. ParseWords walks the words once from left to right, and the option's
 * table row stores each value as it is met. Whether an option fits the command is checked only
 * after the last word, in CheckCommand, because options may stand before the command. The first
 * error ends the parse and the half-filled options are dropped; ParseCommandLine then scans the
 * words again just to find which command the line names.
 */
#include "cli/options.h"

#include <map>
#include <utility>

#include "cli/command_table.h"
#include "cli/option_table.h"
#include "writer/boot/boot_menu.h"

namespace {

// "update and station": the commands of the set, in the order the tool's page lists them.
QString CommandNames(CommandSet commands) {
    // The set must hold at least one command of the table, since takeLast needs a non-empty list.
    // With three names a, b and c the last is taken off, the rest joined as "a, b", and the result
    // is "a, b and c".
    QStringList names;
    for (const CommandRow& row : CommandRows())
        if (commands & CommandBit(row.command)) names.append(QString::fromLatin1(row.name));
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The first option of the line that its command or the rest of the line cannot have.
QString OptionRefusal(const CliOptions& o) {
    // The table's order, not the order typed, decides which of several refusals is reported. The
    // command must be set, as it is dereferenced here.
    for (const OptionRow& row : OptionRows()) {
        const QString name = QString::fromLatin1(row.name);
        // A row's own rule runs before the command test, so it also applies to options that the
        // command does take.
        if (row.lineRule)
            if (QString e = row.lineRule(o, name); !e.isEmpty()) return e;
        if (row.commands & CommandBit(*o.command)) continue;
        // A flag is read straight from its bool through the member pointer. An option with a value
        // has no such bool, so its row has to supply inEffect.
        if (row.flag ? o.*row.flag : row.inEffect(o))
            return QStringLiteral("%1: only for %2")
                .arg(row.refusedAs ? QString::fromLatin1(row.refusedAs) : name, CommandNames(row.commands));
    }
    return QString();
}

// The options the command cannot have, then its arguments and ports.
QString CheckCommand(CliOptions& o, const QStringList& positional) {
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
    // Options come before arguments: a line wrong in both ways gets the option's error.
    if (QString e = OptionRefusal(o); !e.isEmpty()) return e;
    switch (command) {
        case Command::Ports:
        case Command::Scan:
        case Command::Update:
            return noArguments();
        case Command::Station:
            if (o.ports.isEmpty())
                return QStringLiteral("station: give each port of the station with --port");
            return noArguments();
        case Command::RomVersion:
            if (QString e = noArguments(); !e.isEmpty()) return e;
            return onePort();
        case Command::Image:
            if (positional.size() != 1 || positional[0].isEmpty())
                return QStringLiteral("image: give one FILE");
            o.file = positional[0];
            return QString();
        case Command::Boot:
            if (positional.isEmpty()) return QStringLiteral("boot: give at least one ITEM");
            // Every item is looked up before any is stored; order and repeats are kept as typed.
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
            // The one action with a second word: "restore-from FILE" makes two positional words,
            // while the other actions must stand alone.
            if (o.eepromAction == QLatin1String("restore-from")) {
                if (positional.size() != 2 || positional[1].isEmpty())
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
    // Runs on a line that has already failed, so it judges nothing. In "--port COM3 update" the
    // row of --port takes a value, COM3 is stepped over with it, and "update" is the name found.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--")) return {};
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            if (const OptionRow* row = OptionNamed(arg); row && row->value) ++i;
            continue;
        }
        if (arg == QLatin1String("help")) continue;
        // The first plain word decides: if it is no command the result is empty, and later words
        // are not tried.
        return CommandByName(arg) ? arg : QString();
    }
    return {};
}

// The options, or the usage error.
using Parsed = std::pair<std::optional<CliOptions>, QString>;
// Declared ahead so that ParseCommandLine can call it; the definition is in the second unnamed
// namespace below, which is the same namespace within this source file.
Parsed ParseWords(const QStringList& args);

}  // namespace

ParseResult ParseCommandLine(const QStringList& args) {
    auto [options, error] = ParseWords(args);
    ParseResult result;
    result.options = std::move(options);
    result.error = std::move(error);
    // Filled only on failure; after a good parse the name is in the options' own commandName.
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
    // Once set, words starting with '-' count as command or arguments. Only the first "--" is
    // swallowed; a second one is an argument.
    bool optionsEnded = false;
    bool helpCommand = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is not an option, hence the size test.
        if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // The split is at the first '=', so "--log-file=a=b" gives the value "a=b". Without
            // '=' the index is -1 and the whole word is the name.
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq > 0 ? arg.left(eq) : arg;
            const OptionRow* row = OptionNamed(name);
            if (!row) return {std::nullopt, QStringLiteral("unknown option '%1'").arg(name)};
            if (row->flag) {
                if (eq > 0) return {std::nullopt, QStringLiteral("%1 takes no value").arg(name)};
                o.*row->flag = true;
                continue;
            }
            QString value;
            // "--port=" passes an empty value on to the option's rule, which is different from a
            // missing value.
            if (eq > 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like: "--log-file --json" makes
                // "--json" the file name. Advancing i keeps the loop from reading it again.
                value = args[++i];
            } else {
                return {std::nullopt, QStringLiteral("%1 needs a value").arg(name)};
            }
            // The same value twice is refused as well. Repeatable options skip this and leave it
            // to their rule to handle several values; repeated flags never get here.
            if (!row->repeatable) {
                if (const auto earlier = given.find(name); earlier != given.end())
                    return {std::nullopt, QStringLiteral("%1 given twice ('%2', then '%3'): give it once")
                                              .arg(name, earlier->second, value)};
                given[name] = value;
            }
            if (const QString error = row->value(o, name, value); !error.isEmpty())
                return {std::nullopt, error};
            continue;
        }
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
        // "help scan" sets the command to scan with help already on. Further words become
        // positional and are not checked, because help returns before CheckCommand.
        if (helpCommand && o.commandName.isEmpty()) {
            o.command = CommandByName(arg);
            if (!o.command) return {std::nullopt, QStringLiteral("help: unknown command '%1'").arg(arg)};
            o.commandName = arg;
            continue;
        }
        positional.append(arg);
    }
    // Help and version need no valid command line beyond this point, and the command may be unset.
    // Errors met during the walk still win: an unknown option beside --help is refused.
    if (o.help || o.version) return {o, QString()};
    if (!o.command) return {std::nullopt, QStringLiteral("no command given")};
    if (const QString error = CheckCommand(o, positional); !error.isEmpty()) return {std::nullopt, error};
    return {o, QString()};
}

}  // namespace

// An option held as std::optional changes its setting only when given, so a given 0 is applied and
// an absent one leaves the default of WriterSettings. The speed and the plain bools are copied
// every time, so their defaults come from CliOptions: without a speed option, 19200.
WriterSettings SettingsFrom(const CliOptions& o) {
    WriterSettings s;
    s.block.speed = o.speed;
    if (o.cpuKind) s.block.cpuKind = *o.cpuKind;
    if (o.romSizeIndex) s.block.romSizeIndex = *o.romSizeIndex;
    if (o.frequencyMHz) s.block.inputFrequencyMHz = *o.frequencyMHz;
    if (o.ratio1) s.block.ratio1 = *o.ratio1;
    if (o.ratio2) s.block.ratio2 = *o.ratio2;
    if (o.newBitRate) s.block.newBitRate = *o.newBitRate;
    if (o.resetWaitMs) s.main.resetWaitMs = *o.resetWaitMs;
    s.main.debugDisplay = o.debug;
    s.main.transmitLog = o.txLog;
    s.main.receiveLog = o.rxLog;
    s.main.eepromRestore = o.restoreEeprom;
    s.main.skipIfCurrent = o.skipIfCurrent;
    s.main.verifyReadback = o.verifyReadback;
    s.main.autoBitRate = o.autoBitRate;
    if (o.bitRateList) s.main.autoBitRates = *o.bitRateList;
    s.main.proveFixedBitRate = o.proveLink;
    s.main.scanModeInit = o.scanModeInit;
    return s;
}
