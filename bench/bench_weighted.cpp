// Grey-weighted dilation and erosion beside flat morphology by the same neighbourhood, and flat
// morphology of the integer classes beyond uint8/uint16/int16, one thread, 1024 x 1024 random
// images:
//   weighted/<case>/ours   DilateWeighted or ErodeWeighted, heights -2 .. 2 over the members
//   flat/<case>/ours       Dilate or Erode by the same neighbourhood
#include <benchmark/benchmark.h>

#include <blockpar/CThreadPool.h>
#include <imageops/Morphology.h>
#include <imageops/WeightedMorphology.h>
#include <ndarray/ndarray.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Passed to BM_Morph by value; the name only goes into the benchmark's name.
struct Case {
  const char* name;
  int size;  // of the square neighbourhood
  bool disk;  // r^2 <= 56 in 15 x 15 (for size 15); otherwise a box
  bool dilate;
};

const Case kCases[] = {
    {"box3_dilate", 3, false, true},
    {"box3_erode", 3, false, false},
    {"disk15_dilate", 15, true, true},
};

constexpr int kSide = 1024;

std::vector<unsigned char> Mask(const Case& c) {
  std::vector<unsigned char> m(static_cast<std::size_t>(c.size) * c.size);
  const int r = (c.size - 1) / 2;
  for (int y = 0; y < c.size; ++y)
    for (int x = 0; x < c.size; ++x)
      m[static_cast<std::size_t>(x + y * c.size)] =
          !c.disk || (x - r) * (x - r) + (y - r) * (y - r) <= 56;
  return m;
}

// Serves images, mask and heights alike. The array works on the caller's buffer, which must
// outlive it.
template <typename T>
ArrayNT<T> View(T* data, int a, int b) {
  CVector2<int> e(2);
  e[0] = a;
  e[1] = b;
  ArrayNT<T> v(CVector2<int>(0));
  v.Wrap(data, e);
  return v;
}

template <typename T>
void BM_Morph(benchmark::State& state, Case c, bool weighted) {
  CThreadPool::SetThreadCount(1);
  const std::size_t n = static_cast<std::size_t>(kSide) * kSide;
  std::mt19937 rng(42);
  std::vector<T> in(n), out(n);
  // The same low 8 bits feed every type. In signed char, values from 128 up turn negative, 200
  // becoming -56.
  for (T& x : in) x = static_cast<T>(rng() & 255u);
  std::vector<unsigned char> mask = Mask(c);
  std::vector<double> h(mask.size());
  // Heights cycle through -2, -1, 0, 1, 2 over all mask positions, members or not. The cast comes
  // before the subtraction because i is unsigned, and 0 - 2 would wrap to a huge number.
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<double>(i % 5) - 2;
  const ArrayNT<T> input = View(in.data(), kSide, kSide);
  ArrayNT<T> output = View(out.data(), kSide, kSide);
  const ArrayNT<unsigned char> nhood = View(mask.data(), c.size, c.size);
  const ArrayNT<double> heights = View(h.data(), c.size, c.size);
  for (auto _ : state) {
    // The choice is made anew in each iteration, a cost that vanishes beside a pass over a million
    // pixels.
    if (weighted && c.dilate)
      imageops::DilateWeighted(input, nhood, heights, output);
    else if (weighted)
      imageops::ErodeWeighted(input, nhood, heights, output);
    else if (c.dilate)
      imageops::Dilate(input, nhood, output);
    else
      imageops::Erode(input, nhood, output);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n * sizeof(T)));
}

// Registers up to two benchmarks per case, with names such as weighted/u8_1024_box3_dilate/ours.
template <typename T>
void RegisterType(const char* type, bool weighted, bool flat) {
  for (const Case& c : kCases) {
    const std::string name = std::string("/") + type + "_1024_" + c.name + "/ours";
    if (weighted)
      benchmark::RegisterBenchmark(("weighted" + name).c_str(), BM_Morph<T>, c, true)
          ->Unit(benchmark::kMillisecond);
    if (flat)
      benchmark::RegisterBenchmark(("flat" + name).c_str(), BM_Morph<T>, c, false)
          ->Unit(benchmark::kMillisecond);
  }
}

// The flags are weighted, then flat: i16 and f64 run weighted only, u32 and u64 flat only. Seven
// types on each side with three cases make 42 benchmarks.
int Register() {
  RegisterType<unsigned char>("u8", true, true);
  RegisterType<short>("i16", true, false);
  RegisterType<float>("f32", true, true);
  RegisterType<double>("f64", true, false);
  RegisterType<signed char>("i8", true, true);
  RegisterType<int>("i32", true, true);
  RegisterType<unsigned int>("u32", false, true);
  RegisterType<Ipp64s>("i64", true, true);
  RegisterType<Ipp64u>("u64", false, true);
  return 0;
}

// The initialiser runs Register before main, so the benchmarks exist when the library starts
// running them.
[[maybe_unused]] const int kRegistered = Register();

}  // namespace
