// Flat dilation and erosion of imageops beside OpenCV's, one thread each, on the same random
// images, and the 3-D passes beside a memcpy of the volume:
//   morph/<case>/ours, morph/<case>/opencv    one operation per iteration (OpenCV where found)
//   volume/<case>/ours, volume/<type>_256x256x64/memcpy   256 x 256 x 64, u8 and f32
// Before the first iteration of a pair, the outputs of both are compared (the neighbourhoods are
// symmetric, so reflection plays no part): a difference fails the benchmark. Every image starts
// on a 64-byte boundary, as the arrays of our runtime layer and OpenCV's matrices do.
#include <benchmark/benchmark.h>

#include <blockpar/CThreadPool.h>
#include <imageops/Morphology.h>
#include <ndarray/ndarray.h>

#if defined(NDARRAY_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstddef>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Elements on a 64-byte boundary.
template <typename T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  // Containers may convert the allocator to one for another element type. It holds no state, so
  // there is nothing to carry over.
  template <typename U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(std::size_t n) {
    // Memory from the aligned form of operator new must go back through the aligned form of delete
    // with the same alignment, so the 64 here and in deallocate have to change together.
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{64}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{64}); }
  // Any instance can free what another allocated, so vectors may hand their buffers to each other
  // when moved or swapped.
  template <typename U>
  bool operator==(const Aligned64<U>&) const { return true; }
  template <typename U>
  bool operator!=(const Aligned64<U>&) const { return false; }
};

template <typename T>
using Image = std::vector<T, Aligned64<T>>;

// Mask turns each value into a set of members. Box and Cross serve images and volumes alike, Disk
// and Line ignore the third dimension, and the two balls are meant for size 3.
enum class Shape { Box, Cross, Disk, Line, Ball18, Ball6 };

struct Case {
  const char* name;
  int width;   // along memory (dimension 0; OpenCV's columns)
  int height;  // dimension 1 (OpenCV's rows)
  int depth;   // dimension 2; 1 for images
  Shape shape;
  int size;
  bool dilate;
  bool f32;
};

// The cases of the comparison; the disk is r^2 <= 56 in a 15 x 15 square.
const Case kCases[] = {
    {"u8_1024_box3_dilate", 1024, 1024, 1, Shape::Box, 3, true, false},
    {"u8_1024_box3_erode", 1024, 1024, 1, Shape::Box, 3, false, false},
    {"u8_1024_cross3_dilate", 1024, 1024, 1, Shape::Cross, 3, true, false},
    {"u8_1024_disk15_dilate", 1024, 1024, 1, Shape::Disk, 15, true, false},
    {"u8_1024_disk15_erode", 1024, 1024, 1, Shape::Disk, 15, false, false},
    {"u8_1024_line31_erode", 1024, 1024, 1, Shape::Line, 31, false, false},
    {"u8_1024_line31_dilate", 1024, 1024, 1, Shape::Line, 31, true, false},
    {"f32_1024_box3_dilate", 1024, 1024, 1, Shape::Box, 3, true, true},
    {"f32_1024_box3_erode", 1024, 1024, 1, Shape::Box, 3, false, true},
    {"f32_1024_disk15_dilate", 1024, 1024, 1, Shape::Disk, 15, true, true},
    {"u8_4096_box3_dilate", 4096, 4096, 1, Shape::Box, 3, true, false},
    {"u8_4096_disk15_dilate", 4096, 4096, 1, Shape::Disk, 15, true, false},
    {"f32_4096_box3_dilate", 4096, 4096, 1, Shape::Box, 3, true, true},
    {"u8_1024_cross3_erode", 1024, 1024, 1, Shape::Cross, 3, false, false},
    {"f32_1024_cross3_dilate", 1024, 1024, 1, Shape::Cross, 3, true, true},
    {"u8_4096_cross3_dilate", 4096, 4096, 1, Shape::Cross, 3, true, false},
    {"f32_4096_cross3_dilate", 4096, 4096, 1, Shape::Cross, 3, true, true},
};

