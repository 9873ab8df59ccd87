// The command line of vk6update-cli: one command, its arguments and the options, checked before anything
// touches a port.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/writer_settings.h"

enum class Command { Ports, Scan, Update, Station, Image, RomVersion, Boot, Eeprom };

struct CliOptions {
    std::optional<Command> command;  // none: only --help or --version
    QString commandName;

    QStringList ports;  // --port, as given (COMn or a device path), in order
    int32_t speed = 19200;
    QString imageFile;  // --image
    std::optional<int32_t> cpuKind;
    std::optional<int32_t> romSizeIndex;
    std::optional<float> frequencyMHz;
    std::optional<uint8_t> ratio1;
    std::optional<uint8_t> ratio2;
    std::optional<int32_t> newBitRate;
    bool autoBitRate = false;                         // --bitrate auto
    std::optional<std::vector<int32_t>> bitRateList;  // --bitrate-list, fastest first
    bool proveLink = false;                           // --prove-link: with a fixed --bitrate too
    std::optional<int32_t> resetWaitMs;
    QString backupDir;  // --backup-dir; empty: the user's data directory
    QString language;   // --lang, as given (checked: ja or en); empty: VK6_LANG or Japanese
    QString logFile;    // --log-file: the audit trail, one JSON line per module (update, station)

    bool rewrite = false;
    bool restoreEeprom = false;
    bool skipIfCurrent = false;
    bool verifyReadback = false;  // --verify readback (checksum: the default)
    bool scanModeInit = false;
    bool enterBoot = false;
    bool debug = false;
    bool txLog = false;
    bool rxLog = false;
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;

    QString file;           // image FILE, eeprom restore-from FILE
    QStringList bootItems;  // boot ITEM...
    QString eepromAction;   // eeprom ACTION

    QStringList arguments;  // as given, without the program name (for the recovery command of a stop)
};

struct ParseResult {
    std::optional<CliOptions> options;
    QString error;        // a usage error: exit status 2
    QString commandName;  // with an error: the command the line names, if it names one
};

// args without the program name.
ParseResult ParseCommandLine(const QStringList& args);

// The settings record the run starts with: the window's defaults with the options applied.
WriterSettings SettingsFrom(const CliOptions& options);

inline constexpr const char* kEepromActions[] = {"power", "init", "factory-read", "restore", "restore-from"};
