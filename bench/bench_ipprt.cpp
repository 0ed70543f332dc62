// Fills, copies and fresh blocks of the runtime and the facade against the C library.
//   set/<width>B/<bytes>/a<alignment>     ippsSet of a value <width> bytes wide
//   facade/<width>B/<bytes>/a64           the facade's ippsSet of the same width
//   memset/<bytes>/a<alignment>           memset of the same bytes
//   copy/<bytes>, memcpy/<bytes>          ippsCopy_8u and memcpy between 64-byte aligned blocks
//   fresh/ipps, fresh/malloc              a fresh 64 MiB block written once, then freed
// Values have bytes that differ, so no fill can fall back on a byte memset. The alignment is that
// of the destination: 64 (the runtime's own) or 16 (a block's start moved on by 16 bytes).

#include <ipprt/ipprt.h>
#include <ndarray/Memalloc.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int64_t kSizes[] = {4 << 10, 64 << 10, 1 << 20, 64 << 20};
constexpr std::int64_t kFreshBytes = 64 << 20;

template <class T>
T BenchValue() {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(0x31 + 13 * i);
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// state.range(0) bytes at the alignment state.range(1) (64 or 16), freed on scope exit.
struct Destination {
  explicit Destination(const benchmark::State& state)
      : bytes(static_cast<std::size_t>(state.range(0))),
        block(ippsMalloc_8u(static_cast<int>(state.range(0) + 64))),
        data(block + (state.range(1) == 64 ? 0 : state.range(1))) {
    std::memset(block, 0, bytes + 64);  // the pages are in place before timing starts
  }
  ~Destination() { ippsFree(block); }
  std::size_t bytes;
  Ipp8u* block;
  Ipp8u* data;
};

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

template <class T, IppStatus (*Set)(T, T*, int)>
void BM_Set(benchmark::State& state) {
  Destination dst(state);
  T* data = reinterpret_cast<T*>(dst.data);
  const int count = static_cast<int>(dst.bytes / sizeof(T));
  const T value = BenchValue<T>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Set(value, data, count));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

template <class T>
void BM_FacadeSet(benchmark::State& state) {
  Destination dst(state);
  T* data = reinterpret_cast<T*>(dst.data);
  const int count = static_cast<int>(dst.bytes / sizeof(T));
  const T value = BenchValue<T>();
  for (auto _ : state) {
    ippsSet(data, value, count);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_Memset(benchmark::State& state) {
  Destination dst(state);
  for (auto _ : state) {
    std::memset(dst.data, 0x31, dst.bytes);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_Copy(benchmark::State& state) {
  Destination src(state), dst(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ippsCopy_8u(src.data, dst.data, static_cast<int>(dst.bytes)));
    benchmark::ClobberMemory();
  }
  Finish(state);
}

void BM_Memcpy(benchmark::State& state) {
  Destination src(state), dst(state);
  for (auto _ : state) {
    std::memcpy(dst.data, src.data, dst.bytes);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// A fresh block from the facade, written once and released: what an array of that size costs.
void BM_FreshIpps(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Ipp8u* p = ippsMalloc(static_cast<Ipp8u*>(nullptr), n);
    std::memset(p, 1, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    IppsFree(p);
  }
  Finish(state);
}

void BM_FreshMalloc(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(n);
    std::memset(p, 1, n);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    std::free(p);
  }
  Finish(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "align"});
  for (std::int64_t bytes : kSizes)
    for (int align : {64, 16}) b->Args({bytes, align});
}

void Sizes64(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "align"});
  for (std::int64_t bytes : kSizes) b->Args({bytes, 64});
}

}  // namespace

BENCHMARK(BM_Set<Ipp8u, ippsSet_8u>)->Name("set/1B")->Apply(Sizes);
BENCHMARK(BM_Set<Ipp16s, ippsSet_16s>)->Name("set/2B")->Apply(Sizes);
BENCHMARK(BM_Set<Ipp32s, ippsSet_32s>)->Name("set/4B")->Apply(Sizes);
BENCHMARK(BM_Set<Ipp64s, ippsSet_64s>)->Name("set/8B")->Apply(Sizes);
BENCHMARK(BM_Set<Ipp64fc, ippsSet_64fc>)->Name("set/16B")->Apply(Sizes);
BENCHMARK(BM_Memset)->Name("memset")->Apply(Sizes);
BENCHMARK(BM_FacadeSet<Ipp8u>)->Name("facade/1B")->Apply(Sizes64);
BENCHMARK(BM_FacadeSet<Ipp16u>)->Name("facade/2B")->Apply(Sizes64);
BENCHMARK(BM_FacadeSet<Ipp32f>)->Name("facade/4B")->Apply(Sizes64);
BENCHMARK(BM_FacadeSet<Ipp64f>)->Name("facade/8B")->Apply(Sizes64);
BENCHMARK(BM_FacadeSet<Ipp64fc>)->Name("facade/16B")->Apply(Sizes64);
BENCHMARK(BM_Copy)->Name("copy")->Apply(Sizes64);
BENCHMARK(BM_Memcpy)->Name("memcpy")->Apply(Sizes64);
BENCHMARK(BM_FreshIpps)->Name("fresh/ipps")->Arg(kFreshBytes)->UseRealTime();
BENCHMARK(BM_FreshMalloc)->Name("fresh/malloc")->Arg(kFreshBytes)->UseRealTime();
