// USB serial adapters hold received bytes up to their latency timer (often 16 ms) before passing them on,
// which adds that much to every reply. The serial driver's low-latency flag turns the timer down.
#pragma once

#include <QString>
#include <QtGlobal>

// Asks the driver of the open port `handle` for low latency. Empty when it is set (or was already); else why
// not (a pseudo-terminal or a driver without the flag, or another system).
QString RequestLowLatency(qintptr handle);
