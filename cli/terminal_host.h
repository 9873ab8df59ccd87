// The controller's user interface on the terminal: its log lines and message boxes become lines, the
// gauge and the address text feed the progress bar. With several modules every line carries the port.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "cli/console.h"
#include "cli/port_plan.h"
#include "cli/progress_bar.h"
#include "writer/host.h"
#include "writer/log_area.h"

class TerminalLogArea final : public LogArea {
  public:
    TerminalLogArea(Console& console, QString prefix) : console_(console), prefix_(std::move(prefix)) {}

    void AppendLine(const QString& line) override;
    // Lines name the ports as the user gave them (ShownAsGiven); the scan's port lines name a port given as
    // a device path by that path, not by its run's number.
    void ShowPortsAs(QList<PlannedPort> ports) { ports_ = std::move(ports); }
    // A terminal cannot take lines back: clearing only restarts the count the 1000-line rule looks at.
    int LineCount() const override { return count_; }
    void Clear() override { count_ = 0; }

  private:
    Console& console_;
    QString prefix_;
    int count_ = 0;
    QList<PlannedPort> ports_;
};

class TerminalHost final : public Host {
  public:
    TerminalHost(Console& console, QString prefix, ProgressSlot& progress)
        : console_(console), prefix_(std::move(prefix)), progress_(progress) {}

    void ProcessEvents() override;
    // Nothing waits for a key: the text goes to stderr and the run goes on.
    void ShowMessage(const QString& text, MessageKind kind) override;
    void SetGauge(int percent) override;
    void SetAddressText(const QString& text) override;

    const QStringList& Messages() const { return messages_; }
    // Ports shown as the user gave them (ShownAsGiven): a device path instead of the COM number it got for
    // the run.
    void ShowPortsAs(QList<PlannedPort> ports) { ports_ = std::move(ports); }

    // While it lives, message boxes are kept but not printed: a second look at ports the scan has
    // reported on already.
    class MutedMessages {
      public:
        explicit MutedMessages(TerminalHost& host) : host_(host) { host_.muted_ = true; }
        ~MutedMessages() { host_.muted_ = false; }
        MutedMessages(const MutedMessages&) = delete;
        MutedMessages& operator=(const MutedMessages&) = delete;

      private:
        TerminalHost& host_;
    };
    // The last address the page loop showed (hex), empty before the first page.
    const QString& LastAddressText() const { return lastAddress_; }

  private:
    Console& console_;
    QString prefix_;
    ProgressSlot& progress_;
    QStringList messages_;
    QString lastAddress_;
    QList<PlannedPort> ports_;
    bool muted_ = false;
};
