#ifndef IMAGEOPS_SRC_VOLUMEMORPHOLOGY_H
#define IMAGEOPS_SRC_VOLUMEMORPHOLOGY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <blockpar/blockpar.h>
#include <imageops/Morphology.h>
#include <ndarray/ndarray.h>

#include "RowKernels.h"

namespace imageops {
namespace detail {

/// Flat morphology of a volume by a neighbourhood within 3 x 3 x 3, read once and written once.
///
///     if (FitsVolumePass(kernel.GetDims()))
///       VolumePass(/*maximum=*/true, in, out, kernel, centre, pad);
///
/// The neighbourhood is laid out as Morphology lays it out for the input (packed, the input's
/// dimension count, cropped to what can reach inside); it fits when its extents have at least 3 dimensions,
/// extents of at most 3 in dimensions 0, 1 and 2, more than 1 in dimension 2 and 1 beyond.
/// Every output row (dimension 0) is made from the few input rows it reads, in rows of the size
/// of one row that stay in L1:
/// - a box is separable: the line along dimension 2 of each input row is made once into a ring of
///   3 rows, the line along dimension 1 is the extreme of the ring rows, and the line along
///   dimension 0 reads that row at its shifts (the row's outside reads as the identity);
/// - any other neighbourhood groups the input rows it reads by their members along dimension 0:
///   the rows of one group are combined into one row first, which is then read at its shifts, and
///   rows read at offset 0 only are read directly.
/// The volume is walked in bands of rows in dimension 1 (the whole slice when 3 slices of it fit
/// in L2), slice after slice, so that the input rows an output row reads are still in cache; the
/// slices (dimension 2 and above, flattened) are split into slabs run as block tasks of one
/// CTOperation, each writing its own slices. The loops are chosen once per process: AVX2 where
/// the CPU has it, the baseline elsewhere and on Windows.
/// With AVX2, u8 rows of a multiple of 32 elements take the box, the 18- and the 6-neighbourhood in
/// steps of two output rows, one loop over the row per step (Rows2SliceU8): the lines along
/// dimensions 2 and 1 and the shifts along dimension 0 stay in registers, the pairs of rows both
/// output rows read are combined once, and only one row per input row (a ring) goes through L1.
/// The 3 x 3 x 3 box goes two slices at a time instead (PairSliceU8), one row of each per step:
/// each input row is then loaded for two output slices, 2 input loads per output element in
/// place of 3, which is what the step's time follows once the slices no longer fit in L1.
/// With AVX-512 and VBMI, rows of 64 to 256 elements (a multiple of 64) keep the pair's rows in
/// registers instead: the lines along dimension 2 of the last two input rows stay there from step
/// to step, so that no ring goes through memory, and each neighbour along dimension 0 is one byte
/// permute across the vector and the one beside it. Where the output is larger than a core's L2
/// (1 MiB) and on a 64-byte boundary, the pairs' steps (AVX2 or AVX-512) write it with
/// non-temporal stores: a line of the output is then not read into the caches before it is
/// written.
bool FitsVolumePass(const CVector2<int>& extents);

/// True where the AVX2 loops run: x86-64 with GCC or Clang, not Windows, a CPU with AVX2, and no
/// IMAGEOPS_ISA=baseline in the environment (ChosenInstructionSet).
bool VolumeUsesAvx2();

// The operations: the row kernels' Apply and kMaximum, with the identity of the operation and
// Clean, which turns a NaN into the identity (a no-op for integer types).
template <typename T>
struct VolumeMax : MaxPick<T> {
  static constexpr T Identity() { return DilationIdentity<T>(); }
  static T Clean(T v) {
    return std::is_floating_point<T>::value ? MaxPick<T>::Apply(Identity(), v) : v;
  }
};
template <typename T>
struct VolumeMin : MinPick<T> {
  static constexpr T Identity() { return ErosionIdentity<T>(); }
  static T Clean(T v) {
    return std::is_floating_point<T>::value ? MinPick<T>::Apply(Identity(), v) : v;
  }
};

/// The row loops of the volume pass for one type and operation, over n contiguous elements.
/// `start` begins at `init` (so a NaN never enters), `pair` at its first source (which must hold
/// no NaN), `fold` at dst.
template <typename T>
struct VolumeLoops {
  void (*start1)(T* dst, T init, const T* a, int n);
  void (*start2)(T* dst, T init, const T* a, const T* b, int n);
  void (*start3)(T* dst, T init, const T* a, const T* b, const T* c, int n);
  void (*pair2)(T* dst, const T* a, const T* b, int n);
  void (*pair3)(T* dst, const T* a, const T* b, const T* c, int n);
  void (*fold1)(T* dst, const T* a, int n);
  void (*fold2)(T* dst, const T* a, const T* b, int n);
  void (*fold3)(T* dst, const T* a, const T* b, const T* c, int n);
  // One step of the 3 x 3 x 3 box: zNew = the line of a, b, c (dimension 2); xNew = the line of
  // zPrev (dimension 0, read at -1, 0, +1); out = Pick(pad, xA, xB, xNew) (dimension 1).
  void (*boxStep)(T* zNew, T* xNew, T* out, const T* a, const T* b, const T* c, const T* zPrev,
                  const T* xA, const T* xB, T pad, int n);
  // One step of the 18-neighbourhood (3 x 3 x 3 without its corners): wNew = Pick(a, b) (the
  // slices on either side); vNew = Pick(c0, c1, c2, wPrev) (the column along dimension 1 and
  // the slices' extreme); out = Pick(pad, vPrev at -1, 0, +1, wOld, wPrev).
  void (*ball18Step)(T* wNew, T* vNew, T* out, const T* a, const T* b, const T* c0, const T* c1,
                     const T* c2, const T* wPrev, const T* wOld, const T* vPrev, T pad, int n);
  // One step of the 6-neighbourhood: vNew = c (NaN as the identity); out = Pick(pad, vPrev at
  // -1, 0, +1, u, c, a, b).
  void (*ball6Step)(T* vNew, T* out, const T* c, const T* vPrev, const T* u, const T* a,
                    const T* b, T pad, int n);
};

namespace volume {

// Written once, compiled for the baseline and, where it may run, for AVX2 (vectorised at -O3).
#define IMAGEOPS_VOLUME_LOOPS(SUFFIX, ATTRIBUTES)                                                  \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Start1##SUFFIX(T* __restrict d, T init, const T* __restrict a, int n) {         \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(init, a[i]);                                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Start2##SUFFIX(T* __restrict d, T init, const T* __restrict a,                  \
                                 const T* __restrict b, int n) {                                  \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(P::Apply(init, a[i]), b[i]);                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Start3##SUFFIX(T* __restrict d, T init, const T* __restrict a,                  \
                                 const T* __restrict b, const T* __restrict c, int n) {           \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(P::Apply(P::Apply(init, a[i]), b[i]), c[i]);      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Pair2##SUFFIX(T* __restrict d, const T* __restrict a, const T* __restrict b,    \
                                int n) {                                                          \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(a[i], b[i]);                                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Pair3##SUFFIX(T* __restrict d, const T* __restrict a, const T* __restrict b,    \
                                const T* __restrict c, int n) {                                   \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(P::Apply(a[i], b[i]), c[i]);                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Fold1##SUFFIX(T* __restrict d, const T* __restrict a, int n) {                  \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(d[i], a[i]);                                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Fold2##SUFFIX(T* __restrict d, const T* __restrict a, const T* __restrict b,    \
                                int n) {                                                          \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(P::Apply(d[i], a[i]), b[i]);                      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Fold3##SUFFIX(T* __restrict d, const T* __restrict a, const T* __restrict b,    \
                                const T* __restrict c, int n) {                                   \
    for (int i = 0; i < n; ++i) d[i] = P::Apply(P::Apply(P::Apply(d[i], a[i]), b[i]), c[i]);      \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void BoxStep##SUFFIX(T* __restrict zNew, T* __restrict xNew, T* __restrict out,      \
                                  const T* __restrict a, const T* __restrict b,                   \
                                  const T* __restrict c, const T* __restrict zPrev,               \
                                  const T* __restrict xA, const T* __restrict xB, T pad, int n) { \
    for (int i = 0; i < n; ++i) {                                                                 \
      const T z = P::Apply(P::Apply(P::Clean(a[i]), b[i]), c[i]);                                 \
      const T x = P::Apply(P::Apply(zPrev[i - 1], zPrev[i]), zPrev[i + 1]);                       \
      zNew[i] = z;                                                                                \
      xNew[i] = x;                                                                                \
      out[i] = P::Apply(P::Apply(P::Apply(pad, xA[i]), xB[i]), x);                                \
    }                                                                                             \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Ball18Step##SUFFIX(                                                             \
      T* __restrict wNew, T* __restrict vNew, T* __restrict out, const T* __restrict a,           \
      const T* __restrict b, const T* __restrict c0, const T* __restrict c1,                      \
      const T* __restrict c2, const T* __restrict wPrev, const T* __restrict wOld,                \
      const T* __restrict vPrev, T pad, int n) {                                                  \
    for (int i = 0; i < n; ++i) {                                                                 \
      const T w = P::Apply(P::Clean(a[i]), b[i]);                                                 \
      const T wp = wPrev[i];                                                                      \
      const T v = P::Apply(P::Apply(P::Apply(P::Clean(c0[i]), c1[i]), c2[i]), wp);                \
      T o = P::Apply(P::Apply(P::Apply(pad, vPrev[i - 1]), vPrev[i]), vPrev[i + 1]);              \
      wNew[i] = w;                                                                                \
      vNew[i] = v;                                                                                \
      out[i] = P::Apply(P::Apply(o, wOld[i]), wp);                                                \
    }                                                                                             \
  }                                                                                               \
  template <typename T, typename P>                                                               \
  ATTRIBUTES void Ball6Step##SUFFIX(T* __restrict vNew, T* __restrict out, const T* __restrict c, \
                                    const T* __restrict vPrev, const T* __restrict u,             \
                                    const T* __restrict a, const T* __restrict b, T pad, int n) { \
    for (int i = 0; i < n; ++i) {                                                                 \
      const T o = P::Apply(P::Apply(P::Apply(pad, vPrev[i - 1]), vPrev[i]), vPrev[i + 1]);        \
      vNew[i] = P::Clean(c[i]);                                                                   \
      out[i] = P::Apply(P::Apply(P::Apply(P::Apply(o, u[i]), c[i]), a[i]), b[i]);                 \
    }                                                                                             \
  }

IMAGEOPS_VOLUME_LOOPS(Base, )
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define IMAGEOPS_VOLUME_AVX2 1
IMAGEOPS_VOLUME_LOOPS(Avx2, __attribute__((target("avx2"))))
#endif
#undef IMAGEOPS_VOLUME_LOOPS

#if defined(IMAGEOPS_VOLUME_AVX2)
// Rows [y0, y1) of one output slice of u8 (rows of n0 elements, n0 a multiple of 32) for the
// 3 x 3 x 3 box (members 27), the 18- or the 6-neighbourhood, in steps of two output rows y and
// y + 1, each one loop over the row with everything between the loads and the output in registers.
// slice holds row 0 of the slices before, at and after the output's (null outside the volume,
// read as identityRow, which also stands for rows outside the slice). A ring keeps one row per
// input row from step to step: the line along dimension 2 (the box) or the extreme of the slices
// on either side (the balls); a step reads those of rows y - 1 and y and makes those
// of rows y + 1 and y + 2. Pairs of rows both output rows read are combined once. The second
// output row of a step past y1 goes to scratch.
struct Rows2Slice {
  const unsigned char* slice[3];
  const unsigned char* identityRow;
  unsigned char* ring[4];
  unsigned char* out;  // row 0 of the output slice
  unsigned char* scratch;
  int n0, n1, y0, y1;
  unsigned char pad, identity;
};
void Rows2SliceU8(bool maximum, int members, const Rows2Slice& args);

// Rows [y0, y1) of two neighbouring output slices of u8 (rows of n0 elements, n0 a multiple of
// 32) for the 3 x 3 x 3 box, one output row of each per step: the 4 input slices they read
// (slice[0 .. 3]: the slices before, at, after and two after the first output's; null outside
// the volume, read as identityRow) load each input row once for both outputs, and the middle
// pair's extreme serves both lines along dimension 2. A ring per output slice keeps the lines
// along dimension 2 of input rows y - 1 and y; a step makes those of row y + 1. With `stream`
// (both output slices on a 64-byte boundary) the steps write the output past the caches.
struct PairSlice {
  const unsigned char* slice[4];
  const unsigned char* identityRow;
  unsigned char* ring[6];
  unsigned char* out[2];  // row 0 of each output slice
  int n0, n1, y0, y1;
  unsigned char pad, identity;
  bool stream;
};
void PairSliceU8(bool maximum, const PairSlice& args);
#endif

template <typename T, typename P>
VolumeLoops<T> Choose() {
#if defined(IMAGEOPS_VOLUME_AVX2)
  if (VolumeUsesAvx2())
    return {Start1Avx2<T, P>, Start2Avx2<T, P>, Start3Avx2<T, P>, Pair2Avx2<T, P>,
            Pair3Avx2<T, P>,  Fold1Avx2<T, P>,  Fold2Avx2<T, P>,  Fold3Avx2<T, P>,
            BoxStepAvx2<T, P>, Ball18StepAvx2<T, P>, Ball6StepAvx2<T, P>};
#endif
  return {Start1Base<T, P>, Start2Base<T, P>, Start3Base<T, P>, Pair2Base<T, P>,
          Pair3Base<T, P>,  Fold1Base<T, P>,  Fold2Base<T, P>,  Fold3Base<T, P>,
          BoxStepBase<T, P>, Ball18StepBase<T, P>, Ball6StepBase<T, P>};
}

// dst = the extreme of s[0 .. count), count >= 1, starting at *init when given; without it
// s[0] must hold no NaN. dst is none of the sources.
template <typename T>
void Combine(const VolumeLoops<T>& k, T* dst, const T* init, const T* const* s, int count,
             int n) {
  int i;
  if (init) {
    i = std::min(count, 3);
    if (i == 1) k.start1(dst, *init, s[0], n);
    else if (i == 2) k.start2(dst, *init, s[0], s[1], n);
    else k.start3(dst, *init, s[0], s[1], s[2], n);
  } else {
    i = std::min(count, 3);
    if (i == 1) std::copy(s[0], s[0] + n, dst);
    else if (i == 2) k.pair2(dst, s[0], s[1], n);
    else k.pair3(dst, s[0], s[1], s[2], n);
  }
  for (; i + 3 <= count; i += 3) k.fold3(dst, s[i], s[i + 1], s[i + 2], n);
  if (i + 2 == count) k.fold2(dst, s[i], s[i + 1], n);
  else if (i + 1 == count) k.fold1(dst, s[i], n);
}

// The neighbourhood as offsets of the elements read: for each pair (dy, dz) in [-1, 1]^2 the bits
// of the offsets dx read (bit dx + 1).
struct Reach {
  unsigned char rows[3][3] = {};  // [dz + 1][dy + 1]
  bool box = false;
};

Reach ReachOf(bool maximum, const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre);

// The volume as the pass sees it: rows of n0, slices of n1 rows, `slices` slices of which runs of
// n2 belong together (dimension 2; the dimensions above it flattened).
struct Geometry {
  int n0, n1, n2;
  int slices;
  int band;     // rows of dimension 1 per band
  bool stream;  // whether the output is written past the caches where a loop can
};

template <typename T, typename P>
class VolumeSlab {
public:
  VolumeSlab(const VolumeLoops<T>& k, const Reach& reach, const Geometry& g, const T* in, T* out,
             T pad)
      : k_(k), reach_(reach), g_(g), in_(in), out_(out), pad_(pad) {}

