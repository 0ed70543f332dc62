// The probe module: runs an operation concurrently, as a host module does, and reports the pool.
#include <blockpar/blockpar.h>

#include <atomic>

#if defined(_WIN32)
#  define PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#  define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

class CountingTask : public CBlockThread {
public:
  explicit CountingTask(std::atomic<int>& runs) : m_runs(runs) {}
  void RunBlock(int) override { ++m_runs; }

private:
  std::atomic<int>& m_runs;
};

}  // namespace

// Runs `tasks` tasks on `threads` threads; the number of tasks run, -1 on a failure.
PROBE_EXPORT int probe_run(int threads, int tasks) {
  try {
    CThreadPool::SetThreadCount(threads);
    std::atomic<int> runs{0};
    CTOperation op;
    for (int i = 0; i < tasks; ++i) op.AddTask(new CountingTask(runs));
    op.runConcurrent();
    return runs;
  } catch (...) {
    return -1;
  }
}

PROBE_EXPORT int probe_workers() { return CThreadPool::GetWorkerCount(); }
