// The ports given with --port, as the port texts the controller works with. A device path gets a COM
// number for the run: a link COMn in a private directory, which then stands in for $VK6_COM_DIR (the COMn
// texts given beside it get links to their links in the user's directory, so they keep meaning what they
// meant, also when that link appears later).
#pragma once

#include <QList>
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
    QString device;  // what it stands for at the start ("" when no device is known for that number)
    QString comDir;  // COMn given: the user's directory of COMn links ($VK6_COM_DIR as it was), or ""
    QString link;    // the link the run made for it in its private directory, or ""
};

// What the port stands for now, for the records: a device path as given (absolute); a COMn text resolved
// afresh through the user's directory of links, so that a link that appeared after the start counts, and
// named by its link rather than the link's target.
QString CurrentDevice(const PlannedPort& port);

// The text with every name the run gave the ports put back as the user gave them: a device-path port's
// COM text, its link, or both as "COMn (link)", become the path given ("COMn (real device)" keeps the
// device); the run's link of a COMn port becomes the user's link. What is put in is not looked at again.
QString ShownAsGiven(const QString& text, const QList<PlannedPort>& ports);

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
    // The links and their directory that the plan made (the directory last): removed with the plan.
    QStringList TemporaryPaths() const;

  private:
    QList<PlannedPort> ports_;
    std::shared_ptr<QTemporaryDir> linkDir_;  // lives as long as the plan
};