  // Slices [first, last), band after band.
  void Run(int first, int last) {
    const std::size_t width = static_cast<std::size_t>(g_.n0) + 2;  // a row and its outside
    buffer_.assign(width * kRows, P::Identity());
    for (int r = 0; r < kRows; ++r) rows_[r] = buffer_.data() + r * width + 1;
    for (int y0 = 0; y0 < g_.n1; y0 += g_.band) {
      const int y1 = std::min(g_.n1, y0 + g_.band);
      for (int w = first; w < last; ++w) {
#if defined(IMAGEOPS_VOLUME_AVX2)
        // Two slices of the same volume at once where both are this slab's.
        if (TakesPairs() && w + 1 < last && (w + 1) % g_.n2 != 0) {
          BoxPair(w, y0, y1);
          ++w;
          continue;
        }
#endif
        if (reach_.box)
          BoxSlice(w, y0, y1);
        else
          GroupSlice(w, y0, y1);
      }
    }
  }

private:
  // A row combined into a temporary is read at its shifts kDelay rows later: a load that straddles
  // stores still in flight would wait for them.
  static constexpr int kDelay = 2;
  static constexpr int kSlots = kDelay + 1;
  static constexpr int kRows = 6 * kSlots + 1;  // the last: the identity, never written

  // NaN is replaced by the identity only when the type has one.
  static const T* Clean(const T& identity) {
    return std::is_floating_point<T>::value ? &identity : nullptr;
  }

