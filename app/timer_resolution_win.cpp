#include <windows.h>
// mmsystem.h needs windows.h first.
#include <mmsystem.h>

#include "app/timer_resolution.h"

void RaiseTimerResolution() {
    // Ask for 1 ms; when the system cannot give that period, try the next larger one, up to 1000 ms.
    // The period is never released: the process keeps it until it ends.
    for (UINT period = 1; period <= 1000; ++period) {
        if (timeBeginPeriod(period) != TIMERR_NOCANDO) return;
    }
}
