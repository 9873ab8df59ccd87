// The simulated R/W on a pseudo-terminal, running in its own thread.
//
// Thread-safety: every public method may be called from any thread while the simulator runs; the loop
// thread and the accessors share one mutex, and accessors return copies. start() and stop() must not race
// with each other. The loop paces bytes in real time only when SimConfig::wireTiming is on (off by default,
// so tests run at full speed); the report's wire and device times are computed either way.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/device.h"
#include "sim/pty_port.h"
#include "sim/sim_config.h"
#include "sim/turnaround.h"

namespace vk6sim {

class Simulator {
  public:
    // Resolves the program-mode code (config, else the key settings: throws KeyError), builds flash and
    // EEPROM (state directory, firmware, else the older sample image). Throws std::runtime_error.
    explicit Simulator(SimConfig config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    void start();  // opens the pty (and the COMn link), starts the loop
    void stop();   // idempotent; the state directory is already up to date
    bool running() const { return running_; }

    std::string slavePath() const;
    std::string comLinkPath() const;
    const SimConfig& config() const { return config_; }

    Mode mode() const;
    uint8_t bootStatus() const;  // what the status inquiry would report now
    uint8_t bootError() const;
    std::vector<FrameRecord> frameLog() const;
    void clearFrameLog();
    std::vector<uint8_t> flash() const;  // ROM start .. 0xFFFFFFFF
    uint32_t romStart() const;
    uint16_t flashCrc() const;
    std::optional<std::string> romVersion() const;
    EepromBlock eepromData() const;
    EepromBlock eepromFactory() const;
    Stats stats() const;
    TurnaroundSummary turnaround() const;
    std::string reportJson() const;
    // Power off and on (a restart of the module on the same flash and EEPROM).
    void powerCycle();

    // Called on the loop thread, with the lock held (it must not call the simulator), for each frame the
    // module has received, before the module answers it. Returning true takes the module off the wire right
    // there, as an unplugged USB adapter: the pty and the COM link go and nothing more is answered. A test
    // thus loses the device at an exact command instead of racing the run with a timer.
    using FrameHook = std::function<bool(const FrameRecord&)>;
    void setFrameHook(FrameHook hook);

  private:
    void Run();

    SimConfig config_;
    mutable std::mutex mutex_;
    std::unique_ptr<Device> device_;
    PtyPort pty_;
    ComLink link_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    FrameHook frameHook_;
    TurnaroundMeter turnaround_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

}  // namespace vk6sim
