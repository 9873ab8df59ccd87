#include <windows.h>
// mmsystem.h needs windows.h first.
#include <mmsystem.h>

#include "app/timer_resolution.h"

void RaiseTimerResolution() {
    // The finest period the system offers, 1 ms where it can (nearly everywhere). The period is never
    // released: the process keeps it until it ends, and the system drops it then.
    TIMECAPS caps{};
    const UINT finest = timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR ? caps.wPeriodMin : 1;
    timeBeginPeriod(finest > 1 ? finest : 1);
}
