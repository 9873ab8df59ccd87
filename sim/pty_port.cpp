/*
 * Sets up a raw pseudo-terminal pair and a COMn symbolic link to whatever target path the caller
 * gives. Both classes release what they hold before creating anew and again on destruction, so
 * Open and Create can be repeated.
 */
#include "sim/pty_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vk6sim {

namespace {

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyPort::~PtyPort() {
    Close();
}

// If a step throws, the descriptors opened so far stay in the members, and the next Close or the
// destructor releases them.
void PtyPort::Open(uint32_t initialSpeed) {
    Close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw SystemError("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw SystemError("grantpt/unlockpt");
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw SystemError("ptsname_r");
    slavePath_ = name;
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeep_ < 0) throw SystemError("open " + slavePath_);
    // Raw from the start: a cooked slave would echo the module's own replies back to it.
    if (!MakeRaw(slaveKeep_, initialSpeed)) throw SystemError("termios2 on " + slavePath_);
    // Reads and writes on the master then fail with EAGAIN instead of blocking.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

void PtyPort::Close() {
    if (slaveKeep_ >= 0) ::close(slaveKeep_);
    if (master_ >= 0) ::close(master_);
    slaveKeep_ = master_ = -1;
}

PtyLine PtyPort::ReadLine() const {
    PtyLine line;
    // With no open port or a failed ioctl the caller gets speed 0 and no parity.
    if (master_ >= 0) ReadLineSettings(master_, line.speed, line.parity);
    return line;
}

ComLink::~ComLink() {
    Remove();
}

void ComLink::Create(const std::string& dir, int number, const std::string& target) {
    Remove();
    std::error_code ignored;  // an existing directory is fine; a real failure shows at symlink()
    std::filesystem::create_directories(dir, ignored);
    const std::string path = dir + "/COM" + std::to_string(number);
    struct stat st {};
    // lstat examines the link itself, so a link whose terminal is gone is still found and
    // replaced.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) throw std::runtime_error(path + " exists and is not a link");
        ::unlink(path.c_str());
    }
    if (::symlink(target.c_str(), path.c_str()) != 0) throw SystemError("symlink " + path);
    // Stored only once the link exists, so a failed Create leaves Remove nothing to delete.
    path_ = path;
}

void ComLink::Remove() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace vk6sim
