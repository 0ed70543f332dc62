#ifndef BLOCKPAR_TASKPOOL_H
#define BLOCKPAR_TASKPOOL_H

// The worker threads behind CTOperation::runConcurrent and CThreadPool; internal to the library.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <blockpar/CBlockThread.h>

namespace blockpar_internal {

/// One concurrent run: its tasks (null entries skipped), the next position to hand out and the
/// first failure. It lives on the stack of the thread that runs it; the workers that join it leave
/// it before that thread returns.
struct Job {
  Job(CBlockThread* const* tasks, int count) : tasks(tasks), count(count) {}

  /// Takes positions one at a time and runs their tasks until none is left or a task has thrown.
  /// The first exception is kept, later ones are dropped, and no further task starts.
  void Work();

  CBlockThread* const* tasks;
  const int count;
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> failed{false};
  /// Written by the thread that set `failed`, read after every worker has left.
  std::exception_ptr error;
  /// Workers inside Work(); guarded by the pool's mutex.
  int helpers = 0;
};

/// The pool: worker threads started on demand, idle between runs, one run at a time. Every member
/// may be called from any thread.
///
/// Lifetime: the one instance lives in this library, which is never unloaded while a worker exists,
/// so no worker runs code that has gone. Workers hold nothing of a run once it has returned, so the
/// modules whose tasks they ran may be unloaded.
/// - Linux: the library is linked with -z nodelete and stays until the process ends; the
///   instance's destructor, run by exit() with the other threads still alive, stops and joins the
///   workers.
/// - Windows: the library pins itself in the process before it starts its first worker. The
///   instance is never destroyed: a DLL's static destructors run under the loader lock, which a
///   thread must take to end, so joining there would wait forever; at process exit the system
///   ends the workers before it runs them anyway.
class TaskPool {
public:
  static TaskPool& Instance();

  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  /// Runs the job on up to ThreadCount() - 1 workers and the calling thread and returns once
  /// every worker has left it. False, with nothing run, when another run holds the pool (a run
  /// from inside a task, or from another thread at the same time): the caller runs it itself.
  bool Run(Job& job);

  int ThreadCount();
  /// Sets the count (0: the default again) and returns the previous one. Workers beyond the new
  /// count stop now, or when the current run ends.
  int SetThreadCount(int count);
  int WorkerCount();
  /// Stops and joins every worker now, or, during a run, when it ends.
  void Stop();

  /// NDARRAY_THREADS when it holds a whole number from 1 on (capped at the maximum), else the
  /// machine's cores.
  static int DefaultThreadCount();

private:
  TaskPool() = default;
  ~TaskPool();

  void WorkerLoop(std::uint64_t generation);
  /// Starts workers until there are `wanted`; fewer when the system refuses a thread.
  void StartWorkers(std::size_t wanted);
  /// Joins every worker, the mutex released meanwhile; the caller holds the pool (m_busy).
  void JoinWorkers(std::unique_lock<std::mutex>& lock);
  int ThreadCountLocked();
#if !defined(_WIN32)
  static void BeforeFork();
  static void AfterForkInParent();
  static void AfterForkInChild();
#endif

  std::mutex m_mutex;
  /// Workers wait here for a job or for the order to leave.
  std::condition_variable m_wake;
  /// The thread that runs a job waits here for its workers to leave it.
  std::condition_variable m_idle;
  std::vector<std::thread> m_workers;
  Job* m_job = nullptr;
  /// Counts the jobs handed out, so that a worker joins each job once.
  std::uint64_t m_generation = 0;
  /// Threads a run uses, the caller included; 0 until first asked for.
  int m_threads = 0;
  /// A run, or a resize, owns the worker list.
  bool m_busy = false;
  /// Workers leave their loop.
  bool m_quit = false;
  /// Workers stop when the current run ends.
  bool m_stopAfterRun = false;
};

}  // namespace blockpar_internal

#endif
