// POSIX timers already wake within a fraction of a millisecond; there is nothing to raise.
#include "app/timer_resolution.h"

void RaiseTimerResolution() {}
