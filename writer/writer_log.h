// The controller's log: the lines every part writes, and the three display switches that decide which of
// them show (unforced lines only with the debug display; dumps of what is sent and received only with
// their switches on).
#pragma once

#include <QString>

#include "writer/log_area.h"

struct DisplaySwitches {
    bool debugDisplay = false;
    bool transmitLog = true;
    bool receiveLog = true;
};

class WriterLog {
  public:
    explicit WriterLog(LogArea* area) : area_(area) {}

    void Add(const QString& text, bool force) const {
        AppendLogLine(area_, switches_.debugDisplay, text, force);
    }
    // Whether a line added with `force` would show: a line that would not is not worth formatting.
    bool Shows(bool force) const { return LogLineShown(switches_.debugDisplay, force); }

    const DisplaySwitches& Switches() const { return switches_; }
    void SetSwitches(const DisplaySwitches& switches) { switches_ = switches; }
    bool DebugDisplay() const { return switches_.debugDisplay; }
    bool TransmitLog() const { return switches_.transmitLog; }
    bool ReceiveLog() const { return switches_.receiveLog; }
    void SetDebugDisplay(bool on) { switches_.debugDisplay = on; }
    void SetTransmitLog(bool on) { switches_.transmitLog = on; }
    void SetReceiveLog(bool on) { switches_.receiveLog = on; }

  private:
    LogArea* area_;
    DisplaySwitches switches_;
};
