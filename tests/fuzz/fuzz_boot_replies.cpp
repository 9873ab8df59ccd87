// The boot program's reply readers and the diagnostic menu's decoders, fed through the serial-port seam,
// and the decoders once more on the raw input.
#include "tests/fuzz/fuzz_input.h"
#include "writer/boot/boot_decoders.h"
#include "writer/boot/boot_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureQtApplication();
    fuzz::Input in(data, size);
    const uint8_t command = in.Byte();
    const uint8_t a = in.Byte();
    if (command >= 0xF0) {
        // Pure decoders on a whole reply, however short or inconsistent.
        const QByteArray rest = in.Rest();
        const std::span<const uint8_t> reply(reinterpret_cast<const uint8_t*>(rest.constData()),
                                             static_cast<size_t>(rest.size()));
        using Decoder = QStringList (*)(std::span<const uint8_t>);
        static constexpr Decoder kDecoders[] = {DecodeSupportedDevices,
                                                DecodeMultiplicationRatios,
                                                DecodeOperatingFrequencies,
                                                DecodeAreas,
                                                DecodeProgrammingSize,
                                                DecodeDataAreaAvailability,
                                                DecodeDataAreaInfo,
                                                DecodeBootProgramStatus,
                                                DecodeSum,
                                                DecodeClockMode};
        kDecoders[a % std::size(kDecoders)](reply);
        DecodeLockBitStatus(a);
        return 0;
    }
    fuzz::WireRig rig(in);
    TFlashWrRXCont& tool = *rig.controller;
    tool.CopyBlock(rig.settings.block);
    if (tool.OpenPort(1) != 1) return 0;
    // The first reply arrives without a command before it: the readers below only listen.
    const uint32_t ms = 50u + (a & 0x0F) * 100u;
    switch (command % 6) {
        case 0:
            rig.Answer();
            (void)tool.Boot().WaitAck(a, ms);
            break;
        case 1: {
            rig.Answer();
            std::array<uint8_t, 258> buffer{};
            size_t total = 0;
            const size_t room = (a & 0x80) ? 5 : buffer.size();  // also a caller's buffer too small
            if (tool.Boot().ReadInquiryReply(a, ms, &total, std::span<uint8_t>(buffer.data(), room)) &&
                total > room)
                __builtin_trap();
            break;
        }
        case 2: {
            rig.Answer();
            size_t total = 0;
            if (tool.Boot().ReadLongReply(a, ms, &total) && total > tool.Boot().ReplyBuffer().size())
                __builtin_trap();
            break;
        }
        case 3: {
            rig.Answer();
            uint8_t status = 0;
            (void)tool.Boot().WaitLockBitReply(ms, &status);
            break;
        }
        default: {
            // A menu item: its command goes out, the input answers it and the decoder reads the reply.
            const auto& entries = BootMenuEntries();
            const BootMenuItem item = entries[a % entries.size()].item;
            RunBootMenuItem(tool, item, [&](const QString& text, bool force) {
                AppendLogLine(&rig.log, tool.Log().DebugDisplay(), text, force);
            });
            break;
        }
    }
    tool.ClosePort();
    return 0;
}
