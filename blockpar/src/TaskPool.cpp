#include "TaskPool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>
#include <utility>

#include <blockpar/CThreadPool.h>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <pthread.h>
#endif

namespace blockpar_internal {

namespace {

#if defined(_WIN32)
// Keeps this library loaded until the process ends. A DLL's static destructors run under the
// loader lock, and a thread cannot end while another holds it: a pool that joined its workers
// there would wait forever. Pinned, the library outlives every worker instead.
bool PinLibrary() {
  static const bool pinned = [] {
    HMODULE self = nullptr;
    return GetModuleHandleExW(
               GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
               reinterpret_cast<LPCWSTR>(&PinLibrary), &self) != 0;
  }();
  return pinned;
}
#else
// Gives up a thread object without joining or detaching it, for a thread that no longer exists
// (in a child made by fork, only the forking thread goes on). The object is moved into storage
// that is never destroyed.
void Forget(std::thread& thread) {
  alignas(std::thread) static unsigned char sink[sizeof(std::thread)];
  new (sink) std::thread(std::move(thread));
}

TaskPool* g_pool = nullptr;
#endif

}  // namespace

void Job::Work() {
  while (!stopped.load(std::memory_order_relaxed)) {
    const std::int64_t position = next.fetch_add(1, std::memory_order_relaxed);
    if (position >= count) return;
    CBlockThread* task = tasks[position];
    if (task == nullptr) continue;
    try {
      task->RunBlock(static_cast<int>(position));
    } catch (...) {
      if (!failed.exchange(true)) error = std::current_exception();
      stopped.store(true, std::memory_order_relaxed);
    }
  }
}

TaskPool& TaskPool::Instance() {
#if defined(_WIN32)
  // Never destroyed: at process exit its workers are already gone (see the class comment).
  static TaskPool* const pool = new TaskPool;
  return *pool;
#else
  static TaskPool pool;
  static const bool forkHandlers = [] {
    g_pool = &pool;
    return pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild) == 0;
  }();
  (void)forkHandlers;
  return pool;
#endif
}

TaskPool::~TaskPool() {
#if !defined(_WIN32)
  g_pool = nullptr;
  std::unique_lock<std::mutex> lock(m_mutex);
  // A task that ends the process runs this on a worker, which cannot wait for itself.
  for (const std::thread& worker : m_workers) {
    if (worker.get_id() == std::this_thread::get_id()) {
      for (std::thread& any : m_workers) any.detach();
      return;
    }
  }
  JoinWorkers(lock);
#endif
}

int TaskPool::DefaultThreadCount() {
  const char* text = std::getenv("NDARRAY_THREADS");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1) {
      return errno == ERANGE || value > CThreadPool::kMaxThreads ? CThreadPool::kMaxThreads
                                                                 : static_cast<int>(value);
    }
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(CThreadPool::kMaxThreads)));
}

int TaskPool::ThreadCountLocked() {
  if (m_threads == 0) m_threads = DefaultThreadCount();
  return m_threads;
}

int TaskPool::ThreadCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return ThreadCountLocked();
}

int TaskPool::SetThreadCount(int count) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const int previous = ThreadCountLocked();
  m_threads = count == 0 ? DefaultThreadCount() : count;
  if (m_workers.size() + 1 > static_cast<std::size_t>(m_threads)) {
    if (m_busy) {
      m_stopAfterRun = true;
    } else {
      m_busy = true;
      JoinWorkers(lock);
      m_busy = false;
    }
  }
  return previous;
}

int TaskPool::WorkerCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_workers.size());
}

void TaskPool::Stop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_busy) {
    m_stopAfterRun = true;
    return;
  }
  m_busy = true;
  JoinWorkers(lock);
  m_busy = false;
}

bool TaskPool::Run(Job& job) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_busy) return false;
  m_busy = true;
  const std::size_t threads = static_cast<std::size_t>(ThreadCountLocked());
  // Resizes and stops asked for during the last run, or while it held the pool, come first.
  if (m_stopAfterRun || m_workers.size() + 1 > threads) {
    JoinWorkers(lock);
    m_stopAfterRun = false;
  }
  // Only as many workers as the job has tasks for besides the caller's share.
  const std::size_t wanted = std::min(threads - 1, static_cast<std::size_t>(job.count) - 1);
  if (m_workers.size() < wanted) StartWorkers(wanted);

  m_job = &job;
  ++m_generation;
  lock.unlock();
  m_wake.notify_all();
  job.Work();

  lock.lock();
  // A worker that wakes from now on finds no job; those inside it are counted in `helpers`.
  m_job = nullptr;
  m_idle.wait(lock, [&job] { return job.helpers == 0; });
  if (m_stopAfterRun) {
    JoinWorkers(lock);
    m_stopAfterRun = false;
  }
  m_busy = false;
  return true;
}

void TaskPool::StartWorkers(std::size_t wanted) {
#if defined(_WIN32)
  if (!PinLibrary()) return;
#endif
  while (m_workers.size() < wanted) {
    try {
      // The worker joins jobs handed out after the current generation.
      m_workers.emplace_back(&TaskPool::WorkerLoop, this, m_generation);
    } catch (const std::system_error&) {
      return;  // the system refuses another thread: the run goes on with those it has
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

void TaskPool::WorkerLoop(std::uint64_t generation) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_quit || (m_job != nullptr && m_generation != generation); });
    if (m_quit) return;
    generation = m_generation;
    Job& job = *m_job;
    ++job.helpers;
    lock.unlock();
    job.Work();
    lock.lock();
    // The job's thread may return as soon as the mutex is free: nothing of the job is touched
    // after this.
    if (--job.helpers == 0) m_idle.notify_all();
  }
}

void TaskPool::JoinWorkers(std::unique_lock<std::mutex>& lock) {
  if (m_workers.empty()) return;
  std::vector<std::thread> workers;
  workers.swap(m_workers);
  m_quit = true;
  lock.unlock();
  m_wake.notify_all();
  for (std::thread& worker : workers) worker.join();
  lock.lock();
  m_quit = false;
}

#if !defined(_WIN32)
// The pool's state must be whole in a child made by fork: the mutex is held across the fork.
void TaskPool::BeforeFork() {
  if (g_pool != nullptr) g_pool->m_mutex.lock();
}

void TaskPool::AfterForkInParent() {
  if (g_pool != nullptr) g_pool->m_mutex.unlock();
}

// Only the forking thread lives on in the child: the workers are forgotten (a later run starts
// new ones), and a run in progress on the forking thread no longer waits for them. The condition
// variables still count the parent's waiting workers, and a wake-up would wait for them to leave:
// they and the mutex (held here) are made anew in place, the old ones neither destroyed nor used.
void TaskPool::AfterForkInChild() {
  if (g_pool == nullptr) return;
  for (std::thread& worker : g_pool->m_workers) Forget(worker);
  g_pool->m_workers.clear();
  if (g_pool->m_job != nullptr) g_pool->m_job->helpers = 0;
  g_pool->m_quit = false;
  new (&g_pool->m_wake) std::condition_variable;
  new (&g_pool->m_idle) std::condition_variable;
  new (&g_pool->m_mutex) std::mutex;
}
#endif

}  // namespace blockpar_internal
