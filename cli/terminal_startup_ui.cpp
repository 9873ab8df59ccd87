/*
 * Answers the connection's port question from the stored command-line answer, without waiting for
 * input, and passes the scan's texts to the progress slot as its status.
 */
#include "cli/terminal_startup_ui.h"

#include "writer/reader/reader_scan.h"

PortChoiceResult TerminalStartupUi::ChoosePort(const PortChoiceRequest& request) {
    PortChoiceResult result;
    result.ok = true;
    result.speedItem = SpeedItemFor(answer_.speed);
    result.reWriteMode = answer_.reWriteMode;
    // No port named: ask for the automatic scan and hand back the caller's preselected entry.
    if (answer_.port.isEmpty()) {
        result.autoCheck = true;
        result.selected = request.preselected;
        return result;
    }
    // An exact match against the listed texts; indexOf gives -1 when the port is absent.
    result.selected = static_cast<int>(request.ports.indexOf(answer_.port));
    if (result.selected < 0) {
        // Any other entry would be the wrong module: answer as Cancel, which scans nothing.
        portListed_ = false;
        result.ok = false;
    }
    return result;
}

void TerminalStartupUi::OpenProgress(const QString& /*caption*/, const QString& text) {
    progress_.SetStatus(text);
}

void TerminalStartupUi::SetProgressText(const QString& text) {
    progress_.SetStatus(text);
}

void TerminalStartupUi::CloseProgress() {
    progress_.SetStatus(QString());
}
