// The least a host can do per exchange, for comparison with the tool: plain open/poll/read/write on the
// terminal, no event loop, no logging. It takes a module waiting in its boot program through bit-rate
// matching, the device and bit-rate selection and the programming state, then programs pages, each a
// 262-byte frame answered by one ACK, and prints its own figures on one line:
//
//   pages N wall_ms W cpu_ms C turnaround_us T
//
// T is the host's own turnaround: from the read that completed an ACK to the write of the next frame.
//
//   vk6bench_minimal_host DEVICE RATE [PAGES]
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "writer/boot/boot_frame.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kReplyMs = 1000;
constexpr uint32_t kMatchSpeed = 19200;  // the speed the boot program is matched at, as the tool does

speed_t SpeedConstant(uint32_t bitsPerSecond) {
    struct Speed {
        uint32_t bps;
        speed_t constant;
    };
    static constexpr Speed kSpeeds[] = {
        {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},   {230400, B230400},
        {460800, B460800}, {500000, B500000}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000}};
    for (const Speed& s : kSpeeds)
        if (s.bps == bitsPerSecond) return s.constant;
    throw std::runtime_error("no standard speed " + std::to_string(bitsPerSecond));
}

class Line {
  public:
    explicit Line(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    }
    ~Line() { ::close(fd_); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    void SetSpeed(uint32_t bitsPerSecond) {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) throw std::runtime_error("tcgetattr");
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetspeed(&t, SpeedConstant(bitsPerSecond));
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) throw std::runtime_error("tcsetattr");
    }

    void Send(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("write failed");
            done += static_cast<size_t>(n);
        }
    }

    // Exactly `count` bytes, or an empty result after `ms` of silence.
    std::vector<uint8_t> Receive(size_t count, int ms) {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return {};
            const ssize_t n = ::read(fd_, bytes.data() + got, count - got);
            if (n < 0) throw std::runtime_error("read failed");
            got += static_cast<size_t>(n);
        }
        return bytes;
    }

    // A command answered by one byte; anything else is fatal here.
    void Expect(const std::vector<uint8_t>& frame, const char* what) {
        Send(frame);
        const auto reply = Receive(1, kReplyMs);
        if (reply.empty() || reply[0] & 0x80) throw std::runtime_error(std::string("no ACK to ") + what);
    }

    // An inquiry: code, size, data, sum. Returns the data.
    std::vector<uint8_t> Inquire(uint8_t command, const char* what) {
        Send({command});
        const auto head = Receive(2, kReplyMs);
        if (head.empty() || head[0] & 0x80) throw std::runtime_error(std::string("no reply to ") + what);
        const auto rest = Receive(size_t{head[1]} + 1, kReplyMs);
        if (rest.empty()) throw std::runtime_error(std::string("short reply to ") + what);
        return {rest.begin(), rest.end() - 1};
    }

  private:
    int fd_;
};

double CpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void MatchBitRate(Line& line) {
    line.SetSpeed(kMatchSpeed);
    for (int attempt = 0;; ++attempt) {
        if (attempt == boot::kMatchTries) throw std::runtime_error("no answer to bit-rate matching");
        line.Send({boot::kMatchByte});
        if (!line.Receive(1, 50).empty()) break;
    }
    line.Send({boot::kMatchConfirm});
    // Zeros sent before the answer came may still be answered: skip their answers.
    for (;;) {
        const auto b = line.Receive(1, kReplyMs);
        if (b.empty()) throw std::runtime_error("no answer to the matching confirmation");
        if (b[0] == boot::kMatchConfirmed) return;
    }
}

void SelectDeviceAndRate(Line& line, uint32_t rate) {
    // The first device the chip lists: count, then per device its length, code and name.
    const auto devices = line.Inquire(boot::cmd::kSupportedDevice, "the device inquiry");
    if (devices.size() < 6) throw std::runtime_error("device inquiry too short");
    line.Expect(BootFrame(boot::cmd::kDeviceSelection, {devices.begin() + 2, devices.begin() + 6}),
                "the device selection");
    // The first ratio of each clock the chip lists.
    const auto ratios = line.Inquire(boot::cmd::kMultiplicationRatio, "the ratio inquiry");
    if (ratios.size() < 4 || ratios[1] == 0) throw std::runtime_error("ratio inquiry too short");
    const uint8_t ratio1 = ratios[2];
    const uint8_t ratio2 = ratios[2 + ratios[1] + 1];
    // The simulator's default chip, the RX231, runs its boot program from its own clock: frequency 0, as the
    // tool sends it there.
    line.Expect(NewBitRateFrame(static_cast<uint16_t>(rate / 100), 0, ratio1, ratio2), "the new bit rate");
    line.SetSpeed(rate);
    line.Expect({boot::kAck}, "the new bit rate's confirmation");
    line.Expect({boot::cmd::kProgramEraseTransition}, "the program/erase transition");
}

uint32_t UserAreaStart(Line& line) {
    const auto area = line.Inquire(boot::cmd::kUserAreaInfo, "the user area inquiry");
    if (area.size() < 5) throw std::runtime_error("user area inquiry too short");
    return uint32_t{area[1]} << 24 | uint32_t{area[2]} << 16 | uint32_t{area[3]} << 8 | area[4];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vk6bench_minimal_host DEVICE RATE [PAGES]\n");
        return 2;
    }
    const uint32_t rate = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const size_t pages = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200;
    try {
        Line line(argv[1]);
        MatchBitRate(line);
        SelectDeviceAndRate(line, rate);
        const uint32_t base = UserAreaStart(line);  // pages from there up
        line.Expect({boot::cmd::kUserAreaProgramming}, "the user area programming selection");
        std::vector<uint8_t> data(boot::kPageSize);
        SteadyClock::duration turnaround{};
        const double cpuBefore = CpuMs();
        const auto start = SteadyClock::now();
        std::optional<SteadyClock::time_point> ackAt;
        for (size_t p = 0; p <= pages; ++p) {
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(p * 31 + i);
            const auto frame = p < pages
                                   ? Program256Frame(base + static_cast<uint32_t>(p * boot::kPageSize), data)
                                   : Program256Frame(boot::kEndAddress, {});
            if (ackAt) turnaround += SteadyClock::now() - *ackAt;
            line.Send(frame);
            const auto ack = line.Receive(1, kReplyMs);
            ackAt = SteadyClock::now();
            if (ack.empty() || ack[0] != boot::kAck) throw std::runtime_error("page " + std::to_string(p));
        }
        const double wallMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        std::printf(
            "pages %zu wall_ms %.1f cpu_ms %.1f turnaround_us %.1f\n", pages, wallMs, CpuMs() - cpuBefore,
            std::chrono::duration<double, std::micro>(turnaround).count() / static_cast<double>(pages));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vk6bench_minimal_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
