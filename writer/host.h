// What the writer controller asks of a user interface. The main window implements it with widgets, the
// command-line tool with the terminal, tests with a recorder.
#pragma once

#include <QString>

class Host {
  public:
    enum class MessageKind { Plain, Error };

    virtual ~Host() = default;
    // Let pending events run (the serial port's arrival notification among them).
    virtual void ProcessEvents() = 0;
    // A modal message; returns when the user has closed it.
    virtual void ShowMessage(const QString& text, MessageKind kind) = 0;
    // Progress of the update run: the gauge (0-100) and the address text.
    virtual void SetGauge(int percent) = 0;
    virtual void SetAddressText(const QString& text) = 0;
};
