// A port on Windows is a handle, never a C runtime descriptor, so no port can take a closed stream's
// number; the streams are still filled with the null device, so that what the tool writes to a closed
// stream goes nowhere quietly instead of failing (the console notes a closed stdout once), as on POSIX.
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "cli/standard_streams.h"

namespace {

// Whether the stream has no handle behind it: the process was started without it, or it was closed.
bool Closed(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return true;
    const intptr_t handle = _get_osfhandle(fd);
    // -1: not open; -2: a standard stream the process was given nothing for.
    return handle == -1 || handle == -2 || handle == 0;
}

void FillWithNull(std::FILE* stream, const char* mode, DWORD standard) {
    if (std::freopen("NUL", mode, stream) == nullptr) return;
    // The system's own idea of the stream follows, for whatever writes to it by handle.
    SetStdHandle(standard, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

bool ReserveStandardStreams() {
    const bool stdoutClosed = Closed(stdout);
    if (Closed(stdin)) FillWithNull(stdin, "r", STD_INPUT_HANDLE);
    if (stdoutClosed) FillWithNull(stdout, "w", STD_OUTPUT_HANDLE);
    if (Closed(stderr)) FillWithNull(stderr, "w", STD_ERROR_HANDLE);
    return stdoutClosed;
}
