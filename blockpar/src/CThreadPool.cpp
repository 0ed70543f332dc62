/*
 * Forwards the public static calls to the process's one TaskPool.
 */
#include <blockpar/CThreadPool.h>

#include <ndarray/Exception.h>

#include "TaskPool.h"

using blockpar_internal::TaskPool;

int CThreadPool::GetThreadCount() { return TaskPool::Instance().ThreadCount(); }

int CThreadPool::SetThreadCount(int count) {
  // The pool does not check the range itself: it casts the count to an unsigned size, where -1
  // would become a huge limit.
  Exception::Verify(count >= 0 && count <= kMaxThreads, "Illegal input value", "ThreadPool",
                    __LINE__, 0);
  return TaskPool::Instance().SetThreadCount(count);
}

int CThreadPool::GetWorkerCount() { return TaskPool::Instance().WorkerCount(); }

void CThreadPool::Stop() { TaskPool::Instance().Stop(); }
