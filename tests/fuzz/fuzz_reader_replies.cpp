// The reader protocol's reply readers, fed through the serial-port seam: every block the tool writes is
// answered with the next piece of the input, early, late or in pieces.
#include "tests/fuzz/fuzz_input.h"

// Turns one fuzz input into a single reader command and checks the results whatever the replies
// contain. The first four bytes choose the command and its arguments; the same Input then goes to
// the WireRig behind the controller. A result that breaks its size or termination rule traps,
// which the fuzzer sees as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureQtApplication();
    fuzz::Input in(data, size);
    const uint8_t command = in.Byte();
    const uint8_t a = in.Byte();
    const uint8_t b = in.Byte();
    const uint8_t c = in.Byte();
    fuzz::WireRig rig(in);
    TFlashWrRXCont& tool = *rig.controller;
    if (tool.OpenPort(1) != 1) return 0;
    switch (command % 12) {
        case 0: {
            std::vector<uint8_t> out;
            // Success must bring exactly two bytes per unit of c: c = 5 means 10 bytes, c = 0 an
            // empty vector.
            if (tool.Reader().EepromRead(a, b, c, &out) && out.size() != 2u * c) __builtin_trap();
            break;
        }
        case 1: {
            std::vector<uint8_t> out;
            size_t length = 3 + c;
            const std::vector<uint8_t> payload(a % 8, b);
            // The call gets length by address and && runs it first, so the comparison uses
            // whatever length holds afterwards.
            if (tool.Reader().PassThroughCmd(b & 1 ? 'O' : 'N', payload, &length, &out) &&
                out.size() != length)
                __builtin_trap();
            break;
        }
        case 2:
            tool.GetRomVersion(a & 1);
            break;
        case 3:
            (void)tool.Reader().GetModelName(a & 1, b & 1);
            break;
        case 4:
            tool.CheckModule(a & 1);
            break;
        case 5:
            (void)tool.Reader().DousaModeSet(a & 1, a, b, c, static_cast<uint16_t>(a << 8 | b));
            break;
        case 6:
            tool.SetProgramMode();
            break;
        case 7:
            (void)tool.Reader().ProbeReader();
            break;
        case 8:
            (void)tool.Reader().TXON_OFF_CMD(a);
            break;
        case 9:
            (void)tool.Reader().EepromInit(a & 1, b & 1);
            break;
        case 10: {
            // The remainder allows 0 to 125 words, so an empty write occurs too. With a = 0x12 and
            // b = 0x34, every word is 0x1234.
            const std::vector<uint16_t> words(c % 126, static_cast<uint16_t>(a << 8 | b));
            (void)tool.Reader().EepromWrite(a, b, words);
            break;
        }
        case 11:
            (void)tool.Reader().ReaderAck(a);
            break;
    }
    // The texts taken from a reply stay terminated, whatever arrived.
    if (tool.RomVersionText().back() != '\0' || tool.ModelNameText().back() != '\0') __builtin_trap();
    tool.ClosePort();
    return 0;
}
