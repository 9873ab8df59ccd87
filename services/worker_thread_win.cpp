// Windows: the thread takes a handle of itself before its job; the handle is signalled when the system
// thread has ended, after every DLL's thread-detach code.
#include <windows.h>

#include "services/worker_thread.h"

void WorkerThread::NoteSystemThread() {
    HANDLE self = nullptr;
    // GetCurrentThread() is a stand-in that means "the calling thread" wherever it is used: only a
    // duplicate names this thread to another.
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE,
                        FALSE, 0))
        systemThread_ = self;
}

void WorkerThread::WaitForSystemEnd() {
    // Written by the thread before its job; QThread::wait() has ordered it before this read.
    if (systemThread_ == nullptr) return;  // no handle could be had: QThread::wait() is all there is
    WaitForSingleObject(static_cast<HANDLE>(systemThread_), INFINITE);
    CloseHandle(static_cast<HANDLE>(systemThread_));
    systemThread_ = nullptr;
}
