// The options of vk6update-cli, one row each: the names typed, how its value is read, the commands it is
// for and its line in the manual. The parser, the command checks and --help all read this table, so that
// an option is added in one place.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "cli/options.h"

// Reads an option's value into the options, or says why it cannot (naming the option as typed).
using ValueRule = QString (*)(CliOptions& options, const QString& option, const QString& value);
// Whether an option given does something: a flag is set, a value other than the one that changes nothing.
using InEffect = bool (*)(const CliOptions& options);
// What the rest of the line makes of an option (other options, the ports); empty when it is fine.
using LineRule = QString (*)(const CliOptions& options, const QString& option);

// Commands as bits, for the commands an option is for.
using CommandSet = uint32_t;
constexpr CommandSet CommandBit(Command command) {
    return CommandSet{1} << static_cast<unsigned>(command);
}
constexpr CommandSet kEveryCommand = ~CommandSet{0};

// Where the manual describes an option: under COMMON OPTIONS, under OPTIONS of update's page, or in no
// list (another line or a page's synopsis names it).
enum class OptionList { None, Common, Update };

struct OptionManual {
    OptionList list = OptionList::None;
    const char* value = nullptr;  // what the manual calls the value ("P", "BPS"); nullptr: a flag
    // The description, lines split by '\n'. nullptr in a list: the option shares the line of the one
    // before ("--ratio1 N, --ratio2 N").
    const char* text = nullptr;
};

// What the shell's completion offers for an option's value (the bash completion is generated from the rows).
enum class ValueCompletion {
    Nothing,    // a number or a list the user types
    Choices,    // the row's choices()
    Port,       // the COMn texts of `ports`, or a device path as typed
    ImageFile,  // files that end as an image file does, and folders
    AnyFile,
    Folder,
};

struct OptionRow {
    const char* name;
    const char* alias = nullptr;          // another name for it ("-h")
    bool CliOptions::*flag = nullptr;     // a flag: set when given
    ValueRule value = nullptr;            // an option with a value (nullptr for a flag)
    bool repeatable = false;              // may be given more than once (one --port per port)
    CommandSet commands = kEveryCommand;  // refused for any other command while it is in effect
    InEffect inEffect = nullptr;          // for a value option with commands; a flag: that it is set
    const char* refusedAs = nullptr;      // the refusal's name for it, when not its name ("--bitrate auto")
    LineRule lineRule = nullptr;          // checked before the commands
    OptionManual manual = {};
    ValueCompletion completion = ValueCompletion::Nothing;  // for a value option
    QStringList (*choices)() = nullptr;                     // the values ValueCompletion::Choices offers
};

// In the order the manual lists them.
std::span<const OptionRow> OptionRows();
// The row for a name as typed (the name or its alias); nullptr for an unknown option.
const OptionRow* OptionNamed(const QString& name);