  const T* InRow(int w, int y) const {
    return in_ + (static_cast<std::ptrdiff_t>(w) * g_.n1 + y) * g_.n0;
  }
  T* OutRow(int w, int y) const {
    return out_ + (static_cast<std::ptrdiff_t>(w) * g_.n1 + y) * g_.n0;
  }

  // The box: a ring of lines along dimension 2 (rows_[0..2], by input row modulo 3), their
  // extreme along dimension 1 (rows_[3 ..], one per row in flight), then the line along
  // dimension 0 into the output.
  void BoxSlice(int w, int y0, int y1) {
    const int z = w % g_.n2;
    int zLo = 2, zHi = 0, yLo = 2, yHi = 0, xLo = 2, xHi = 0;
    for (int dz = 0; dz < 3; ++dz)
      for (int dy = 0; dy < 3; ++dy) {
        const unsigned bits = reach_.rows[dz][dy];
        if (!bits) continue;
        zLo = std::min(zLo, dz), zHi = std::max(zHi, dz);
        yLo = std::min(yLo, dy), yHi = std::max(yHi, dy);
        for (int dx = 0; dx < 3; ++dx)
          if (bits & (1u << dx)) xLo = std::min(xLo, dx), xHi = std::max(xHi, dx);
      }
    zLo = std::max(zLo - 1, -z);
    zHi = std::min(zHi - 1, g_.n2 - 1 - z);
    if (xLo == 0 && xHi == 2 && yLo == 0 && yHi == 2) return FullBoxSlice(w, y0, y1, zLo, zHi);
    const T identity = P::Identity();
    int tags[3] = {-1, -1, -1};
    for (int y = y0; y < y1 + kDelay; ++y) {
      if (y < y1) {
        const int a = std::max(y + yLo - 1, 0), b = std::min(y + yHi - 1, g_.n1 - 1);
        const T* s[3];
        int count = 0;
        for (int yy = a; yy <= b; ++yy) {
          T* ring = rows_[yy % 3];
          if (tags[yy % 3] != yy) {
            const T* zs[3];
            int zc = 0;
            for (int dz = zLo; dz <= zHi; ++dz) zs[zc++] = InRow(w + dz, yy);
            Combine(k_, ring, Clean(identity), zs, zc, g_.n0);
            tags[yy % 3] = yy;
          }
          s[count++] = ring;
        }
        Combine(k_, rows_[3 + y % kSlots], static_cast<const T*>(nullptr), s, count, g_.n0);
      }
      const int done = y - kDelay;
      if (done < y0) continue;
      const T* line = rows_[3 + done % kSlots];
      const T* xs[3];
      int xc = 0;
      for (int dx = xLo; dx <= xHi; ++dx) xs[xc++] = line + (dx - 1);
      Combine(k_, OutRow(w, done), &pad_, xs, xc, g_.n0);
    }
  }

