#include <blockpar/CTOperation.h>

#include <cassert>
#include <climits>
#include <exception>
#include <new>
#include <vector>

#include <blockpar/CThreadPool.h>
#include <ndarray/Exception.h>

#include "TaskPool.h"

namespace {

void DeleteTasks(CBlockThreadList& list) {
  // Take the entries out first, so a task's destructor never sees an entry already deleted.
  for (CBlockThread* task : list.TakeAll()) delete task;
}

// Runs once, when the last operation sharing the list lets it go.
void DeleteTasksAndList(CBlockThreadList* list) {
  DeleteTasks(*list);
  delete list;
}

}  // namespace

CTOperation::CTOperation()
    : m_bThreading(true),
      m_nReserved(0),
      // Should the owner's control block fail to allocate, shared_ptr deletes the new list.
      m_pTaskList(new CBlockThreadList, &DeleteTasksAndList) {}

CTOperation::CTOperation(const CTOperation& other) = default;

CTOperation& CTOperation::operator=(const CTOperation& other) = default;

CTOperation::~CTOperation() = default;

void CTOperation::Clear() { DeleteTasks(*m_pTaskList); }

void CTOperation::Finalize() {}

void CTOperation::AddTask(CBlockThread* task) {
  try {
    Exception::Verify(m_pTaskList->Size() < INT_MAX, "Illegal input value", "TOperation", __LINE__,
                      0);
    m_pTaskList->Add(task);
  } catch (...) {
    // The task was handed over with the call: it must not outlive a refusal.
    delete task;
    throw;
  }
}

void CTOperation::run() {
  const int count = m_pTaskList->Size();
  // The list is read afresh at each step: tasks may add entries, and a task that clears the
  // operation shortens it, which ends the walk instead of reading past the end.
  for (int i = 0; i < count && i < m_pTaskList->Size(); ++i) {
    CBlockThread* task = (*m_pTaskList)[i];
    // A null entry holds its position but has nothing to run.
    if (task != nullptr) task->RunBlock(i);
  }
  Finalize();
}

void CTOperation::runConcurrent() {
  const int count = m_pTaskList->Size();
  if (!m_bThreading || count < 2 || CThreadPool::GetThreadCount() < 2) {
    run();
    return;
  }
  // The workers read a copy of the pointers, never the list, which a task may still extend.
  std::vector<CBlockThread*> tasks(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) tasks[static_cast<std::size_t>(i)] = (*m_pTaskList)[i];
  blockpar_internal::Job job(tasks.data(), count);
  if (!blockpar_internal::TaskPool::Instance().Run(job)) {
    // The pool runs another operation, perhaps the one whose task called this.
    run();
    return;
  }
  if (job.error) std::rethrow_exception(job.error);
  Finalize();
}

void CTOperation::Empty() { Clear(); }

int CTOperation::GetThreadsNum() const { return m_pTaskList->Size(); }

bool CTOperation::GetThreading() const { return m_bThreading; }

void CTOperation::SetThreading(bool threading) { m_bThreading = threading; }

const CBlockThread* CTOperation::operator[](int index) const {
  assert(index >= 0 && index < m_pTaskList->Size());
  return (*m_pTaskList)[index];
}
