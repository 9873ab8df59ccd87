// The tool's controller on the real serial stack, talking to the simulated R/W in a thread of this process.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "sim/sample_firmware.h"
#include "sim/simulator.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_update_ui.h"
#include "writer/clock.h"
#include "writer/flash_wr_rx_cont.h"
#include "writer/port/qt_serial_port.h"
#include "writer/update/update_run.h"

inline constexpr int kSimCom = 5;

struct SimUpdateRig {
    explicit SimUpdateRig(vk6sim::SimConfig config = {});
    ~SimUpdateRig();

    // A fresh simulator on the same state directory: the module's power was cycled.
    void RestartSimulator(vk6sim::SimConfig config);
    UpdateOutcome Update();
    // Names of the frames the module received, in order.
    std::vector<std::string> FrameNames() const;
    size_t Count(const std::string& name) const;
    bool FlashBelowCrcEndEqualsImage() const;

    QTemporaryDir dir;
    vk6sim::SimConfig simConfig;
    std::unique_ptr<vk6sim::Simulator> sim;
    std::vector<uint8_t> image = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionNew);
    WriterSettings settings;
    SteadyClock clock;
    RecordingHost host;
    RecordingLogArea log;
    RecordingUpdateUi ui;
    std::unique_ptr<TFlashWrRXCont> controller;
};
