#include "sim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sim/report.h"
#include "sim/sample_firmware.h"
#include "sim/wire_timing.h"

namespace vk6sim {

namespace {

std::vector<uint8_t> DefaultFlash() {
    return MakeSampleFirmware(kSampleVersionOld);
}

std::string ResolveProgramModeCode(const SimConfig& config) {
    if (config.programModeCode) {
        if (!IsProgramModeCode(*config.programModeCode))
            throw KeyError("program-mode code: must be exactly 9 decimal digits");
        return *config.programModeCode;
    }
    return LoadKeySettings(ProcessEnvironment()).programModeCode;
}

}  // namespace

Simulator::Simulator(SimConfig config) : config_(std::move(config)) {
    if (config_.romSize < 32 * 1024 || config_.romSize > 2 * 1024 * 1024)
        throw std::runtime_error("ROM size must be 32K to 2M");
    std::string code = ResolveProgramModeCode(config_);
    auto flash = std::make_unique<FlashModel>(config_.cpu, config_.romSize,
                                              config_.firmware ? *config_.firmware : DefaultFlash());
    auto eeprom = std::make_unique<EepromModel>(kSampleVersionOld, config_.serial);
    if (!config_.stateDir.empty()) {
        std::filesystem::create_directories(config_.stateDir);
        flash->AttachFile(config_.stateDir + "/flash.bin");
        eeprom->AttachFile(config_.stateDir + "/eeprom.bin");
    }
    device_ =
        std::make_unique<Device>(config_, std::move(code), std::move(flash), std::move(eeprom), Clock::now());
}

Simulator::~Simulator() {
    stop();
}

void Simulator::start() {
    if (running_) return;
    pty_.Open(config_.readerSpeed);
    if (config_.comNumber > 0) link_.Create(config_.comDir, config_.comNumber, pty_.slavePath());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void Simulator::stop() {
    if (!running_) return;
    stopping_ = true;
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
    if (thread_.joinable()) thread_.join();
    ::close(wakeRead_);
    ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    link_.Remove();
    pty_.Close();
    running_ = false;
}

std::string Simulator::slavePath() const {
    return pty_.slavePath();
}
std::string Simulator::comLinkPath() const {
    return link_.path();
}

Mode Simulator::mode() const {
    std::lock_guard lock(mutex_);
    return device_->mode();
}
uint8_t Simulator::bootStatus() const {
    std::lock_guard lock(mutex_);
    return device_->boot().status();
}
uint8_t Simulator::bootError() const {
    std::lock_guard lock(mutex_);
    return device_->boot().error();
}
std::vector<FrameRecord> Simulator::frameLog() const {
    std::lock_guard lock(mutex_);
    return device_->frames();
}
void Simulator::clearFrameLog() {
    std::lock_guard lock(mutex_);
    device_->ClearFrames();
}
std::vector<uint8_t> Simulator::flash() const {
    std::lock_guard lock(mutex_);
    return device_->flash().bytes();
}
uint32_t Simulator::romStart() const {
    std::lock_guard lock(mutex_);
    return device_->flash().romStart();
}
uint16_t Simulator::flashCrc() const {
    std::lock_guard lock(mutex_);
    return device_->flash().Crc();
}
std::optional<std::string> Simulator::romVersion() const {
    std::lock_guard lock(mutex_);
    return device_->flash().Version();
}
EepromBlock Simulator::eepromData() const {
    std::lock_guard lock(mutex_);
    return device_->eeprom().data();
}
EepromBlock Simulator::eepromFactory() const {
    std::lock_guard lock(mutex_);
    return device_->eeprom().factory();
}
Stats Simulator::stats() const {
    std::lock_guard lock(mutex_);
    return device_->stats();
}
TurnaroundSummary Simulator::turnaround() const {
    std::lock_guard lock(mutex_);
    return turnaround_.Summary();
}
std::string Simulator::reportJson() const {
    std::lock_guard lock(mutex_);
    return ReportJson(*device_, turnaround_.Summary());
}
void Simulator::powerCycle() {
    std::lock_guard lock(mutex_);
    device_->PowerCycle(Clock::now());
}

void Simulator::setFrameHook(FrameHook hook) {
    std::lock_guard lock(mutex_);
    frameHook_ = std::move(hook);
}

void Simulator::Run() {
    struct RxByte {
        uint8_t value;
        LineSettings line;
        TimePoint due;
    };
    std::deque<RxByte> rx;
    std::deque<TxByte> tx;
    std::vector<uint8_t> unwritten;
    TimePoint rxClock{}, txClock{};
    // When a read last found nothing waiting: every byte the tool wrote before then has been taken. Only a
    // quiet line seen by such a read may end a frame; a pause of this process (a busy machine) may not.
    TimePoint quietAt = Clock::now();
    const bool paced = config_.wireTiming;
    // A USB serial adapter's receive side: bytes go to the tool in 62-byte packets, or when its latency
    // timer runs out after the first byte of a packet.
    constexpr size_t kAdapterPacket = 62;
    const auto adapterLatency = std::chrono::milliseconds(config_.adapterLatencyMs);
    std::optional<TimePoint> packetSince;  // when the first byte still held arrived
    const auto releasable = [&](TimePoint at) -> size_t {
        if (adapterLatency.count() == 0 || (packetSince && at >= *packetSince + adapterLatency))
            return unwritten.size();
        return unwritten.size() / kAdapterPacket * kAdapterPacket;
    };
    uint8_t buf[4096];
    size_t framesSeen = 0;  // frames already shown to the hook
#ifdef __linux__
    // The kernel may let a timed wait run up to 50 us late by default; a paced byte run or a device time
    // that ends late would be charged to the tool. Ask for wake-ups on time.
    if (paced) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif

    while (!stopping_) {
        TimePoint now = Clock::now();
        TimePoint wake = now + std::chrono::milliseconds(50);
        {
            std::lock_guard lock(mutex_);
            if (rx.empty()) {
                if (auto d = device_->NextDeadline()) wake = std::min(wake, *d);
            } else {
                wake = std::min(wake, std::max(rx.front().due, device_->freeAt()));
            }
        }
        if (!tx.empty()) {
            TimePoint next = std::max(tx.front().notBefore, txClock);
            if (paced) next += ByteTime(tx.front().speed, false);
            wake = std::min(wake, next);
        }
        if (packetSince && adapterLatency.count() > 0) wake = std::min(wake, *packetSince + adapterLatency);
        // Nanosecond timeout: a whole-millisecond poll would add up to 1 ms to every paced byte run and
        // every device time, which is more than the tool's own turnaround.
        const auto waitNs = std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count(), 0, 50'000'000);
        const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000),
                               static_cast<long>(waitNs % 1'000'000'000)};
        pollfd fds[2] = {
            {pty_.masterFd(), static_cast<short>(POLLIN | (releasable(now) == 0 ? 0 : POLLOUT)), 0},
            {wakeRead_, POLLIN, 0}};
        ::ppoll(fds, 2, &timeout, nullptr);
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        // Drain the master whether or not poll saw bytes (the master is non-blocking).
        std::optional<TimePoint> hostSentAt;  // when the first of the host's bytes was taken
        for (;;) {
            const TimePoint before = Clock::now();
            const ssize_t n = ::read(pty_.masterFd(), buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno == EAGAIN) quietAt = before;
                break;
            }
            if (!hostSentAt) hostSentAt = before;
            // The settings in force now are the ones these bytes were sent with: the tool changes them only
            // between exchanges.
            const PtyLine pl = pty_.ReadLine();
            const LineSettings line{pl.speed, pl.parity};
            const TimePoint t = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                TimePoint due = t;
                if (paced) {
                    rxClock = std::max(rxClock, t) + ByteTime(line.speed, line.parity);
                    due = rxClock;
                }
                rx.push_back({buf[i], line, due});
            }
        }

