// A controller wired to a scripted port, a manual clock and recorders.
#pragma once

#include <memory>

#include "tests/support/fake_serial_port.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_host.h"
#include "writer/flash_wr_rx_cont.h"

struct ScriptedController {
    explicit ScriptedController(WriterSettings initial = {}, uint32_t startTick = 0)
        : settings(initial), clock(startTick) {
        auto fake = std::make_unique<FakeSerialPort>(clock);
        port = fake.get();
        controller = std::make_unique<TFlashWrRXCont>(&log, settings, host, std::move(fake), clock,
                                                      DefaultKeySettings());
        host.onProcessEvents = [this] { port->DeliverDue(); };
    }
    // The bytes written since the last call.
    std::vector<uint8_t> TakeWritten() { return std::exchange(port->written, {}); }
    // Debug display and both dumps on, as a technician would set them to watch the wire.
    void ShowEverything() {
        controller->Log().SetDebugDisplay(true);
        controller->Log().SetTransmitLog(true);
        controller->Log().SetReceiveLog(true);
    }

    WriterSettings settings;  // the main window's record
    ManualClock clock;
    RecordingHost host;
    RecordingLogArea log;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<TFlashWrRXCont> controller;
};
