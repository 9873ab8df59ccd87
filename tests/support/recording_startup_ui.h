// The windows of the startup connection for tests: the port choice is answered by a script, the rest is
// recorded.
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "writer/startup_ui.h"

// Stands in for the startup windows without blocking: a port choice is answered at once, and
// progress and status calls share one event list, so a test can check their order across both
// kinds.
class RecordingStartupUi final : public StartupUi {
  public:
    PortChoiceResult ChoosePort(const PortChoiceRequest& request) override {
        // Recorded before the answer runs, so a script can tell the first request from a repeated
        // one by the size of this list.
        requests.push_back(request);
        if (answer) return answer(request);
        PortChoiceResult result;
        result.ok = true;
        result.selected = request.preselected;
        result.autoCheck = request.autoCheck;
        result.speedItem = request.speedItem;
        result.reWriteMode = request.reWriteMode;
        return result;
    }
    void OpenProgress(const QString& caption, const QString& text) override {
        events.append(QStringLiteral("open ") + caption + QStringLiteral(" | ") + text);
        progressOpen = true;
    }
    void SetProgressText(const QString& text) override { events.append(QStringLiteral("text ") + text); }
    void CloseProgress() override {
        events.append(QStringLiteral("close"));
        progressOpen = false;
    }
    void SetStatusText(const QString& text) override { events.append(QStringLiteral("status ") + text); }
    void CloseMainWindow() override { mainWindowClosed = true; }
    void SetUpdateCommandEnabled(bool enabled) override { updateCommandEnabled = enabled; }

    // Default: OK with what the request preselected.
    std::function<PortChoiceResult(const PortChoiceRequest&)> answer;
    std::vector<PortChoiceRequest> requests;
    // Each entry starts with its kind: open, text, close or status. Opening gives "open caption |
    // text".
    QStringList events;
    bool progressOpen = false;
    bool mainWindowClosed = false;
    // Starts enabled, so false proves that a call turned it off.
    bool updateCommandEnabled = true;
};
