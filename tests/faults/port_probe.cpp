// Helper process of the port tests.
//   port_probe hold DEVICE   opens DEVICE with QSerialPort, prints "held" and keeps it until stdin closes:
//                            the port in use by another program.
//   port_probe lock DEVICE   takes this tool's own lock on DEVICE, prints "held" and keeps it until stdin
//                            closes: the port in use by another run of this tool (a second window).
//   port_probe update N      runs a whole update on COM N (through $VK6_COM_DIR) with the embedded sample
//                            image, then prints every message box text, the log's last line (base64) and
//                            "outcome ok|NG stage S".
#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <cstdio>

#include "sim/sample_firmware.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_update_ui.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/device_lock.h"
#include "writer/port/qt_serial_port.h"
#include "writer/update/update_run.h"

namespace {

int Hold(const QString& device) {
    QSerialPort port(device);
    if (!port.open(QIODevice::ReadWrite)) {
        std::printf("cannot hold: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

int Lock(const QString& device) {
    LockRefusal refusal;
    const std::optional<DeviceLock> lock = DeviceLock::Acquire(device, DeviceNodeLock::Take, &refusal);
    if (!lock || !lock->Held()) {
        std::printf("cannot lock\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

int Update(int comNumber) {
    WriterSettings settings;
    settings.block.portNumber = comNumber;
    settings.main.resetWaitMs = 20;
    SteadyClock clock;
    RecordingHost host;
    RecordingLogArea log;
    RecordingUpdateUi ui;
    TFlashWrRXCont controller(&log, settings, host, std::make_unique<QtSerialPort>(), clock,
                              DefaultKeySettings());
    controller.ImageLoadEmbedded(vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew));
    QTemporaryDir backup;
    const UpdateOutcome outcome = UpdateRun(
        controller, settings, ui,
        [&](const QString& text, bool force) {
            AppendLogLine(&log, settings.main.debugDisplay, text, force);
        },
        backup.path());
    for (const auto& [text, kind] : host.messages)
        std::printf("message %s\n", text.toUtf8().toBase64().constData());
    for (const QString& line : log.lines) std::printf("log %s\n", line.toUtf8().toBase64().constData());
    std::printf("outcome %s stage %d\n", outcome.ok ? "ok" : "NG", static_cast<int>(outcome.stage));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("hold")) return Hold(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("lock")) return Lock(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("update")) return Update(args[2].toInt());
    std::fprintf(stderr, "usage: port_probe hold DEVICE | lock DEVICE | update N\n");
    return 2;
}