  // The box of extent 3 in dimensions 0 and 1 (and zLo .. zHi along dimension 2): one step per
  // row r makes the line along dimension 2 of input row r, the line along dimension 0 of row
  // r - 1 (made a step earlier, so no load straddles stores in flight) and output row r - 2.
  // Rows and slices outside the array read as a row of the identity; the steps for output rows
  // outside [y0, y1) write to a scratch row.
  void FullBoxSlice(int w, int y0, int y1, int zLo, int zHi) {
#if defined(IMAGEOPS_VOLUME_AVX2)
    if (TakesRows2()) return Rows2Slice(w, y0, y1, zLo, zHi, 27);
#endif
    const T* identity = rows_[kRows - 1];
    T *zPrev = rows_[0], *zNew = rows_[1];
    T *xA = rows_[2], *xB = rows_[3], *xNew = rows_[4];
    T* scratch = rows_[5];
    const T* base[3] = {};
    for (int dz = zLo; dz <= zHi; ++dz) base[dz + 1] = InRow(w + dz, 0);
    const std::ptrdiff_t n0 = g_.n0;
    for (int r = y0 - 1; r <= y1 + 1; ++r) {
      const bool inside = r >= 0 && r < g_.n1;
      const T* s0 = inside && base[0] ? base[0] + r * n0 : identity;
      const T* s1 = inside ? base[1] + r * n0 : identity;
      const T* s2 = inside && base[2] ? base[2] + r * n0 : identity;
      const int y = r - 2;
      T* out = y >= y0 && y < y1 ? OutRow(w, y) : scratch;
      k_.boxStep(zNew, xNew, out, s0, s1, s2, zPrev, xA, xB, pad_, g_.n0);
      std::swap(zPrev, zNew);
      T* oldest = xA;
      xA = xB;
      xB = xNew;
      xNew = oldest;
    }
  }

#if defined(IMAGEOPS_VOLUME_AVX2)
  // `count` rows of a ring (at most 6), from a 64-byte boundary within ring_.
  void RingRows(unsigned char** rows, int count) {
    const std::size_t n = static_cast<std::size_t>(g_.n0);
    ring_.resize(6 * n + 64 / sizeof(T));  // the most any step takes: the same size every time
    const auto address = reinterpret_cast<std::uintptr_t>(ring_.data());
    T* aligned = ring_.data() + ((64 - address % 64) % 64) / sizeof(T);
    for (int i = 0; i < count; ++i) rows[i] = reinterpret_cast<unsigned char*>(aligned + i * n);
  }

