// A thread for one job that runs its own events, joined to the very end of its system thread
// (worker_thread.cpp; the system part in worker_thread_posix.cpp, worker_thread_win.cpp).
#pragma once

#include <QThread>
#include <functional>
#include <memory>

// QThread::wait() may return as soon as the job and Qt's own clean-up of the thread are done, while the
// system thread still has its end to run. On Windows that end is every DLL's thread-detach code, among it the
// compiler's threads library clearing the thread's thread-local values under a lock that the C++ runtime
// takes again when the process exits. A process that went on to its exit meanwhile could find that lock
// held for ever: the exit stalled after the work was done and reported (seen under Wine, about one run in
// a hundred). Join() waits for that end as well, so that nothing of the thread runs past it.
class WorkerThread {
  public:
    explicit WorkerThread(std::function<void()> job);
    ~WorkerThread();  // joins a thread that was started
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // For its finished signal, which comes from the thread before the thread has ended.
    QThread* Thread() const { return thread_.get(); }
    void Start();
    // Returns when the job is done and the system thread has ended.
    void Join();

  private:
    // On the thread itself, before the job: what WaitForSystemEnd needs to find the thread.
    void NoteSystemThread();
    // After QThread::wait(): returns once the system thread has ended.
    void WaitForSystemEnd();

    std::unique_ptr<QThread> thread_;
    bool started_ = false;
    void* systemThread_ = nullptr;  // Windows: the thread's handle, taken by the thread itself
};
