#include "cli/port_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

#include "writer/device_lock.h"
#include "writer/port_names.h"

namespace {

// Numbers handed to device paths that map to no COM number: above the fixed Linux ranges.
constexpr int kFirstFreeNumber = 100;
constexpr int kLastNumber = 255;

}  // namespace

bool IsDevicePath(const QString& text) {
    return text.contains(QLatin1Char('/'));
}

QStringList PortPlan::Texts() const {
    QStringList texts;
    for (const auto& port : ports_) texts.append(port.text);
    return texts;
}

QString PortPlan::Shown(const QString& text) const {
    for (const auto& port : ports_)
        if (port.text == text) return port.given;
    return text;
}

QList<QPair<QString, QString>> PortPlan::PathNames() const {
    QList<QPair<QString, QString>> names;
    for (const auto& port : ports_)
        if (IsDevicePath(port.given)) names.append({port.text, port.given});
    return names;
}

QStringList PortPlan::TemporaryPaths() const {
    if (!linkDir_) return {};
    const QDir dir(linkDir_->path());
    QStringList paths;
    for (const auto& port : ports_)
        if (!port.device.isEmpty()) paths.append(dir.filePath(port.text));
    paths.append(dir.path());
    return paths;
}

std::optional<PortPlan> PortPlan::Make(const QStringList& given, QString* error) {
    PortPlan plan;
    std::set<int> taken;
    bool anyPath = false;
    for (const QString& text : given) {
        if (IsDevicePath(text)) {
            anyPath = true;
        } else if (const auto number = ScanPortNumber(text)) {
            if (!taken.insert(*number).second) {
                *error = QStringLiteral("--port: %1 is given twice").arg(text);
                return std::nullopt;
            }
        }
    }
    std::set<QString> paths;
    for (const QString& text : given) {
        PlannedPort port;
        port.given = text;
        if (!IsDevicePath(text)) {
            const int number = *ScanPortNumber(text);
            port.text = ComPortName(number);
            port.device = ComPortDevice(number);
            if (!port.device.isEmpty() && IsDevicePath(port.device))
                port.device = QFileInfo(port.device).absoluteFilePath();
        } else {
            const QString path = QFileInfo(text).absoluteFilePath();
            if (!paths.insert(path).second) {
                *error = QStringLiteral("--port: %1 is given twice").arg(text);
                return std::nullopt;
            }
            std::optional<int> number = ComNumberForDevice(path);
            if (!number || taken.count(*number)) {
                number.reset();
                for (int n = kFirstFreeNumber; n <= kLastNumber && !number; ++n)
                    if (!taken.count(n)) number = n;
            }
            if (!number) {
                *error = QStringLiteral("--port: too many ports");
                return std::nullopt;
            }
            taken.insert(*number);
            port.text = ComPortName(*number);
            port.device = path;
        }
        plan.ports_.append(port);
    }
    // Two names of one device would put two controllers on one module: refused before anything is sent.
    std::map<QString, QString> givenByDevice;
    for (const PlannedPort& port : plan.ports_) {
        if (port.device.isEmpty()) continue;
        const QString real = RealDevicePath(port.device);
        const auto [first, fresh] = givenByDevice.emplace(real, port.given);
        if (!fresh) {
            *error = QStringLiteral("--port: %1 and %2 are the same device (%3)")
                         .arg(first->second, port.given, real);
            return std::nullopt;
        }
    }
    if (!anyPath) return plan;

    plan.linkDir_ = std::make_shared<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vk6cli-XXXXXX")));
    if (!plan.linkDir_->isValid()) {
        *error =
            QStringLiteral("cannot create a directory for the port links: ") + plan.linkDir_->errorString();
        return std::nullopt;
    }
    const QDir dir(plan.linkDir_->path());
    for (const PlannedPort& port : plan.ports_) {
        if (port.device.isEmpty()) continue;  // no device: the port fails to open, as it would anyway
        if (!QFile::link(port.device, dir.filePath(port.text))) {
            *error = QStringLiteral("cannot link %1 to %2").arg(dir.filePath(port.text), port.device);
            return std::nullopt;
        }
    }
    qputenv(kComDirVar, QFile::encodeName(dir.path()));
    return plan;
}