  // Whether the slice may take the two-row steps of Rows2SliceU8.
  bool TakesRows2() const {
    return std::is_same<T, unsigned char>::value && g_.n0 >= 32 && g_.n0 % 32 == 0 &&
           VolumeUsesAvx2();
  }

  // The box (slices zLo .. zHi about the output's) or the 18-neighbourhood (slices -1 .. 1) of u8
  // in steps of two output rows. The ring rows of input rows y0 - 1 and y0 are made first; rows
  // and slices outside the array read as the identity row, and the second output row of a step
  // past y1 goes to a scratch row.
  void Rows2Slice(int w, int y0, int y1, int zLo, int zHi, int members) {
    using U = unsigned char*;
    volume::Rows2Slice a;
    RingRows(a.ring, 4);
    for (int dz = -1; dz <= 1; ++dz) {
      const bool inside = dz >= zLo && dz <= zHi;
      a.slice[dz + 1] = inside ? reinterpret_cast<const unsigned char*>(InRow(w + dz, 0)) : nullptr;
    }
    a.identityRow = reinterpret_cast<const unsigned char*>(rows_[kRows - 1]);
    a.out = reinterpret_cast<U>(OutRow(w, 0));
    a.scratch = reinterpret_cast<U>(rows_[0]);
    a.n0 = g_.n0, a.n1 = g_.n1, a.y0 = y0, a.y1 = y1;
    a.pad = static_cast<unsigned char>(pad_);
    a.identity = static_cast<unsigned char>(P::Identity());
    Rows2SliceU8(P::kMaximum, members, a);
  }