// Register takes entries 0 and 4 as the u8 and f32 volumes for the memcpy figures, so a reordering
// here has to be followed there.
const Case kVolumes[] = {
    {"u8_256x256x64_box3_dilate", 256, 256, 64, Shape::Box, 3, true, false},
    {"u8_256x256x64_ball18_dilate", 256, 256, 64, Shape::Ball18, 3, true, false},
    {"u8_256x256x64_ball6_dilate", 256, 256, 64, Shape::Ball6, 3, true, false},
    {"u8_256x256x64_box3_erode", 256, 256, 64, Shape::Box, 3, false, false},
    {"f32_256x256x64_box3_dilate", 256, 256, 64, Shape::Box, 3, true, true},
    {"f32_256x256x64_ball18_dilate", 256, 256, 64, Shape::Ball18, 3, true, true},
};

// The neighbourhood as a mask in our element order (dimension 0 fastest).
std::vector<unsigned char> Mask(const Case& c, CVector2<int>& extents) {
  // r is the reach on either side of the centre: size 15 gives 7, size 31 gives 15. Sizes are odd
  // so that a centre element exists.
  const int n = c.size, r = (n - 1) / 2;
  const int nd = c.depth > 1 ? 3 : 2;
  extents.Resize(nd);
  extents[0] = n;
  // A line is a single row along dimension 0, 31 x 1 for size 31, so dy is held at 0 below.
  extents[1] = c.shape == Shape::Line ? 1 : n;
  if (nd == 3) extents[2] = n;
  std::vector<unsigned char> mask(static_cast<std::size_t>(n) * extents[1] * (nd == 3 ? n : 1));
  std::size_t i = 0;
  for (int z = 0; z < (nd == 3 ? n : 1); ++z)
    for (int y = 0; y < extents[1]; ++y)
      for (int x = 0; x < n; ++x, ++i) {
        const int dx = x - r, dy = c.shape == Shape::Line ? 0 : y - r, dz = nd == 3 ? z - r : 0;
        // Counts the axes on which the element lies off centre. In a 3 x 3 x 3 cube a face
        // neighbour gives 1, an edge neighbour 2 and a corner 3, so Ball18 drops the 8 corners and
        // keeps 18 neighbours plus the centre, and Ball6 keeps 6 plus the centre.
        const int far = (dx != 0) + (dy != 0) + (dz != 0);
        switch (c.shape) {
          case Shape::Box: mask[i] = 1; break;
          case Shape::Line: mask[i] = 1; break;
          case Shape::Cross: mask[i] = far <= 1; break;
          case Shape::Ball18: mask[i] = far <= 2; break;
          case Shape::Ball6: mask[i] = far <= 1; break;
          // With r = 7 the offset (7, 2) gives 53 and is a member, while (7, 3) gives 58 and is
          // not.
          case Shape::Disk: mask[i] = dx * dx + dy * dy <= 56; break;
        }
      }
  return mask;
}

template <typename T>
Image<T> RandomData(std::size_t n) {
  // The seed is fixed so that separate calls yield the same image; both sides of a pair are timed
  // on equal data without sharing a buffer.
  std::mt19937 rng(42);
  Image<T> v(n);
  // Only the low 8 bits are kept, so float images hold whole numbers from 0 to 255, with no NaN or
  // negative zero to upset the bytewise comparison in BM_OpenCV.
  for (T& x : v) x = static_cast<T>(rng() & 255u);
  return v;
}

template <typename T>
ArrayNT<T> View(Image<T>& data, const Case& c) {
  CVector2<int> e(c.depth > 1 ? 3 : 2);
  e[0] = c.width;
  e[1] = c.height;
  if (c.depth > 1) e[2] = c.depth;
  // The array starts with no extents and is then pointed at the vector's storage. Ours relies on
  // its results landing in that vector, which must therefore outlive the view and not be resized
  // meanwhile.
  ArrayNT<T> a(CVector2<int>(0));
  a.Wrap(data.data(), e);
  return a;
}

template <typename T>
void Ours(const Case& c, const Image<T>& in, Image<T>& out) {
  CVector2<int> ke;
  // nhood wraps this buffer, so the mask has to live until the operation returns.
  std::vector<unsigned char> mask = Mask(c, ke);
  ArrayNT<unsigned char> nhood(CVector2<int>(0));
  nhood.Wrap(mask.data(), ke);
  // View takes a mutable vector, hence the cast; the result is held as a const array and serves as
  // input only.
  const ArrayNT<T> input = View(const_cast<Image<T>&>(in), c);
  ArrayNT<T> output = View(out, c);
  if (c.dilate)
    imageops::Dilate(input, nhood, output);
  else
    imageops::Erode(input, nhood, output);
}

