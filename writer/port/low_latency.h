// USB serial adapters hold received bytes up to their latency timer (often 16 ms) before passing them on,
// which adds that much to every reply. The serial driver's low-latency flag turns the timer down.
#pragma once

#include <QString>
#include <QtGlobal>

// Asks the driver of the open port `handle` for low latency. Empty when it is set (or was already) or the
// driver has no serial settings at all (a pseudo-terminal); else why the driver refused, or another system.
QString RequestLowLatency(qintptr handle);
