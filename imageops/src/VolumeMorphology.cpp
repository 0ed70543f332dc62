#include "VolumeMorphology.h"

#if defined(IMAGEOPS_VOLUME_AVX2)
#include <immintrin.h>
#endif

namespace imageops {
namespace detail {

bool FitsVolumePass(const CVector2<int>& extents) {
  const int nd = extents.GetSize();
  if (nd < 3 || extents[2] < 2) return false;
  for (int d = 0; d < nd; ++d)
    if (extents[d] > (d < 3 ? 3 : 1)) return false;
  return true;
}

bool VolumeUsesAvx2() {
#if defined(IMAGEOPS_VOLUME_AVX2)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
#else
  return false;
#endif
}

namespace volume {

Reach ReachOf(bool maximum, const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre) {
  Reach r;
  const int e0 = kernel.GetDim(0), e1 = kernel.GetDim(1), e2 = kernel.GetDim(2);
  const unsigned char* mask = kernel.GetOriginPtr();
  // Dilation reads at the negated offset: the neighbourhood reflected through its centre.
  const int sign = maximum ? -1 : 1;
  int members = 0;
  for (int z = 0; z < e2; ++z)
    for (int y = 0; y < e1; ++y)
      for (int x = 0; x < e0; ++x) {
        if (!mask[(static_cast<std::ptrdiff_t>(z) * e1 + y) * e0 + x]) continue;
        const int dx = sign * (x - centre[0]), dy = sign * (y - centre[1]),
                  dz = sign * (z - centre[2]);
        r.rows[dz + 1][dy + 1] |= static_cast<unsigned char>(1u << (dx + 1));
        ++members;
      }
  r.box = members == e0 * e1 * e2;
  return r;
}

Geometry GeometryOf(const ArrayN& image, std::size_t elementSize) {
  Geometry g;
  g.n0 = image.GetDim(0);
  g.n1 = image.GetDim(1);
  g.n2 = image.GetDim(2);
  g.slices = 1;
  for (int d = 2; d < image.GetDimsNum(); ++d) g.slices *= image.GetDim(d);
  // Bands of rows whose 3 input slices fit in about half of a 1 MiB L2; at least 8 rows, as the
  // rows on either side of a band are read twice.
  constexpr std::size_t kBudget = std::size_t{512} * 1024;
  const std::size_t row = static_cast<std::size_t>(g.n0) * elementSize;
  const std::size_t rows = kBudget / (3 * row);
  g.band = static_cast<int>(std::min<std::size_t>(g.n1, std::max<std::size_t>(rows, 8)));
  return g;
}

#if defined(IMAGEOPS_VOLUME_AVX2)
namespace {

#define IMAGEOPS_AVX2 __attribute__((target("avx2"), always_inline)) inline

template <bool Maximum>
IMAGEOPS_AVX2 __m256i Pick(__m256i a, __m256i b) {
  return Maximum ? _mm256_max_epu8(a, b) : _mm256_min_epu8(a, b);
}

IMAGEOPS_AVX2 __m256i Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

IMAGEOPS_AVX2 void Store(unsigned char* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The extreme of c with its neighbours along the row: element i of c with elements i - 1 and
// i + 1, taken from the vectors before (p) and after (q) it.
template <bool Maximum>
IMAGEOPS_AVX2 __m256i Line3(__m256i p, __m256i c, __m256i q) {
  const __m256i before = _mm256_alignr_epi8(c, _mm256_permute2x128_si256(p, c, 0x21), 15);
  const __m256i after = _mm256_alignr_epi8(_mm256_permute2x128_si256(c, q, 0x21), c, 1);
  return Pick<Maximum>(Pick<Maximum>(before, c), after);
}

// The rows of a step as locals: stores through unsigned char may alias anything, so the
// pointers would otherwise be read again from the arguments after every store.
struct Rows2 {
  const unsigned char *__restrict a1, *__restrict b1, *__restrict c1;
  const unsigned char *__restrict a2, *__restrict b2, *__restrict c2;
  const unsigned char *__restrict m1, *__restrict m0;
  const unsigned char *__restrict r1, *__restrict r0;
  unsigned char *__restrict rNew1, *__restrict rNew2, *__restrict outA, *__restrict outB;
};

// An output vector: the line along dimension 0 of c (p before it, q after it), then `add` where
// the neighbourhood has more members, then the padding where it is not the identity.
template <bool Maximum, bool Padded, bool Add>
IMAGEOPS_AVX2 void Emit(unsigned char* out, __m256i p, __m256i c, __m256i q, __m256i add,
                        __m256i pad) {
  __m256i v = Line3<Maximum>(p, c, q);
  if (Add) v = Pick<Maximum>(v, add);
  if (Padded) v = Pick<Maximum>(pad, v);
  Store(out, v);
}

// The box at offset o: the lines along dimension 2 of the two new input rows (kept in the ring
// for the next step) and, from them and the two kept ones, the lines along dimensions 2 and 1 of
// both output rows (the middle pair's extreme serves both); nothing is added after the line
// along dimension 0.
template <bool Maximum>
IMAGEOPS_AVX2 void BoxAt(const Rows2& r, int o, __m256i& first, __m256i& second, __m256i& addA,
                         __m256i& addB) {
  const __m256i z1 = Pick<Maximum>(Pick<Maximum>(Load(r.a1 + o), Load(r.b1 + o)), Load(r.c1 + o));
  const __m256i z2 = Pick<Maximum>(Pick<Maximum>(Load(r.a2 + o), Load(r.b2 + o)), Load(r.c2 + o));
  Store(r.rNew1 + o, z1);
  Store(r.rNew2 + o, z2);
  const __m256i shared = Pick<Maximum>(Load(r.r0 + o), z1);
  first = Pick<Maximum>(Load(r.r1 + o), shared);
  second = Pick<Maximum>(shared, z2);
  addA = addB = first;  // nothing to add: Emit ignores them
}

// The 18-neighbourhood at offset o: W, the extreme of the slices on either side, of the two new
// input rows (kept in the ring); V(y) = the middle slice's rows y - 1 .. y + 1 and W(y), read
// along dimension 0 afterwards; W(y - 1) and W(y + 1) are added after that.
template <bool Maximum>
IMAGEOPS_AVX2 void Ball18At(const Rows2& r, int o, __m256i& first, __m256i& second, __m256i& addA,
                            __m256i& addB) {
  const __m256i w1 = Pick<Maximum>(Load(r.a1 + o), Load(r.c1 + o));
  const __m256i w2 = Pick<Maximum>(Load(r.a2 + o), Load(r.c2 + o));
  Store(r.rNew1 + o, w1);
  Store(r.rNew2 + o, w2);
  const __m256i wm1 = Load(r.r1 + o), w0 = Load(r.r0 + o);
  const __m256i mid1 = Load(r.b1 + o);
  const __m256i shared = Pick<Maximum>(Load(r.m0 + o), mid1);
  first = Pick<Maximum>(Pick<Maximum>(Load(r.m1 + o), shared), w0);
  second = Pick<Maximum>(Pick<Maximum>(shared, Load(r.b2 + o)), w1);
  addA = Pick<Maximum>(wm1, w1);
  addB = Pick<Maximum>(w0, w2);
}

template <bool Maximum, bool Padded, bool Ball>
__attribute__((target("avx2"))) void Rows2Of(const Rows2Args& a) {
  const Rows2 r = {a.in1[0], a.in1[1], a.in1[2], a.in2[0], a.in2[1],  a.in2[2], a.mid[0],
                   a.mid[1], a.ring[0], a.ring[1], a.ringNew[0], a.ringNew[1], a.outA, a.outB};
  const __m256i identity = _mm256_set1_epi8(static_cast<char>(a.identity));
  const __m256i pad = _mm256_set1_epi8(static_cast<char>(a.pad));
  __m256i pA = identity, pB = identity, cA, cB, addA, addB;
  if (Ball)
    Ball18At<Maximum>(r, 0, cA, cB, addA, addB);
  else
    BoxAt<Maximum>(r, 0, cA, cB, addA, addB);
  const int last = a.n - 32;
  for (int o = 0; o < last; o += 32) {
    __m256i qA, qB, nextA, nextB;
    if (Ball)
      Ball18At<Maximum>(r, o + 32, qA, qB, nextA, nextB);
    else
      BoxAt<Maximum>(r, o + 32, qA, qB, nextA, nextB);
    Emit<Maximum, Padded, Ball>(r.outA + o, pA, cA, qA, addA, pad);
    Emit<Maximum, Padded, Ball>(r.outB + o, pB, cB, qB, addB, pad);
    pA = cA, pB = cB, cA = qA, cB = qB, addA = nextA, addB = nextB;
  }
  Emit<Maximum, Padded, Ball>(r.outA + last, pA, cA, identity, addA, pad);
  Emit<Maximum, Padded, Ball>(r.outB + last, pB, cB, identity, addB, pad);
}

#undef IMAGEOPS_AVX2

}  // namespace

void Rows2U8(bool maximum, bool ball18, const Rows2Args& args) {
  const bool padded = args.pad != args.identity;
  using F = void (*)(const Rows2Args&);
  static const F steps[2][2][2] = {
      {{Rows2Of<false, false, false>, Rows2Of<false, false, true>},
       {Rows2Of<false, true, false>, Rows2Of<false, true, true>}},
      {{Rows2Of<true, false, false>, Rows2Of<true, false, true>},
       {Rows2Of<true, true, false>, Rows2Of<true, true, true>}}};
  steps[maximum][padded][ball18](args);
}
#endif

}  // namespace volume
}  // namespace detail
}  // namespace imageops
