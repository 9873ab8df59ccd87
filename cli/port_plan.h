// The ports given with --port, as the port texts the controller works with. A device path gets a COM
// number for the run: a link COMn in a private directory, which then stands in for $VK6_COM_DIR (the COMn
// texts given beside it get links to their own devices there, so they keep meaning what they meant).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A port given as a device path ("/dev/ttyUSB0") rather than a port text ("COM3").
bool IsDevicePath(const QString& text);

struct PlannedPort {
    QString given;   // as on the command line
    QString text;    // "COMn"
    QString device;  // what it stands for ("" when no device is known for that number)
};

class PortPlan {
  public:
    // Refuses a port given twice, also under another name of the same real device (links followed).
    // Changes the process environment (VK6_COM_DIR) when a device path is among the ports: call it before
    // any thread starts.
    static std::optional<PortPlan> Make(const QStringList& given, QString* error);

    const QList<PlannedPort>& Ports() const { return ports_; }
    QStringList Texts() const;
    // A port text as the user sees it: the --port value it came from (a device path rather than the COM
    // number it got), or the text itself.
    QString Shown(const QString& text) const;
    // The texts that stand for device paths, each with its path as given.
    QList<QPair<QString, QString>> PathNames() const;
    // The links and their directory that the plan made (the directory last): removed with the plan.
    QStringList TemporaryPaths() const;

  private:
    QList<PlannedPort> ports_;
    std::shared_ptr<QTemporaryDir> linkDir_;  // lives as long as the plan
};
