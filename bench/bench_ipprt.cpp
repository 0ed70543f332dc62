// Fills and copies of the runtime against the standard library and a plain loop, 1 KiB to 8 MiB.
// Values have bytes that differ, so no fill can fall back on a byte memset.

#include <ipprt/ipprt.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::int64_t kMinBytes = 1 << 10;
constexpr std::int64_t kMaxBytes = 8 << 20;

template <class T>
T BenchValue() {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<unsigned char>(0x31 + 13 * i);
  }
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// A 64-byte aligned destination of state.range(0) bytes, freed on scope exit.
template <class T>
struct Destination {
  explicit Destination(const benchmark::State& state)
      : count(static_cast<int>(state.range(0) / static_cast<std::int64_t>(sizeof(T)))),
        data(reinterpret_cast<T*>(ippsMalloc_8u(static_cast<int>(state.range(0))))) {}
  ~Destination() { ippsFree(data); }
  int count;
  T* data;
};

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

template <class T, IppStatus (*Set)(T, T*, int)>
void BM_ippsSet(benchmark::State& state) {
  Destination<T> dst(state);
  const T value = BenchValue<T>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Set(value, dst.data, dst.count));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

template <class T>
void BM_StdFillN(benchmark::State& state) {
  Destination<T> dst(state);
  const T value = BenchValue<T>();
  for (auto _ : state) {
    std::fill_n(dst.data, dst.count, value);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

template <class T>
void BM_PlainLoop(benchmark::State& state) {
  Destination<T> dst(state);
  const T value = BenchValue<T>();
  for (auto _ : state) {
    T* p = dst.data;
    for (int i = 0; i < dst.count; ++i) {
      p[i] = value;
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_ippsCopy_8u(benchmark::State& state) {
  Destination<Ipp8u> src(state), dst(state);
  std::memset(src.data, 1, static_cast<std::size_t>(src.count));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ippsCopy_8u(src.data, dst.data, dst.count));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_Memcpy(benchmark::State& state) {
  Destination<Ipp8u> src(state), dst(state);
  std::memset(src.data, 1, static_cast<std::size_t>(src.count));
  for (auto _ : state) {
    std::memcpy(dst.data, src.data, static_cast<std::size_t>(dst.count));
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_Memset(benchmark::State& state) {
  Destination<Ipp8u> dst(state);
  for (auto _ : state) {
    std::memset(dst.data, 0x31, static_cast<std::size_t>(dst.count));
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

#define IPPRT_BENCH_SIZES RangeMultiplier(8)->Range(kMinBytes, kMaxBytes)->Arg(kMaxBytes / 2)

#define IPPRT_BENCH_FILL(t, T)                                                   \
  BENCHMARK(BM_ippsSet<T, ippsSet_##t>)->Name("ippsSet_" #t)->IPPRT_BENCH_SIZES; \
  BENCHMARK(BM_StdFillN<T>)->Name("fill_n_" #t)->IPPRT_BENCH_SIZES;              \
  BENCHMARK(BM_PlainLoop<T>)->Name("loop_" #t)->IPPRT_BENCH_SIZES;
IPPRT_BENCH_FILL(8u, Ipp8u)
IPPRT_BENCH_FILL(16s, Ipp16s)
IPPRT_BENCH_FILL(32s, Ipp32s)
IPPRT_BENCH_FILL(64s, Ipp64s)
IPPRT_BENCH_FILL(32fc, Ipp32fc)
IPPRT_BENCH_FILL(64fc, Ipp64fc)
#undef IPPRT_BENCH_FILL

BENCHMARK(BM_ippsCopy_8u)->Name("ippsCopy_8u")->IPPRT_BENCH_SIZES;
BENCHMARK(BM_Memcpy)->Name("memcpy")->IPPRT_BENCH_SIZES;
BENCHMARK(BM_Memset)->Name("memset")->IPPRT_BENCH_SIZES;

}  // namespace
