// The tool's device locks of a test process in a directory of its own, named in the process environment:
// the process's controllers and every child it starts share it, as the programs of one machine share
// /run/lock, and no test meets the machine's locks or those of another test process on a reused pty number.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "writer/port/device_lock.h"

class PrivateLockDir {
  public:
    PrivateLockDir() { qputenv(kLockDirVar, QFile::encodeName(dir_.path())); }
    PrivateLockDir(const PrivateLockDir&) = delete;
    PrivateLockDir& operator=(const PrivateLockDir&) = delete;
    // For a process that ends without running destructors.
    void Remove() { dir_.remove(); }

  private:
    QTemporaryDir dir_;
};
