#ifndef BLOCKPAR_TEST_CONCURRENCYSUPPORT_H
#define BLOCKPAR_TEST_CONCURRENCYSUPPORT_H

// Helpers of the concurrency tests: tasks made of a function, a meeting point that shows tasks
// running at the same time, and a scoped thread count.

#include <blockpar/blockpar.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace blockpar_test {

// A task that calls a function with its position.
class FunctionTask : public CBlockThread {
public:
  explicit FunctionTask(std::function<void(int)> body) : m_body(std::move(body)) {}
  void RunBlock(int index) override { m_body(index); }

private:
  std::function<void(int)> m_body;
};

// An operation whose Finalize calls a function.
class FinalizingOperation : public CTOperation {
public:
  explicit FinalizingOperation(std::function<void()> finalize) : m_finalize(std::move(finalize)) {}
  void Finalize() override { m_finalize(); }

private:
  std::function<void()> m_finalize;
};

// Lets `parties` threads wait for each other. Arrive returns true once all have arrived, false
// after the timeout: tasks that should run at the same time but run one after another then fail
// the test instead of hanging it.
class Meeting {
public:
  explicit Meeting(int parties) : m_parties(parties) {}

  bool Arrive(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (++m_arrived >= m_parties) {
      m_met.notify_all();
      return true;
    }
    return m_met.wait_for(lock, timeout, [this] { return m_arrived >= m_parties; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_met;
  const int m_parties;
  int m_arrived = 0;
};

// Sets the pool's thread count for a scope and puts the previous one back.
class ThreadCount {
public:
  explicit ThreadCount(int count) : m_previous(CThreadPool::SetThreadCount(count)) {}
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
  ~ThreadCount() { CThreadPool::SetThreadCount(m_previous); }

private:
  int m_previous;
};

}  // namespace blockpar_test

#endif
