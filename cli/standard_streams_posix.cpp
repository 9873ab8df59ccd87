/*
 * Looks for closed standard descriptors in rising order, since open() would return 0 for stdout
 * while stdin is still closed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "cli/standard_streams.h"

bool ReserveStandardStreams() {
    bool stdoutClosed = false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means closed; after another error the descriptor is left alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdoutClosed = true;
        // open() takes the lowest free number: this one.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null != fd && null >= 0) ::close(null);
    }
    return stdoutClosed;
}
