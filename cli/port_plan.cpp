/*
 * Gives each --port value a COM text and translates between that text, the device and what the
 * user typed. Make works in passes: it reserves the COMn numbers given, assigns numbers to device
 * paths, refuses two names of one device, and, if a path is present, builds the directory of links
 * and points the environment variable at it. Each PlannedPort keeps the original value and the
 * user's former link directory, from which Shown, ShownAsGiven and CurrentDevice later work back.
 */
#include "cli/port_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <set>

#include "writer/port/device_lock.h"
#include "writer/port/port_names.h"

namespace {

// Numbers handed to device paths that map to no COM number: above the fixed Linux ranges.
constexpr int kFirstFreeNumber = 100;
// With 100 as the first, 156 numbers can be handed out, less those already taken.
constexpr int kLastNumber = 255;

}  // namespace

// Only a forward slash counts: "ttyUSB0" alone is treated as a port text. Make dereferences the
// scanned number of such a text, so it must be a valid one by then.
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

// Empty when no device path was given, since no directory is made then.
QStringList PortPlan::TemporaryPaths() const {
    if (!linkDir_) return {};
    QStringList paths;
    for (const auto& port : ports_)
        if (!port.link.isEmpty()) paths.append(port.link);
    paths.append(linkDir_->path());
    return paths;
}

QString CurrentDevice(const PlannedPort& port) {
    if (IsDevicePath(port.given) || port.text.isEmpty()) return port.device;
    const QString userLink =
        port.comDir.isEmpty() ? QString() : QDir(port.comDir).absoluteFilePath(port.text);
    // exists() follows links, so a link whose target is gone counts as absent and the number's own
    // device is tried next.
    if (!userLink.isEmpty() && QFileInfo::exists(userLink)) return userLink;
    // No link of the user's now: the number's own device, as the controller opens it.
    const QString fixed = FixedComDevice(*ScanPortNumber(port.text));
    // With no fixed device either, the answer is the path where the user's link would be, or ""
    // without a link directory.
    return fixed.isEmpty() ? userLink : fixed;
}

QString ShownAsGiven(const QString& text, const QList<PlannedPort>& ports) {
    // One expression of alternatives, longest first at each place; each alternative's replacement.
    QStringList alternatives;
    // Kept in step with the alternatives: capture group n belongs to replacements[n - 1]. This
    // holds because every name is escaped and so adds no groups of its own.
    QStringList replacements;
    const auto add = [&](const QString& pattern, const QString& replacement) {
        alternatives.append(QStringLiteral("(") + pattern + QStringLiteral(")"));
        replacements.append(replacement);
    };
    for (const PlannedPort& port : ports) {
        const QString name = QRegularExpression::escape(port.text);
        if (IsDevicePath(port.given)) {
            // Replacing the path by itself looks idle, but it consumes the path whole, so a COM
            // name inside it is not rewritten by the alternatives below.
            add(QRegularExpression::escape(port.given), port.given);
            if (!port.link.isEmpty()) {
                // Must precede the bare link and the bare name, since the first alternative that
                // matches at a place wins; otherwise "COM100 (link)" would come out as the path
                // twice.
                add(name + QStringLiteral(" \\(") + QRegularExpression::escape(port.link) +
                        QStringLiteral("\\)"),
                    port.given);
                add(QRegularExpression::escape(port.link), port.given);
            }
            // The word boundaries keep COM10 from matching inside COM100.
            add(QStringLiteral("\\b") + name + QStringLiteral("\\b"), port.given);
        } else if (!port.link.isEmpty()) {
            add(QRegularExpression::escape(port.link), QDir(port.comDir).absoluteFilePath(port.text));
        }
    }
    // An empty expression would match at every position.
    if (alternatives.isEmpty()) return text;
    const QRegularExpression expression(alternatives.join(QLatin1Char('|')));
    QString shown;
    qsizetype at = 0;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += text.mid(at, match.capturedStart() - at);
        // Exactly one alternative took part, and the groups before it report a start of -1. If the
        // second one matched, group 1 is skipped and replacements[1] is used.
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            if (match.capturedStart(group) >= 0) {
                shown += replacements[group - 1];
                break;
            }
        at = match.capturedEnd();
    }
    return shown + text.mid(at);
}

std::optional<PortPlan> PortPlan::Make(const QStringList& given, QString* error) {
    PortPlan plan;
    // Read before the variable is overwritten at the end; this is the only source for the user's
    // own links afterwards.
    const QString userComDir = qEnvironmentVariable(kComDirVar);
    std::set<int> taken;
    bool anyPath = false;
    for (const QString& text : given) {
        if (IsDevicePath(text)) {
            anyPath = true;
        } else if (const auto number = ScanPortNumber(text)) {
            // The numbers are all reserved before any path gets one, so order does not matter:
            // with a path followed by COM100, a path that needs a free number gets 101, not 100.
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
            port.comDir = userComDir;
            port.device = ComPortDevice(number);
            if (!port.device.isEmpty() && IsDevicePath(port.device))
                port.device = QFileInfo(port.device).absoluteFilePath();
        } else {
            const QString path = QFileInfo(text).absoluteFilePath();
            // Catches relative and absolute spellings of one path; links are followed only in the
            // device check further down.
            if (!paths.insert(path).second) {
                *error = QStringLiteral("--port: %1 is given twice").arg(text);
                return std::nullopt;
            }
            std::optional<int> number = ComNumberForDevice(path);
            // A path keeps the COM number known for its device unless that is taken; then it gets
            // the lowest free one from 100 up.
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
        // Ports without a known device are left out, or two of them would both compare as "" and
        // be refused as the same.
        if (port.device.isEmpty()) continue;
        const QString real = RealDevicePath(port.device);
        const auto [first, fresh] = givenByDevice.emplace(real, port.given);
        if (!fresh) {
            *error = QStringLiteral("--port: %1 and %2 are the same device (%3)")
                         .arg(first->second, port.given, real);
            return std::nullopt;
        }
    }
    // With COMn texts only, the environment stays as it was and no links are needed.
    if (!anyPath) return plan;

    // Shared, so copies of the plan use one directory, which is removed with its links when the
    // last copy goes.
    plan.linkDir_ = std::make_shared<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vk6cli-XXXXXX")));
    if (!plan.linkDir_->isValid()) {
        *error =
            QStringLiteral("cannot create a directory for the port links: ") + plan.linkDir_->errorString();
        return std::nullopt;
    }
    const QDir dir(plan.linkDir_->path());
    for (PlannedPort& port : plan.ports_) {
        // A COMn text leads to the user's link, present or not: the number's own device stands in for a
        // missing link here as it does there.
        const QString target = IsDevicePath(port.given) ? port.device
                               : userComDir.isEmpty()   ? QString()
                                                        : QDir(userComDir).absoluteFilePath(port.text);
        // A COMn text without a user directory gets no link.
        if (target.isEmpty()) continue;
        port.link = dir.filePath(port.text);
        if (!QFile::link(target, port.link)) {
            *error = QStringLiteral("cannot link %1 to %2").arg(port.link, target);
            return std::nullopt;
        }
    }
    // Set last, when all the links exist: a failure above returns with the environment unchanged.
    qputenv(kComDirVar, QFile::encodeName(dir.path()));
    return plan;
}
