/*
 * Runs one job on a QThread and joins it in two waits: first for Qt's thread object, then for the
 * system thread's own end.
 */
#include "services/worker_thread.h"

#include <utility>

WorkerThread::WorkerThread(std::function<void()> job)
    : thread_(QThread::create([this, job = std::move(job)] {
          NoteSystemThread();
          job();
      })) {}

WorkerThread::~WorkerThread() {
    Join();
}

void WorkerThread::Start() {
    started_ = true;
    thread_->start();
}

void WorkerThread::Join() {
    if (!started_) return;
    thread_->wait();
    WaitForSystemEnd();
    started_ = false;
}
