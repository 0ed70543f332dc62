// The ROI walk of BenchRoi.h against the scan-order iterators of two peer libraries, in one run:
//   ours/walk, ours/runs     Strider element walk and run walk
//   vigra/scan               VIGRA: MultiArrayView::subarray, its StridedScanOrderIterator
//   itk/withindex            ITK: ImageRegionConstIteratorWithIndex over the region
// Each iteration sums the ROI once; names end in the element type (u8, f32).
#include <benchmark/benchmark.h>

#include <ndarray/ndarray.h>

#include "BenchRoi.h"

#if defined(NDARRAY_BENCH_VIGRA)
#include <vigra/multi_array.hxx>
#endif
#if defined(NDARRAY_BENCH_ITK)
#include <itkImage.h>
#include <itkImageRegionConstIteratorWithIndex.h>
#endif

#include <algorithm>

namespace {

// The array is built outside the timed loop. Every benchmark here reports 256 x 256 x 32 = 2097152
// items per iteration, so the rates compare directly.
template <typename T>
void BM_OursWalk(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(bench::kCubeRoi);
  for (auto _ : state) benchmark::DoNotOptimize(bench::WalkSum(a));
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

template <typename T>
void BM_OursRuns(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(bench::kCubeRoi);
  for (auto _ : state) benchmark::DoNotOptimize(bench::RunSum(a));
  state.SetItemsProcessed(state.iterations() * a.GetNumRoiEl());
}

#if defined(NDARRAY_BENCH_VIGRA)
template <typename T>
NDARRAY_BENCH_LOOP typename bench::Sum<T>::type VigraSum(
    const vigra::MultiArrayView<3, T, vigra::StridedArrayTag>& roi) {
  // Elements are at most 6, so the sum stays below 2097152 * 6 = 12582912. That is under 2^24, so
  // even the float sum is exact and does not depend on the order of the walk.
  typename bench::Sum<T>::type sum = 0;
  for (auto it = roi.begin(), end = roi.end(); it != end; ++it) sum += *it;
  return sum;
}

template <typename T>
void BM_Vigra(benchmark::State& state) {
  const ArrayNT<T> a = bench::MakeRoiArray<T>(bench::kCubeRoi);
  using Shape = typename vigra::MultiArrayShape<3>::type;
  const Shape shape(bench::kExtents[0], bench::kExtents[1], bench::kExtents[2]);
  const Shape start(bench::kRoiStarts[0], bench::kRoiStarts[1], bench::kRoiStarts[2]);
  // The stop corner is exclusive: (128, 128, 16) plus (256, 256, 32) gives (384, 384, 48).
  const Shape stop = start + Shape(bench::kRoiSizes[0], bench::kRoiSizes[1], bench::kRoiSizes[2]);
  // The view lies over our own array's memory, so both libraries walk the same layout. The cast is
  // needed because the view's element type is not const; VigraSum only reads.
  vigra::MultiArrayView<3, T> whole(shape, const_cast<T*>(a.GetOriginPtr()));
  const vigra::MultiArrayView<3, T, vigra::StridedArrayTag> roi = whole.subarray(start, stop);
  for (auto _ : state) benchmark::DoNotOptimize(VigraSum(roi));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(roi.size()));
}
#endif

#if defined(NDARRAY_BENCH_ITK)
template <typename T>
NDARRAY_BENCH_LOOP typename bench::Sum<T>::type ItkSum(const itk::Image<T, 3>* image,
                                                       const itk::ImageRegion<3>& roi) {
  typename bench::Sum<T>::type sum = 0;
  // The iterator is built inside the timed function, as the Strider is in WalkSum, so its set-up
  // counts for both.
  itk::ImageRegionConstIteratorWithIndex<itk::Image<T, 3>> it(image, roi);
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) sum += it.Get();
  return sum;
}

template <typename T>
void BM_Itk(benchmark::State& state) {
  using Image = itk::Image<T, 3>;
  typename Image::RegionType whole;
  typename Image::RegionType roi;
  // ITK describes a region by start index and size, so no end corner is computed as for VIGRA.
  for (unsigned d = 0; d < 3; ++d) {
    whole.SetIndex(d, 0);
    whole.SetSize(d, bench::kExtents[d]);
    roi.SetIndex(d, bench::kRoiStarts[d]);
    roi.SetSize(d, bench::kRoiSizes[d]);
  }
  typename Image::Pointer image = Image::New();
  // The regions must be set before Allocate, which sizes the buffer from them, and the buffer
  // pointer is fetched only after that.
  image->SetRegions(whole);
  image->Allocate();
  T* data = image->GetBufferPointer();
  const int n = bench::kExtents[0] * bench::kExtents[1] * bench::kExtents[2];
  // The whole buffer is filled in memory order, as MakeRoiArray does, so the ROI holds the same
  // values at the same places. n is 16777216, well within int.
  for (int i = 0; i < n; ++i) data[i] = bench::ValueAt<T>(i);
  // T is given explicitly because it cannot be deduced from the smart pointer, which then converts
  // to the plain pointer ItkSum takes.
  for (auto _ : state) benchmark::DoNotOptimize(ItkSum<T>(image, roi));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(roi.GetNumberOfPixels()));
}
#endif

}  // namespace

BENCHMARK_TEMPLATE(BM_OursWalk, unsigned char)->Name("ours/walk/u8");
BENCHMARK_TEMPLATE(BM_OursRuns, unsigned char)->Name("ours/runs/u8");
BENCHMARK_TEMPLATE(BM_OursWalk, float)->Name("ours/walk/f32");
BENCHMARK_TEMPLATE(BM_OursRuns, float)->Name("ours/runs/f32");
#if defined(NDARRAY_BENCH_VIGRA)
BENCHMARK_TEMPLATE(BM_Vigra, unsigned char)->Name("vigra/scan/u8");
BENCHMARK_TEMPLATE(BM_Vigra, float)->Name("vigra/scan/f32");
#endif
#if defined(NDARRAY_BENCH_ITK)
BENCHMARK_TEMPLATE(BM_Itk, unsigned char)->Name("itk/withindex/u8");
BENCHMARK_TEMPLATE(BM_Itk, float)->Name("itk/withindex/f32");
#endif
