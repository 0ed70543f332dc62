// Concurrent runs of block tasks against sequential ones, in wall time.
//   run/empty, runConcurrent/empty/<threads>   the cost of a run of two empty tasks
//   compute/<threads>                          64 tasks of a scalar loop, no memory traffic
//   copy/<threads>                             64 MiB copied by memcpy in 64 slices
// One thread is the sequential run on the caller's thread; the ratio of the figures for 1 and 2
// threads is the speed-up the pool gives on what bounds each case (the cores, the memory).

#include <blockpar/blockpar.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kTasks = 64;

class Task : public CBlockThread {
public:
  template <class F>
  static Task* Of(F body) {
    return new Typed<F>(body);
  }

private:
  template <class F>
  class Typed;
};

template <class F>
class Task::Typed : public Task {
public:
  explicit Typed(F body) : m_body(body) {}
  void RunBlock(int index) override { m_body(index); }

private:
  F m_body;
};

void BM_RunEmpty(benchmark::State& state) {
  CTOperation op;
  for (int i = 0; i < 2; ++i) op.AddTask(Task::Of([](int) {}));
  for (auto _ : state) op.run();
}

void BM_RunConcurrentEmpty(benchmark::State& state) {
  const int previous = CThreadPool::SetThreadCount(static_cast<int>(state.range(0)));
  CTOperation op;
  for (int i = 0; i < 2; ++i) op.AddTask(Task::Of([](int) {}));
  for (auto _ : state) op.runConcurrent();
  CThreadPool::SetThreadCount(previous);
}

void BM_Compute(benchmark::State& state) {
  const int previous = CThreadPool::SetThreadCount(static_cast<int>(state.range(0)));
  std::vector<std::uint64_t> results(kTasks);
  CTOperation op;
  for (int i = 0; i < kTasks; ++i) {
    op.AddTask(Task::Of([&results](int index) {
      std::uint64_t x = static_cast<std::uint64_t>(index) + 1;
      for (int k = 0; k < 200000; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
      results[static_cast<std::size_t>(index)] = x;
    }));
  }
  for (auto _ : state) {
    op.runConcurrent();
    benchmark::DoNotOptimize(results.data());
  }
  CThreadPool::SetThreadCount(previous);
}

void BM_Copy(benchmark::State& state) {
  const int previous = CThreadPool::SetThreadCount(static_cast<int>(state.range(0)));
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  constexpr std::size_t kSlice = kBytes / kTasks;
  std::vector<unsigned char> from(kBytes, 1), to(kBytes, 0);
  CTOperation op;
  for (int i = 0; i < kTasks; ++i) {
    op.AddTask(Task::Of([&from, &to](int index) {
      const std::size_t start = static_cast<std::size_t>(index) * kSlice;
      std::memcpy(to.data() + start, from.data() + start, kSlice);
    }));
  }
  for (auto _ : state) {
    op.runConcurrent();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kBytes));
  CThreadPool::SetThreadCount(previous);
}

}  // namespace

BENCHMARK(BM_RunEmpty)->Name("run/empty")->UseRealTime();
BENCHMARK(BM_RunConcurrentEmpty)->Name("runConcurrent/empty")->Arg(2)->UseRealTime();
BENCHMARK(BM_Compute)->Name("compute")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Name("copy")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
