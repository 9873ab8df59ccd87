/*
 * Turns log lines, message boxes and progress calls into console and progress-slot output; ports
 * take the user's spelling as they are printed.
 */
#include "cli/terminal_host.h"

#include <QCoreApplication>
#include <initializer_list>

#include "writer/reader/reader_scan.h"

void TerminalLogArea::AppendLine(const QString& line) {
    QString shown = ShownAsGiven(line, ports_);
    for (const PlannedPort& port : ports_) {
        if (!IsDevicePath(port.given)) continue;
        // COM12 leaves "12"; the whole line must equal prefix plus number, so COM1 does not match
        // it.
        const QString number = port.text.mid(3);
        for (const char* prefix : {kCheckPortPrefix, kFoundPortPrefix})
            if (line == QLatin1String(prefix) + number) shown = QLatin1String(prefix) + port.given;
    }
    console_.Log(prefix_ + shown);
    ++count_;
}

void TerminalHost::ProcessEvents() {
    // The calling thread's events: each module's port lives in the thread that updates it.
    QCoreApplication::processEvents();
}

void TerminalHost::ShowMessage(const QString& text, MessageKind /*kind*/) {
    // Kept even while muted, in the controller's wording: RunUpdateJob looks for ErrorText() here
    // before showing it again.
    messages_.append(text);
    if (muted_) return;
    const QString shown = ShownAsGiven(text, ports_);
    QString prefixed;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) prefixed += prefix_ + line + QLatin1Char('\n');
    console_.Error(prefixed);
}

void TerminalHost::SetGauge(int percent) {
    progress_.SetGauge(percent);
}

void TerminalHost::SetAddressText(const QString& text) {
    // An empty text keeps the last address, from which RunUpdateJob counts the pages written.
    if (!text.isEmpty()) lastAddress_ = text;
    progress_.SetAddressText(text);
}