        now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            if (hostSentAt) turnaround_.HostSent(*hostSentAt);
            bool unplugged = false;
            while (!unplugged && !rx.empty() && rx.front().due <= now &&
                   (!paced || device_->freeAt() <= now)) {
                const LineDelivery carried = device_->faultState().Carry(
                    rx.front().value, rx.front().line.speed, LineDirection::ToDevice);
                for (const uint8_t b : carried) device_->Receive(b, rx.front().line, now);
                rx.pop_front();
                const auto& frames = device_->frames();
                if (frames.size() < framesSeen) framesSeen = 0;  // the frame log was cleared
                for (; framesSeen < frames.size(); ++framesSeen)
                    if (frameHook_ && frameHook_(frames[framesSeen])) unplugged = true;
            }
            if (unplugged) {
                // Gone before the answer left: the tool's port sees the device vanish. stop() still joins.
                link_.Remove();
                pty_.Close();
                return;
            }
            // Bytes still queued belong to what the tool wrote: nothing is incomplete while they wait.
            if (rx.empty())
                device_->Tick(std::min(now, quietAt));
            else
                device_->AdvanceTo(now);
            auto out = device_->TakeOutput();
            if (!out.empty()) turnaround_.ReplyPending();
            tx.insert(tx.end(), out.begin(), out.end());

            if (!tx.empty()) {
                const PtyLine pl = pty_.ReadLine();
                const LineSettings line{pl.speed, pl.parity};
                while (!tx.empty()) {
                    TimePoint done = std::max(tx.front().notBefore, txClock);
                    if (paced) done += ByteTime(tx.front().speed, line.parity);
                    if (done > now) break;
                    txClock = done;
                    const TxByte byte = tx.front();
                    tx.pop_front();
                    // Sent at another speed than the line's, the byte arrives as garbage: model it as lost.
                    if (!SpeedsMatch(line.speed, byte.speed)) continue;
                    const LineDelivery carried =
                        device_->faultState().Carry(byte.value, line.speed, LineDirection::ToHost);
                    if (unwritten.empty() && carried.count > 0) packetSince = done;
                    unwritten.insert(unwritten.end(), carried.begin(), carried.end());
                    device_->Sent(byte.value, line);
                }
            }
        }
        if (const size_t ready = releasable(Clock::now()); ready > 0) {
            const ssize_t n = ::write(pty_.masterFd(), unwritten.data(), ready);
            // Taken after the write returns: from here on the tool can read the bytes. With wire timing each
            // byte is written once its time on the wire is over, so the last write is the reply's last byte.
            const TimePoint writtenAt = Clock::now();
            if (n > 0) unwritten.erase(unwritten.begin(), unwritten.begin() + n);
            if (n > 0 && unwritten.empty() && tx.empty()) {
                std::lock_guard lock(mutex_);
                turnaround_.ReplyEnded(writtenAt);
            }
            // What is left starts the adapter's next packet.
            packetSince = unwritten.empty() ? std::nullopt : std::optional<TimePoint>(Clock::now());
        }
    }
}

}  // namespace vk6sim
