// The simulated R/W's own frame parsers (reader firmware and boot program) through vk6sim::Device: bytes
// at chosen line speeds, pauses long enough to drop a partial frame, power cycles.
#include <array>
#include <chrono>

#include "sim/device.h"
#include "sim/sample_firmware.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr uint8_t kEscape = 0xFD;
constexpr std::array<uint32_t, 7> kSpeeds = {19200, 9600, 38400, 57600, 115200, 500000, 1000000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> firmware = vk6sim::MakeSampleFirmware(vk6sim::kSampleVersionOld);
    fuzz::Input in(data, size);
    const uint8_t setup = in.Byte();
    vk6sim::SimConfig config;
    config.cpu =
        std::array{vk6sim::CpuKind::Rx231, vk6sim::CpuKind::Rx630, vk6sim::CpuKind::Rx63T}[(setup >> 1) % 3];
    if (setup & 0x08) config.romSize = 512 * 1024;  // the RX630's erase blocks down to block 29
    if (setup & 0x10)
        config.idCode =
            vk6sim::IdCode{'V', 'K', '6', 'F', 'U', 'Z', 'Z', 'I', 'D', 'C', 'O', 'D', 'E', '0', '0', '1'};
    if (setup & 0x20) config.faults.replySplit = 3;
    if (setup & 0x40) config.bitRateMatchZeros = 3;
    // Without firmware the module powers up in its boot program.
    auto flash = std::make_unique<vk6sim::FlashModel>(config.cpu, config.romSize,
                                                      (setup & 1) ? std::vector<uint8_t>{} : firmware);
    auto eeprom = std::make_unique<vk6sim::EepromModel>(vk6sim::kSampleVersionOld);
    vk6sim::TimePoint now{};
    vk6sim::Device device(config, "123456789", std::move(flash), std::move(eeprom), now);
    vk6sim::LineSettings line{kSpeeds[0], false};
    // Escape byte: FD FD is a literal FD; FD x is a control: x%4 == 0 pause (x/4 * 20 ms), 1 line speed,
    // 2 power cycle, 3 take the output.
    while (in.Remaining()) {
        uint8_t byte = in.Byte();
        if (byte == kEscape) {
            const uint8_t control = in.Byte();
            if (control != kEscape) {
                switch (control & 3) {
                    case 0:
                        now += std::chrono::milliseconds(20 * (control >> 2));
                        device.Tick(now);
                        break;
                    case 1:
                        line.speed = device.uartSpeed() && (control >> 2) == 0 ? device.uartSpeed()
                                                                               : kSpeeds[(control >> 2) % 7];
                        break;
                    case 2:
                        device.PowerCycle(now);
                        break;
                    case 3:
                        for (const auto& tx : device.TakeOutput()) device.Sent(tx.value, line);
                        break;
                }
                continue;
            }
        }
        now = std::max(now, device.freeAt()) + std::chrono::microseconds(500);
        device.Receive(byte, line, now);
    }
    now += std::chrono::seconds(2);
    device.Tick(now);
    for (const auto& tx : device.TakeOutput()) device.Sent(tx.value, line);
    // Whatever arrived, the resident boot program's top 16 KB was never written.
    const auto& bytes = device.flash().bytes();
    if ((setup & 1) == 0 && !std::equal(bytes.end() - 16384, bytes.end(), firmware.end() - 16384))
        __builtin_trap();
    return 0;
}