  // Whether slices go in pairs: the whole 3 x 3 x 3 box on rows the two-row steps take.
  bool TakesPairs() const {
    if (!reach_.box || !TakesRows2()) return false;
    for (const auto& plane : reach_.rows)
      for (const unsigned char bits : plane)
        if (bits != 7) return false;
    return true;
  }

  // Output slices w and w + 1 (of the same volume) of the box, rows [y0, y1).
  void BoxPair(int w, int y0, int y1) {
    using U = unsigned char*;
    volume::PairSlice a;
    RingRows(a.ring, 6);
    const int z = w % g_.n2;
    for (int k = 0; k < 4; ++k) {
      const int dz = k - 1;
      const bool inside = z + dz >= 0 && z + dz < g_.n2;
      a.slice[k] = inside ? reinterpret_cast<const unsigned char*>(InRow(w + dz, 0)) : nullptr;
    }
    a.identityRow = reinterpret_cast<const unsigned char*>(rows_[kRows - 1]);
    a.out[0] = reinterpret_cast<U>(OutRow(w, 0));
    a.out[1] = reinterpret_cast<U>(OutRow(w + 1, 0));
    a.n0 = g_.n0, a.n1 = g_.n1, a.y0 = y0, a.y1 = y1;
    a.pad = static_cast<unsigned char>(pad_);
    a.identity = static_cast<unsigned char>(P::Identity());
    a.stream = g_.stream && reinterpret_cast<std::uintptr_t>(a.out[0]) % 64 == 0 &&
               reinterpret_cast<std::uintptr_t>(a.out[1]) % 64 == 0;
    PairSliceU8(P::kMaximum, a);
  }
#endif

