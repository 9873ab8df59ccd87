// Host and log area for tests: messages and log lines are recorded, nothing is shown.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "writer/host.h"
#include "writer/log_area.h"

class RecordingHost final : public Host {
  public:
    void ProcessEvents() override {
        QCoreApplication::processEvents();
        if (onProcessEvents) onProcessEvents();
    }
    void ShowMessage(const QString& text, MessageKind kind) override {
        if (onMessage) onMessage();
        messages.push_back({text, kind});
    }
    void SetGauge(int percent) override { gauge = percent; }
    void SetAddressText(const QString& text) override { addressText = text; }

    std::vector<std::pair<QString, MessageKind>> messages;
    std::function<void()> onProcessEvents;
    std::function<void()> onMessage;  // called as a message is shown, before it is recorded
    int gauge = 0;
    QString addressText;
};

class RecordingLogArea final : public LogArea {
  public:
    void AppendLine(const QString& line) override { lines.append(line); }
    int LineCount() const override { return static_cast<int>(lines.size()); }
    void Clear() override { lines.clear(); }

    QStringList lines;
};
