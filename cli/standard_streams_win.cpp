#include <io.h>

#include <cstdio>

#include "cli/standard_streams.h"

bool ReserveStandardStreams() {
    // A port on Windows is a handle, never a C runtime descriptor: only the loss of stdout matters.
    return _fileno(stdout) < 0 || _get_osfhandle(_fileno(stdout)) == -1;
}
