// The terminal questions of the console on Windows.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "cli/console.h"

namespace {

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// The console's code page before the run; 0 while it was not changed.
UINT g_previousCodePage = 0;

void GiveCodePageBack() {
    if (g_previousCodePage != 0) SetConsoleOutputCP(g_previousCodePage);
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
    // _isatty holds for every character device, the null device included: only a console counts.
    if (!_isatty(_fileno(stream))) return false;
    HANDLE handle = HandleOf(stream);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) return false;
    // The bar is drawn with escape sequences, which consoles since Windows 10 follow once asked to; an
    // older console is no terminal for the bar.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) return 80;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

void UseUtf8Console() {
    // The console belongs to the shell that started the tool too: its code page is given back at exit.
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return;  // no console, or already UTF-8
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    g_previousCodePage = current;
    std::atexit(GiveCodePageBack);
}
