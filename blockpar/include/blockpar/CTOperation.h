#ifndef BLOCKPAR_CTOPERATION_H
#define BLOCKPAR_CTOPERATION_H

#include <cstdint>
#include <memory>

#include <blockpar/CBlockThread.h>
#include <blockpar/CBlockThreadList.h>
#include <blockpar/blockpar_export.h>

/// A list of block tasks run as one operation: `run` calls every task once, in the order in which
/// it was added and with its position in the list, then the `Finalize` hook. The operation owns
/// its tasks and deletes them. `run` calls the tasks one after another on the caller's thread, and
/// the threading switch is stored and reported only; `runConcurrent` shares them out to the
/// worker threads of `CThreadPool` and the caller's thread, unless the switch is off.
///
///     CTOperation op;
///     for (int b = 0; b < blocks; ++b) op.AddTask(new RowBlock(image, b));
///     op.run();            // RowBlock::RunBlock(0), (1), ..., then Finalize()
///     op.runConcurrent();  // the same calls, several at once, then Finalize()
///
/// Sharing: copies (by copy construction or assignment) share one task list and its tasks; the
/// last copy to go deletes the tasks and the list, so each is deleted exactly once. `Clear`
/// deletes the tasks and empties the shared list, for every copy at once.
///
/// Cost: copying and assignment are O(1); `AddTask` is amortised O(1); `run` is one virtual call
/// per task plus `Finalize`; `runConcurrent` adds a copy of the task pointers, a lock and the
/// wake-up of the workers (some microseconds), so a task should carry far more work than that;
/// `Clear` and the last holder's destruction are O(tasks).
class BLOCKPAR_API CTOperation {
public:
  CTOperation();
  /// Shares the source's task list and copies its threading switch.
  CTOperation(const CTOperation& other);
  /// Shares the source's list; the target's own list goes as with its destruction.
  CTOperation& operator=(const CTOperation& other);
  virtual ~CTOperation();

  /// Deletes every task and empties the list, for all copies that share it.
  virtual void Clear();
  /// Called by `run` and `runConcurrent` after the last task; does nothing here.
  virtual void Finalize();

  /// Appends `task`, which the operation owns from this call on. When the list cannot grow the
  /// task is deleted and std::bad_alloc propagates, the list unchanged. A null entry takes a
  /// position and is skipped by `run`, `Clear` and the destructor.
  void AddTask(CBlockThread* task);
  /// Runs the tasks present at the start one after another on the caller's thread, in the order
  /// in which they were added, task i as RunBlock(i), then `Finalize`; the threading switch
  /// changes nothing here. Null entries are skipped. Tasks added while it runs wait for the next
  /// call; a task that clears the operation ends the run; an exception from a task leaves at
  /// once, without `Finalize` and the later tasks.
  void run();
  /// Runs the tasks present at the start, each once with its position, several at a time: on up
  /// to `CThreadPool::GetThreadCount()` threads, the calling thread one of them, each taking the
  /// next position not yet taken. It returns once every task it started has finished, then calls
  /// `Finalize` on the calling thread, as `run` does. When a task throws, no further task starts,
  /// and once the running ones have finished the first exception is rethrown here (the others are
  /// dropped), `Finalize` not called.
  ///
  /// It calls `run` instead, on this thread, when the threading switch is off, the thread count
  /// is 1, there are fewer than two tasks, or the pool is running another operation: a concurrent
  /// run started from inside a task, or from a second thread at the same time.
  ///
  /// Tasks run on other threads, each on one: they must not touch the same data unless it is
  /// read-only or synchronised (`CTOp::SetFirstErrorCode` is), must not add to, clear or destroy
  /// their operation, and must not call into a host that is not thread-safe.
  void runConcurrent();
  /// Calls `Clear` through the virtual table.
  void Empty();
  /// Number of tasks in the list, null entries included.
  int GetThreadsNum() const;
  /// The threading switch: whether runConcurrent may use the pool.
  bool GetThreading() const;
  /// Sets the threading switch; off, runConcurrent runs the tasks as run does.
  void SetThreading(bool threading);

private:
  /// The entry at `index`, which lies in 0 .. GetThreadsNum() - 1.
  const CBlockThread* operator[](int index) const;

  bool m_bThreading;
  /// Set to 0 and copied with the operation; nothing here reads it.
  std::int32_t m_nReserved;
  /// Shared by all copies; its deleter deletes the tasks, then the list.
  std::shared_ptr<CBlockThreadList> m_pTaskList;
};

#endif
