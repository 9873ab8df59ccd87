/*
 * Joins the tool's controller to a simulator through one temporary directory, which serves for COM
 * names, simulator state and backups. The constructor starts the simulator, then builds the
 * controller; Update runs the update, and the const methods judge it from the simulator's frame
 * log and flash.
 */
#include "tests/support/sim_update_rig.h"

#include <QDir>

#include "writer/log_area.h"

SimUpdateRig::SimUpdateRig(vk6sim::SimConfig config) {
    qputenv("VK6_COM_DIR", dir.path().toLocal8Bit());
    settings.block.portNumber = kSimCom;
    settings.main.resetWaitMs = 20;  // the simulator restarts at once without wire timing
    settings.main.debugDisplay = true;
    RestartSimulator(std::move(config));
    controller = std::make_unique<TFlashWrRXCont>(&log, settings, host, std::make_unique<QtSerialPort>(),
                                                  clock, DefaultKeySettings());
    controller->Log().SetDebugDisplay(true);
    controller->Log().SetTransmitLog(false);
    controller->Log().SetReceiveLog(false);
    controller->ImageLoadEmbedded(image);
}

SimUpdateRig::~SimUpdateRig() {
    // The controller goes first, while the simulator at the other end still runs.
    controller.reset();
    if (sim) sim->stop();
    qunsetenv("VK6_COM_DIR");
}

void SimUpdateRig::RestartSimulator(vk6sim::SimConfig config) {
    // The old simulator must be gone before the next starts: both use the same state directory and
    // COM number.
    if (sim) sim->stop();
    sim.reset();
    config.stateDir = QDir(dir.path()).filePath(QStringLiteral("state")).toStdString();
    config.comDir = dir.path().toStdString();
    config.comNumber = kSimCom;
    simConfig = config;
    sim = std::make_unique<vk6sim::Simulator>(config);
    sim->start();
}

UpdateOutcome SimUpdateRig::Update() {
    return UpdateRun(
        *controller, settings, ui,
        [this](const QString& text, bool force) {
            AppendLogLine(&log, settings.main.debugDisplay, text, force);
        },
        QDir(dir.path()).filePath(QStringLiteral("backup")));
}

std::vector<std::string> SimUpdateRig::FrameNames() const {
    std::vector<std::string> names;
    for (const auto& frame : sim->frameLog()) names.push_back(frame.name);
    return names;
}

size_t SimUpdateRig::Count(const std::string& name) const {
    size_t n = 0;
    for (const auto& frame : sim->frameLog()) n += frame.name == name;
    return n;
}

bool SimUpdateRig::FlashBelowCrcEndEqualsImage() const {
    const auto flash = sim->flash();
    // Bytes from romStart up to 0xFFFFC000: a romStart of 0xFFF80000 gives 0x7C000, leaving the
    // last 16 KB uncompared. The size checks keep std::equal inside both buffers.
    const size_t covered = 0xFFFFC000u - sim->romStart();
    return flash.size() >= covered && image.size() >= covered &&
           std::equal(flash.begin(), flash.begin() + static_cast<std::ptrdiff_t>(covered), image.begin());
}
