/*
 * Plays the device side of a serial line through the master end of a pseudo-terminal, while the
 * tool opens the slave by its COM name. Construction unlocks and links the slave, then points
 * VK6_COM_DIR at the link's directory; destruction puts the variable back. A failed open or unlock
 * leaves the master at -1, which ok() reports.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair(int comNumber) {
    // qgetenv reads unset and empty alike, so this flag decides whether the destructor restores or
    // removes the variable.
    hadComDir_ = qEnvironmentVariableIsSet("VK6_COM_DIR");
    previousComDir_ = qgetenv("VK6_COM_DIR");
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        CloseMaster();
        return;
    }
    slavePath_ = QString::fromLocal8Bit(ptsname(master_));
    // Raw master: bytes pass unchanged in both directions.
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    QFile::link(slavePath_, QDir(dir_.path()).filePath(QStringLiteral("COM%1").arg(comNumber)));
    qputenv("VK6_COM_DIR", dir_.path().toLocal8Bit());
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (hadComDir_)
        qputenv("VK6_COM_DIR", previousComDir_);
    else
        qunsetenv("VK6_COM_DIR");
}

void PtyPair::Write(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && master_ >= 0) {
        const ssize_t n = ::write(master_, data, static_cast<size_t>(left));
        if (n <= 0) break;
        data += n;
        left -= n;
    }
}

QByteArray PtyPair::Read(size_t minBytes, int timeoutMs) {
    QByteArray result;
    while (static_cast<size_t>(result.size()) < minBytes) {
        pollfd pfd{master_, POLLIN, 0};
        // The timeout restarts for each chunk, so a slow writer can stretch the whole read;
        // silence returns what came so far.
        if (::poll(&pfd, 1, timeoutMs) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        result.append(buffer, n);
    }
    return result;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // With -1 a second close, such as the destructor's, does nothing.
    master_ = -1;
}
