// The terminal questions of the console on POSIX systems.
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console.h"

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

void UseUtf8Console() {}
