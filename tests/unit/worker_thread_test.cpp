// WorkerThread::Join waits for the end of the system thread, not only for the job: what the thread runs as
// it ends, after Qt's clean-up of it, is over when Join returns. Windows only: there a process exit that
// overlaps a thread's end can stall for ever; a POSIX thread's end is not waited for
// (worker_thread_posix.cpp).
#include "services/worker_thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <QEventLoop>
#include <atomic>

namespace {

std::atomic<bool> g_threadEndDone{false};

// A slow part of the thread's end: a fiber-local value's clean-up, which the system runs as the thread
// ends, long after QThread::wait() would have returned.
constexpr DWORD kThreadEndMs = 500;
void WINAPI SlowThreadEnd(void*) {
    Sleep(kThreadEndMs);
    g_threadEndDone = true;
}

}  // namespace

TEST(WorkerThread, JoinReturnsOnlyOnceTheSystemThreadHasEnded) {
    const DWORD slot = FlsAlloc(SlowThreadEnd);
    ASSERT_NE(slot, FLS_OUT_OF_INDEXES);
    g_threadEndDone = false;
    bool jobRan = false;
    WorkerThread worker([slot, &jobRan] {
        FlsSetValue(slot, &jobRan);  // any value: its clean-up runs as the thread ends
        jobRan = true;
    });
    // As the tool does: Join once the thread has said it is finished, which it says before it has ended.
    // A moment later Qt's part of the thread is surely done, and QThread::wait() alone returns at once;
    // Join must not (the pause only makes a broken Join fail every time, a sound one passes anyway).
    QEventLoop loop;
    QObject::connect(worker.Thread(), &QThread::finished, &loop, &QEventLoop::quit);
    worker.Start();
    loop.exec();
    Sleep(kThreadEndMs / 5);
    worker.Join();
    EXPECT_TRUE(jobRan);
    EXPECT_TRUE(g_threadEndDone.load());
    FlsFree(slot);
}
