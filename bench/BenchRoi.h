// The array and ROI the walk benchmarks share: 512 x 512 x 64 elements, ROI 256 x 256 x 32 from
// (128, 128, 16), or the same ROI only 3 elements wide.
#ifndef NDARRAY_BENCH_BENCHROI_H
#define NDARRAY_BENCH_BENCHROI_H

#include <ndarray/ndarray.h>

// The summing loops are functions of their own, called once per benchmark iteration, as module
// code would be: inlined into the benchmark loop, the sum handed to benchmark::DoNotOptimize would
// be kept in memory all through the loop. Each starts on a 64-byte boundary, ours, the hand loops
// and the peers' alike, so that where the linker happens to put a function does not decide its
// figure: the same float walk ran 1.3x slower with its loop across two 64-byte lines than within
// one.
#if defined(__GNUC__)
#define NDARRAY_BENCH_LOOP __attribute__((noinline, aligned(64)))
#else
#define NDARRAY_BENCH_LOOP
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define NDARRAY_BENCH_SCALAR NDARRAY_BENCH_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define NDARRAY_BENCH_SCALAR NDARRAY_BENCH_LOOP
#endif

namespace bench {

constexpr int kExtents[3] = {512, 512, 64};
constexpr int kRoiStarts[3] = {128, 128, 16};
constexpr int kRoiSizes[3] = {256, 256, 32};
constexpr int kCubeRoi = 0;
constexpr int kNarrowRoi = 1;

template <typename T>
struct Sum {
  using type = T;
};
template <>
struct Sum<unsigned char> {
  using type = unsigned;
};

template <typename T>
T ValueAt(int i) {
  return static_cast<T>(i % 7);
}

template <typename T>
ArrayNT<T> MakeRoiArray(int roiKind) {
  CVector2<int> extents(3), starts(3), sizes(3);
  for (int d = 0; d < 3; ++d) {
    extents[d] = kExtents[d];
    starts[d] = kRoiStarts[d];
    sizes[d] = kRoiSizes[d];
  }
  if (roiKind == kNarrowRoi) sizes[0] = 3;
  ArrayNT<T> a(extents);
  T* data = a.GetOriginPtr();
  for (int i = 0; i < a.GetNumEl(); ++i) data[i] = ValueAt<T>(i);
  a.SetRoi(starts, sizes);
  return a;
}

// The sum of the ROI by the element walk, as module code writes it.
template <typename T>
NDARRAY_BENCH_LOOP typename Sum<T>::type WalkSum(const ArrayNT<T>& a) {
  const T* origin = a.GetOriginPtr();
  typename Sum<T>::type sum = 0;
  for (Strider s = a.GetStrider(); !s.isEnd(); ++s) sum += origin[s.GetCurrentIndex()];
  return sum;
}

// The same sum a run along dimension 0 at a time: the inner loop is the hand loop's.
template <typename T>
NDARRAY_BENCH_LOOP typename Sum<T>::type RunSum(const ArrayNT<T>& a) {
  const T* origin = a.GetOriginPtr();
  typename Sum<T>::type sum = 0;
  for (Strider s = a.GetStrider(); !s.isEnd(); s.NextRun()) {
    const T* run = origin + s.GetCurrentIndex();
    for (int i = 0, n = s.GetRunLength(); i < n; ++i) sum += run[i];
  }
  return sum;
}

// The ROI of a 3-D array as a hand-written loop sees it.
struct RoiBox {
  explicit RoiBox(const ArrayN& a)
      : s1(a.GetStep(1)), s2(a.GetStep(2)), x0(a.GetStartingPoint(0)), y0(a.GetStartingPoint(1)),
        z0(a.GetStartingPoint(2)), w(a.GetRoiSize(0)), h(a.GetRoiSize(1)), depth(a.GetRoiSize(2)) {}
  int s1, s2, x0, y0, z0, w, h, depth;
};

}  // namespace bench

#endif
