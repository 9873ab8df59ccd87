// Where log lines go: the main window's log widget, the terminal of the CLI, a recorder in tests.
#pragma once

#include <QString>
#include <functional>

class LogArea {
  public:
    virtual ~LogArea() = default;
    virtual void AppendLine(const QString& line) = 0;
    virtual int LineCount() const = 0;
    virtual void Clear() = 0;
};

// The log rule shared by the controller and the main window: an unforced line shows only while the debug
// display is on; a log holding 1000 lines or more is cleared before the next line.
inline constexpr int kMaxLogLines = 1000;
inline bool LogLineShown(bool debugDisplay, bool force) {
    return debugDisplay || force;
}
inline void AppendLogLine(LogArea* area, bool debugDisplay, const QString& text, bool force) {
    if (!LogLineShown(debugDisplay, force)) return;
    if (area == nullptr) return;
    if (area->LineCount() >= kMaxLogLines) area->Clear();
    area->AppendLine(text);
}

// A log that applies that rule, as the window's MainLog does: (text, force).
using MainLogFn = std::function<void(const QString& text, bool force)>;
