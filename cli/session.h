// One writer controller with its terminal user interface, as the main window would hold it: settings from
// the command line, the embedded image loaded, the display switches set. Create it in the thread that uses
// it: its serial port belongs to that thread's event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/port_plan.h"
#include "cli/progress_bar.h"
#include "cli/terminal_host.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/image/file_import.h"
#include "writer/key_settings.h"
#include "writer/log_area.h"

class CountingSerialPort;

class Session {
  public:
    // portList: the port texts the controller lists (empty: the system's). prefix goes before every line.
    Session(const CliOptions& options, const KeySettings& keys, Console& console, ProgressSlot& progress,
            const QStringList& portList, const QString& prefix);
    ~Session();

    TFlashWrRXCont& Controller() { return *controller_; }
    WriterSettings& Settings() { return settings_; }
    TerminalHost& Host() { return host_; }
    Console& Out() { return console_; }
    const QString& Prefix() const { return prefix_; }
    ProgressSlot& Progress() { return progress_; }

    // The ports are named as the user gave them in the log, in messages and in Shown: a device path by
    // its path, never by the COM number it got for the run.
    void ShowPortsAs(const QList<PlannedPort>& ports);
    // A text for the user (a failure's detail, say) with the ports named as given.
    QString Shown(const QString& text) const { return ShownAsGiven(text, ports_); }

    // MainLog of the window: the same log rule with the window's debug display switch.
    void MainLog(const QString& text, bool force);
    MainLogFn LogFn();

    // The import of a dropped file, with the window's log lines (file_import.h).
    FileImportResult ImportFile(const QString& path);

    // The port of the window's settings (the one the command menu's bit-rate item opens).
    void UsePort(int portNumber);
    // Opens the port at the given speed (the message box of a failed open is printed).
    bool OpenAt(int portNumber, int32_t speed);

    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;
    // Pages holding data below the given offset of the image: what the page loop sends up to there.
    int DataPagesBefore(size_t offset) const;

  private:
    Console& console_;
    ProgressSlot& progress_;
    QString prefix_;
    WriterSettings settings_;
    SteadyClock clock_;
    TerminalLogArea log_;
    TerminalHost host_;
    std::shared_ptr<const std::atomic<uint64_t>> sent_;
    std::shared_ptr<const std::atomic<uint64_t>> received_;
    std::unique_ptr<TFlashWrRXCont> controller_;
    QList<PlannedPort> ports_;
};
