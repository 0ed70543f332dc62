// Walking an array's ROI with Strider against a hand-written nested loop over the same elements.
// Arguments: dimension count (2: 1024 x 1024, 3: 128 x 128 x 64) and ROI (0: whole array,
// 1: a ROI one element in from every border, 2: a narrow ROI 3 elements wide, where rows wrap
// often). Each iteration sums the ROI once.
#include <benchmark/benchmark.h>

#include <ndarray/ndarray.h>

namespace {

template <typename T>
struct Sum;
template <>
struct Sum<unsigned char> {
  using type = unsigned;
};
template <>
struct Sum<float> {
  using type = float;
};

template <typename T>
ArrayNT<T> MakeArray(int dimsNum, int roiKind) {
  CVector2<int> extents(dimsNum);
  if (dimsNum == 2) {
    extents[0] = 1024;
    extents[1] = 1024;
  } else {
    extents[0] = 128;
    extents[1] = 128;
    extents[2] = 64;
  }
  ArrayNT<T> a(extents);
  T* data = a.GetOriginPtr();
  for (int i = 0; i < a.GetNumEl(); ++i) data[i] = static_cast<T>(i % 7);
  if (roiKind != 0) {
    CVector2<int> starts(dimsNum), sizes(dimsNum);
    for (int d = 0; d < dimsNum; ++d) {
      starts[d] = 1;
      sizes[d] = extents[d] - 2;
    }
    if (roiKind == 2) sizes[0] = 3;
    a.SetRoi(starts, sizes);
  }
  return a;
}

template <typename T>
void BM_StriderWalk(benchmark::State& state) {
  const ArrayNT<T> a = MakeArray<T>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const T* origin = a.GetOriginPtr();
  Strider s = a.GetStrider();
  for (auto _ : state) {
    typename Sum<T>::type sum = 0;
    for (s.GotoStart(); !s.isEnd(); ++s) sum += origin[s.GetCurrentIndex()];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

// The same walk a run along dimension 0 at a time: the inner loop is the hand loop's.
template <typename T>
void BM_StriderRuns(benchmark::State& state) {
  const ArrayNT<T> a = MakeArray<T>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const T* origin = a.GetOriginPtr();
  Strider s = a.GetStrider();
  for (auto _ : state) {
    typename Sum<T>::type sum = 0;
    for (s.GotoStart(); !s.isEnd(); s.NextRun()) {
      const T* run = origin + s.GetCurrentIndex();
      for (int i = 0, n = s.GetRunLength(); i < n; ++i) sum += run[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

// The ROI of a 2-D or 3-D array as a hand-written loop sees it.
struct RoiBox {
  explicit RoiBox(const ArrayN& a)
      : s1(a.GetStep(1)), s2(a.GetStep(2)), x0(a.GetStartingPoint(0)), y0(a.GetStartingPoint(1)),
        z0(a.GetStartingPoint(2)), w(a.GetRoiSize(0)), h(a.GetRoiSize(1)),
        depth(a.GetDimsNum() > 2 ? a.GetRoiSize(2) : 1) {}
  int s1, s2, x0, y0, z0, w, h, depth;
};

// The compiler vectorises the 8-bit hand loop; the scalar variant shows the loop the Strider
// walk compares with element for element.
#if defined(__GNUC__) && !defined(__clang__)
#define NDARRAY_BENCH_SCALAR __attribute__((optimize("no-tree-vectorize")))
#else
#define NDARRAY_BENCH_SCALAR
#endif

template <typename T>
void BM_HandLoop(benchmark::State& state) {
  const ArrayNT<T> a = MakeArray<T>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const RoiBox box(a);
  const T* origin = a.GetOriginPtr();
  for (auto _ : state) {
    typename Sum<T>::type sum = 0;
    for (int z = box.z0; z < box.z0 + box.depth; ++z)
      for (int y = box.y0; y < box.y0 + box.h; ++y) {
        const T* row = origin + z * box.s2 + y * box.s1;
        for (int x = box.x0; x < box.x0 + box.w; ++x) sum += row[x];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

template <typename T>
NDARRAY_BENCH_SCALAR void BM_HandLoopScalar(benchmark::State& state) {
  const ArrayNT<T> a = MakeArray<T>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const RoiBox box(a);
  const T* origin = a.GetOriginPtr();
  for (auto _ : state) {
    typename Sum<T>::type sum = 0;
    for (int z = box.z0; z < box.z0 + box.depth; ++z)
      for (int y = box.y0; y < box.y0 + box.h; ++y) {
        const T* row = origin + z * box.s2 + y * box.s1;
        for (int x = box.x0; x < box.x0 + box.w; ++x) sum += row[x];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

void Shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dims", "roi"});
  for (int dims : {2, 3})
    for (int roi : {0, 1, 2}) b->Args({dims, roi});
}

}  // namespace

BENCHMARK_TEMPLATE(BM_StriderWalk, unsigned char)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_StriderRuns, unsigned char)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_HandLoop, unsigned char)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_HandLoopScalar, unsigned char)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_StriderWalk, float)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_StriderRuns, float)->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_HandLoop, float)->Apply(Shapes);
