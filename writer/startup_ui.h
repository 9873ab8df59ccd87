// What the startup connection and the readiness check need of the windows: the port choice dialog as one
// request/result exchange, the scan progress window, and three things of the main window. The main
// window implements it with the dialogs of ports/, tests with a recorder.
#pragma once

#include <QString>
#include <QStringList>

struct PortChoiceRequest {
    QString caption;
    QStringList ports;     // in list order (sorted as text, like the list box)
    int preselected = -1;  // index into ports, -1 for none
    bool autoCheck = false;
    QStringList writeSpeeds;   // the hidden write-speed drop-down
    int writeSpeedIndex = -1;  // an index outside writeSpeeds selects nothing
    bool writeSpeedVisible = false;
    int speedItem = 1;  // the hidden speed group: 0 9600, 1 19200, 2 38400, 3 115200
    bool reWriteMode = false;
};

struct PortChoiceResult {
    bool ok = false;    // OK pressed; anything else counts as Cancel
    int selected = -1;  // index into the request's ports, -1 for none
    bool autoCheck = false;
    int speedItem = 1;
    bool reWriteMode = false;  // as the re-write setting dialog left it
};

class StartupUi {
  public:
    virtual ~StartupUi() = default;

    // Shows the port choice dialog modally.
    virtual PortChoiceResult ChoosePort(const PortChoiceRequest& request) = 0;

    // The scan progress window: a caption and one line of text, shown until closed; not modal.
    virtual void OpenProgress(const QString& caption, const QString& text) = 0;
    virtual void SetProgressText(const QString& text) = 0;
    virtual void CloseProgress() = 0;

    // The main window's status line.
    virtual void SetStatusText(const QString& text) = 0;
    // Closes the main window, which ends the application.
    virtual void CloseMainWindow() = 0;
    // The update command: the tool button TB_Write and the menu MnFarm together.
    virtual void SetUpdateCommandEnabled(bool enabled) = 0;
};