  // Row r of the slices before, at and after one slice (dz = -1, 0, 1), `identity` outside the
  // volume.
  struct NearRows {
    const T* base[3];
    const T* identity;
    std::ptrdiff_t n0;
    int n1;
    const T* operator()(int dz, int r) const {
      return r >= 0 && r < n1 && base[dz + 1] ? base[dz + 1] + r * n0 : identity;
    }
  };
  NearRows NearRowsOf(int w, const T* identity) const {
    const int z = w % g_.n2;
    NearRows rows{{}, identity, g_.n0, g_.n1};
    for (int dz = -1; dz <= 1; ++dz)
      rows.base[dz + 1] = z + dz >= 0 && z + dz < g_.n2 ? InRow(w + dz, 0) : nullptr;
    return rows;
  }

  // Whether the neighbourhood is the 18-neighbourhood (the middle slice whole, the slices on
  // either side a cross) or the 6-neighbourhood (the middle row whole, the rest of the middle
  // slice's cross and the centres of the slices on either side).
  bool IsBall(int members) const {
    for (int dz = 0; dz < 3; ++dz)
      for (int dy = 0; dy < 3; ++dy) {
        const int far = (dz != 1) + (dy != 1);
        const unsigned expected = members == 18 ? (far <= 1 ? 7u : 2u)
                                                : (far == 0 ? 7u : far == 1 ? 2u : 0u);
        if (reach_.rows[dz][dy] != expected) return false;
      }
    return true;
  }

  // The 6-neighbourhood: one step per row r keeps input row r of the slice (NaN as the identity)
  // in a row with an outside, and makes output row r - 1 from the kept row r - 1 at its shifts
  // and the four other rows it reads.
  void Ball6Slice(int w, int y0, int y1) {
#if defined(IMAGEOPS_VOLUME_AVX2)
    const int z = w % g_.n2;
    if (TakesRows2()) return Rows2Slice(w, y0, y1, z > 0 ? -1 : 0, z + 1 < g_.n2 ? 1 : 0, 6);
#endif
    const T* identity = rows_[kRows - 1];
    T *vPrev = rows_[0], *vNew = rows_[1];
    T* scratch = rows_[2];
    const NearRows row = NearRowsOf(w, identity);
    for (int r = y0; r <= y1; ++r) {
      const int y = r - 1;
      T* out = y >= y0 ? OutRow(w, y) : scratch;
      k_.ball6Step(vNew, out, row(0, r), vPrev, row(0, r - 2), row(-1, r - 1), row(1, r - 1), pad_,
                   g_.n0);
      std::swap(vPrev, vNew);
    }
  }

  // The 18-neighbourhood: one step per row r makes W(r), the extreme of input row r in the
  // slices on either side; V(r - 1), the extreme of rows r - 2 .. r of the slice and W(r - 1);
  // and output row r - 2 from V(r - 2) at its shifts along dimension 0 (made a step earlier) and
  // W(r - 3), W(r - 1). Outside rows and slices read as the identity row; the steps for output
  // rows outside [y0, y1) write to a scratch row.
  void Ball18Slice(int w, int y0, int y1) {
#if defined(IMAGEOPS_VOLUME_AVX2)
    const int z = w % g_.n2;
    if (TakesRows2())
      return Rows2Slice(w, y0, y1, z > 0 ? -1 : 0, z + 1 < g_.n2 ? 1 : 0, 18);
#endif
    const T* identity = rows_[kRows - 1];
    // W(r - 3), W(r - 2), W(r - 1) and the row for W(r); V(r - 2) and the row for V(r - 1).
    T *w3 = rows_[0], *w2 = rows_[1], *w1 = rows_[2], *wNew = rows_[3];
    T *vPrev = rows_[4], *vNew = rows_[5];
    T* scratch = rows_[6];
    const NearRows row = NearRowsOf(w, identity);
    for (int r = y0 - 1; r <= y1 + 1; ++r) {
      const int y = r - 2;
      T* out = y >= y0 && y < y1 ? OutRow(w, y) : scratch;
      k_.ball18Step(wNew, vNew, out, row(-1, r), row(1, r), row(0, r - 2), row(0, r - 1),
                    row(0, r), w1, w3, vPrev, pad_, g_.n0);
      T* oldest = w3;
      w3 = w2;
      w2 = w1;
      w1 = wNew;
      wNew = oldest;
      std::swap(vPrev, vNew);
    }
  }

