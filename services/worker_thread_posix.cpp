// POSIX: Qt's threads are detached system threads, which cannot be waited for; their end (thread-local
// destructors, key destructors) takes no lock that the process exit needs, so QThread::wait() is enough.
#include "services/worker_thread.h"

void WorkerThread::NoteSystemThread() {}

void WorkerThread::WaitForSystemEnd() {}