template <typename T>
void BM_Ours(benchmark::State& state, Case c) {
  CThreadPool::SetThreadCount(1);  // one thread, as OpenCV's side
  const std::size_t n = static_cast<std::size_t>(c.width) * c.height * c.depth;
  const Image<T> in = RandomData<T>(n);
  Image<T> out(n);
  // Each iteration also rebuilds the mask and the views. The largest mask has 225 elements against
  // at least 1024 x 1024 in the image.
  for (auto _ : state) {
    Ours(c, in, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n * sizeof(T)));
}

#if defined(NDARRAY_BENCH_OPENCV)
// Two-dimensional only: the depth is left out of the element count, so it is registered for
// kCases, where every depth is 1.
template <typename T>
void BM_OpenCV(benchmark::State& state, Case c) {
  cv::setNumThreads(1);
  const std::size_t n = static_cast<std::size_t>(c.width) * c.height;
  Image<T> in = RandomData<T>(n);
  Image<T> ours(n);
  Ours(c, in, ours);
  CVector2<int> ke;
  std::vector<unsigned char> mask = Mask(c, ke);
  // Picked by element size, which is enough for unsigned char and float, the two types registered.
  // Another 4-byte type would be taken for float.
  const int type = sizeof(T) == 1 ? CV_8U : CV_32F;
  // OpenCV takes rows before columns, so height comes first here and ke[1] before ke[0] in the
  // kernel. Both matrices use the vectors' memory without copying it.
  const cv::Mat src(c.height, c.width, type, in.data());
  const cv::Mat kernel(ke[1], ke[0], CV_8U, mask.data());
  // Allocated at its final size and type, so the timed calls reuse the buffer.
  cv::Mat dst(c.height, c.width, type);
  auto run = [&] {
    if (c.dilate)
      cv::dilate(src, dst, kernel);
    else
      cv::erode(src, dst, kernel);
  };
  // An untimed run supplies the output for the comparison and warms up OpenCV before the loop.
  run();
  if (std::memcmp(dst.data, ours.data(), n * sizeof(T)) != 0) {
    state.SkipWithError("the outputs of imageops and OpenCV differ");
    return;
  }
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n * sizeof(T)));
}
#endif

void BM_Memcpy(benchmark::State& state, Case c) {
  // n counts bytes, not elements: 4 MiB for the u8 volume and 16 MiB for the f32 one, the same
  // amounts BM_Ours reports per iteration.
  const std::size_t n =
      static_cast<std::size_t>(c.width) * c.height * c.depth * (c.f32 ? sizeof(float) : 1);
  const Image<unsigned char> in = RandomData<unsigned char>(n);
  Image<unsigned char> out(n);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

int Register() {
  for (const Case& c : kCases) {
    const std::string name = std::string("morph/") + c.name;
    if (c.f32) {
      benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_Ours<float>, c);
#if defined(NDARRAY_BENCH_OPENCV)
      benchmark::RegisterBenchmark((name + "/opencv").c_str(), BM_OpenCV<float>, c);
#endif
    } else {
      benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_Ours<unsigned char>, c);
#if defined(NDARRAY_BENCH_OPENCV)
      benchmark::RegisterBenchmark((name + "/opencv").c_str(), BM_OpenCV<unsigned char>, c);
#endif
    }
  }
  for (const Case& c : kVolumes)
    benchmark::RegisterBenchmark((std::string("volume/") + c.name + "/ours").c_str(),
                                 c.f32 ? BM_Ours<float> : BM_Ours<unsigned char>, c);
  benchmark::RegisterBenchmark("volume/u8_256x256x64/memcpy", BM_Memcpy, kVolumes[0]);
  benchmark::RegisterBenchmark("volume/f32_256x256x64/memcpy", BM_Memcpy, kVolumes[4]);
  return 0;
}

// Initialising this constant is what calls Register, before main runs. The tables above are
// constant data and so are ready by then.
[[maybe_unused]] const int kRegistered = Register();

}  // namespace
