#include "app/timer_resolution.h"

#ifdef _WIN32
#include <mmsystem.h>
#include <windows.h>

void RaiseTimerResolution() {
    // Ask for 1 ms; when the system cannot give that period, try the next larger one, up to 1000 ms.
    // The period is never released: the process keeps it until it ends.
    for (UINT period = 1; period <= 1000; ++period) {
        if (timeBeginPeriod(period) != TIMERR_NOCANDO) return;
    }
}

#else

void RaiseTimerResolution() {}

#endif
