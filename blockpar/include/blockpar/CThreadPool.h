#ifndef BLOCKPAR_CTHREADPOOL_H
#define BLOCKPAR_CTHREADPOOL_H

#include <blockpar/blockpar_export.h>

/// The worker threads that `CTOperation::runConcurrent` shares out an operation's tasks to: one
/// pool per process, started on the first concurrent run that can use it. A run uses up to
/// `GetThreadCount()` threads, the calling thread included, so a count of 1 runs every task on
/// the caller's thread, as `CTOperation::run` does.
///
///     const int old = CThreadPool::SetThreadCount(2);   // the caller and one worker
///     op.runConcurrent();
///     CThreadPool::SetThreadCount(old);
///
/// The count starts at the environment variable NDARRAY_THREADS when it holds a whole number from
/// 1 on (capped at kMaxThreads), else at the machine's number of cores.
///
/// Lifetime: workers wait idle between runs and never hold anything of a run once it has returned,
/// so a module whose tasks they ran may be unloaded. They stop when the count drops below theirs,
/// on `Stop`, and at the process's end; this library stays loaded as long as they live (on Linux
/// it is never unloaded, and exit() joins them; on Windows it pins itself when it starts a worker,
/// and the system ends them at exit).
///
/// Cost: reading the count takes a lock; the first run that needs workers starts them (a thread
/// start each); `SetThreadCount` below the running workers and `Stop` join them.
class BLOCKPAR_API CThreadPool {
public:
  /// The largest thread count.
  static constexpr int kMaxThreads = 256;

  /// The threads a concurrent run uses, the caller included; from 1 to kMaxThreads.
  static int GetThreadCount();
  /// Sets the count for the runs that start from now on and returns the previous count; 0 sets
  /// the default again (NDARRAY_THREADS, read anew, or the cores). Workers beyond the new count
  /// stop at once, or when the run in progress ends (a call from inside a task). Throws Exception
  /// "Illegal input value", the count unchanged, for a count below 0 or above kMaxThreads.
  static int SetThreadCount(int count);
  /// The worker threads running now (idle or not), the callers of runs not counted.
  static int GetWorkerCount();
  /// Stops and joins every worker; the next concurrent run that needs workers starts them again.
  /// During a run (a call from inside a task, or from another thread) they stop when it ends.
  static void Stop();
};

#endif
