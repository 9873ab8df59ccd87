// The standard streams as the tool found them at start.
#pragma once

// Fills a closed stdin, stdout or stderr with the null device, so that no port opened later gets their
// numbers (a log line must never reach a module); returns true when stdout was closed.
bool ReserveStandardStreams();
