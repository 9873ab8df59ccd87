#include "terminal_host.h"

#include <QCoreApplication>

void TerminalLogArea::AppendLine(const QString& line) {
    console_.Log(prefix_ + line);
    ++count_;
}

void TerminalHost::ProcessEvents() {
    // The calling thread's events: each module's port lives in the thread that updates it.
    QCoreApplication::processEvents();
}

void TerminalHost::ShowMessage(const QString& text, MessageKind /*kind*/) {
    messages_.append(text);
    QString prefixed;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) prefixed += prefix_ + line + QLatin1Char('\n');
    console_.Error(prefixed);
}

void TerminalHost::SetGauge(int percent) {
    progress_.SetGauge(percent);
}

void TerminalHost::SetAddressText(const QString& text) {
    if (!text.isEmpty()) lastAddress_ = text;
    progress_.SetAddressText(text);
}
