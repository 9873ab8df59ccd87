#include "writer/boot/boot_program_probe.h"

#include "writer/boot/boot_frame.h"
#include "writer/flash_wr_rx_cont.h"

namespace {

constexpr int32_t kProbeSpeeds[] = {19200, 9600};

}  // namespace

std::optional<int32_t> BootProgramAnswerSpeed(TFlashWrRXCont& c, uint8_t portNumber) {
    for (const int32_t speed : kProbeSpeeds) {
        if (c.Stopping()) break;
        if (!c.OpenPortAt(portNumber, speed)) break;  // a port that does not open at one speed opens at none
        const bool answered = c.Boot().SendMatchingZeros(true) && c.Link().RxGetByte() == boot::kMatchByte;
        c.ClosePort();
        if (answered) return speed;
    }
    return std::nullopt;
}
