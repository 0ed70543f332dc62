// Walking an array's ROI with Strider against hand-written loops over the same elements.
// The ROI is 256 x 256 x 32 inside a 512 x 512 x 64 array, starting at (128, 128, 16); a second
// ROI 3 elements wide (rows wrap every third element) shows the cost of the carry. Each iteration
// sums the ROI once. Benchmarks are named <walk>/<type>/<roi>:
//   walk    the element walk (operator++, GetCurrentIndex)
//   runs    the run walk (GetRunLength, NextRun)
//   hand    the hand-written row loop as the compiler builds it (vectorised at -O3)
//   scalar  the same loop compiled without vectorisation
#include <benchmark/benchmark.h>

#include <ndarray/ndarray.h>

#include "BenchRoi.h"

namespace {

template <typename T>
void BM_Walk(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bench::WalkSum(a));
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

// The same walk a run along dimension 0 at a time: the inner loop is the hand loop's.
template <typename T>
void BM_Runs(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bench::RunSum(a));
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

template <typename T>
NDARRAY_BENCH_LOOP typename bench::Sum<T>::type HandSum(const bench::RoiBox& box, const T* origin) {
  typename bench::Sum<T>::type sum = 0;
  for (int z = box.z0; z < box.z0 + box.depth; ++z)
    for (int y = box.y0; y < box.y0 + box.h; ++y) {
      const T* row = origin + z * box.s2 + y * box.s1;
      for (int x = box.x0; x < box.x0 + box.w; ++x) sum += row[x];
    }
  return sum;
}

// The hand loop once more, kept scalar: the loop an element walk compares with element for element.
template <typename T>
NDARRAY_BENCH_SCALAR typename bench::Sum<T>::type HandSumScalar(const bench::RoiBox& box,
                                                                const T* origin) {
  typename bench::Sum<T>::type sum = 0;
  for (int z = box.z0; z < box.z0 + box.depth; ++z)
    for (int y = box.y0; y < box.y0 + box.h; ++y) {
      const T* row = origin + z * box.s2 + y * box.s1;
      for (int x = box.x0; x < box.x0 + box.w; ++x) sum += row[x];
    }
  return sum;
}

template <typename T, bool scalar>
void BM_Hand(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(static_cast<int>(state.range(0)));
  const bench::RoiBox box(a);
  const T* origin = a.GetOriginPtr();
  for (auto _ : state) {
    benchmark::DoNotOptimize(origin);
    benchmark::DoNotOptimize(scalar ? HandSumScalar(box, origin) : HandSum(box, origin));
  }
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

void Rois(benchmark::internal::Benchmark* b) {
  b->ArgName("roi")->Arg(bench::kCubeRoi)->Arg(bench::kNarrowRoi);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Walk, unsigned char)->Name("walk/u8")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Runs, unsigned char)->Name("runs/u8")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Hand, unsigned char, false)->Name("hand/u8")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Hand, unsigned char, true)->Name("scalar/u8")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Walk, float)->Name("walk/f32")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Runs, float)->Name("runs/f32")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Hand, float, false)->Name("hand/f32")->Apply(Rois);
BENCHMARK_TEMPLATE(BM_Hand, float, true)->Name("scalar/f32")->Apply(Rois);
