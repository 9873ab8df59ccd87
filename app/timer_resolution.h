// The 10 ms sleeps of every serial wait need a fine system timer. Linux sleeps are already fine-grained;
// only Windows has to be asked for it.
#pragma once

// Raises the system timer resolution for the life of the process (Windows); does nothing elsewhere.
void RaiseTimerResolution();
