/*
 * Opens the port at 19200 baud and then at 9600, sends the match byte up to kMatchTries times at
 * each, and gives back the first speed at which the same byte is received, or nullopt.
 */
#include "boot_program_probe.h"

#include "boot_frame.h"
#include "flash_wr_rx_cont.h"
#include "timeouts.h"

namespace {

constexpr int32_t kProbeSpeeds[] = {19200, 9600};

}  // namespace

std::optional<int32_t> BootProgramAnswerSpeed(TFlashWrRXCont& c, uint8_t portNumber) {
    for (const int32_t speed : kProbeSpeeds) {
        if (c.Stopping()) break;
        if (!c.OpenPortAt(portNumber, speed)) break;  // a port that does not open at one speed opens at none
        c.ClockSource().SleepMs(timeouts::kMatchFirstPauseMs);
        const uint8_t zero = boot::kMatchByte;
        for (int attempt = 0; attempt < boot::kMatchTries && c.RxAvailable() == 0 && !c.Stopping();
             ++attempt) {
            c.SendBytes({&zero, 1}, false);
            c.ClockSource().SleepMs(timeouts::kMatchBytePauseMs);
            c.HostUi().ProcessEvents();
        }
        const bool answered = c.RxAvailable() >= 1 && c.RxGetByte() == boot::kMatchByte;
        // Closed whether or not an answer came: the next speed opens the port afresh.
        c.ClosePort();
        if (answered) return speed;
    }
    return std::nullopt;
}