  // Any other neighbourhood: per output row, the input rows of each set of offsets dx combined
  // into a temporary (rows_[6 * slot ..]), or read directly when dx is 0 only; then all of them
  // at their shifts.
  void GroupSlice(int w, int y0, int y1) {
    if (IsBall(18)) return Ball18Slice(w, y0, y1);
    if (IsBall(6)) return Ball6Slice(w, y0, y1);
    const int z = w % g_.n2;
    const T identity = P::Identity();
    const T* finals[kSlots][32];
    int counts[kSlots] = {};
    for (int y = y0; y < y1 + kDelay; ++y) {
      if (y < y1) {
        const int slot = y % kSlots;
        int fc = 0, temp = 6 * slot;
        for (unsigned bits = 1; bits < 8; ++bits) {
          const T* s[9];
          int count = 0;
          for (int dz = 0; dz < 3; ++dz) {
            if (z + dz - 1 < 0 || z + dz - 1 >= g_.n2) continue;
            for (int dy = 0; dy < 3; ++dy)
              if (reach_.rows[dz][dy] == bits && y + dy - 1 >= 0 && y + dy - 1 < g_.n1)
                s[count++] = InRow(w + dz - 1, y + dy - 1);
          }
          if (count == 0) continue;
          if (bits == 2u) {
            for (int i = 0; i < count; ++i) finals[slot][fc++] = s[i];
            continue;
          }
          T* row = rows_[temp++];
          Combine(k_, row, Clean(identity), s, count, g_.n0);
          for (int dx = 0; dx < 3; ++dx)
            if (bits & (1u << dx)) finals[slot][fc++] = row + (dx - 1);
        }
        counts[slot] = fc;
      }
      const int done = y - kDelay;
      if (done < y0) continue;
      const int slot = done % kSlots;
      T* out = OutRow(w, done);
      if (counts[slot] == 0)
        std::fill(out, out + g_.n0, pad_);
      else
        Combine(k_, out, &pad_, finals[slot], counts[slot], g_.n0);
    }
  }

  const VolumeLoops<T>& k_;
  const Reach& reach_;
  const Geometry& g_;
  const T* in_;
  T* out_;
  T pad_;
  std::vector<T> buffer_;
  std::vector<T> ring_;  // the ring of the two-row steps, aligned within
  T* rows_[kRows] = {};
};

// One slab of slices, a block task; a failure (no memory for the rows) propagates: the run
// rethrows it on the caller's thread.
template <typename T, typename P>
class VolumeTask : public CBlockThread {
public:
  VolumeTask(const VolumeLoops<T>& k, const Reach& reach, const Geometry& g, const T* in, T* out,
             T pad, int first, int last)
      : slab_(k, reach, g, in, out, pad), first_(first), last_(last) {}
  void RunBlock(int) override { slab_.Run(first_, last_); }

private:
  VolumeSlab<T, P> slab_;
  int first_, last_;
};

Geometry GeometryOf(const ArrayN& image, std::size_t elementSize);

template <typename T, typename P>
void Run(const ArrayNT<T>& in, ArrayNT<T>& out, const Reach& reach, T pad) {
  static const VolumeLoops<T> loops = Choose<T, P>();
  const Geometry g = GeometryOf(in, sizeof(T));
  CTOperation operation;
  const int slabs = std::min(g.slices, 8);
  for (int s = 0; s < slabs; ++s) {
    const int first = static_cast<int>(static_cast<long long>(g.slices) * s / slabs);
    const int last = static_cast<int>(static_cast<long long>(g.slices) * (s + 1) / slabs);
    operation.AddTask(new VolumeTask<T, P>(loops, reach, g, in.GetOriginPtr(), out.GetOriginPtr(),
                                           pad, first, last));
  }
  operation.runConcurrent();
}

}  // namespace volume

/// The pass itself: dilation (maximum, the neighbourhood reflected) or erosion of `in` into `out`
/// (whole arrays of the same extents, distinct memory), starting at `pad`.
template <typename T>
void VolumePass(bool maximum, const ArrayNT<T>& in, ArrayNT<T>& out,
                const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre, T pad) {
  const volume::Reach reach = volume::ReachOf(maximum, kernel, centre);
  if (maximum)
    volume::Run<T, VolumeMax<T>>(in, out, reach, pad);
  else
    volume::Run<T, VolumeMin<T>>(in, out, reach, pad);
}

}  // namespace detail
}  // namespace imageops

#endif
