#include "VolumeMorphology.h"

#include "InstructionSet.h"

#if defined(IMAGEOPS_VOLUME_AVX2)
#include <immintrin.h>

#include <utility>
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
  return ChosenInstructionSet() >= InstructionSet::kAvx2;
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
  // An output larger than a core's L2 does not stay there: written past the caches, its lines
  // are not read before they are written, and the input keeps the caches.
  constexpr std::size_t kStreamBytes = std::size_t{1} << 20;
  g.stream = row * g.n1 * static_cast<std::size_t>(g.slices) >= kStreamBytes;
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

// An output vector, with Stream past the caches (p on a 32-byte boundary).
template <bool Stream>
IMAGEOPS_AVX2 void StoreOut(unsigned char* p, __m256i v) {
  if (Stream)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
  else
    Store(p, v);
}

// The lanes on either side of the boundary between vectors p and q: p's upper half, q's lower.
IMAGEOPS_AVX2 __m256i Across(__m256i p, __m256i q) { return _mm256_permute2x128_si256(p, q, 0x21); }

// The extreme of c with its neighbours along the row: element i of c with elements i - 1 and
// i + 1, from the lanes across its boundaries with the vectors before (Across(p, c)) and after
// (Across(c, q)) it; each boundary's lanes serve the vectors on both sides of it.
template <bool Maximum>
IMAGEOPS_AVX2 __m256i Line3(__m256i before, __m256i c, __m256i after) {
  return Pick<Maximum>(Pick<Maximum>(_mm256_alignr_epi8(c, before, 15), c),
                       _mm256_alignr_epi8(after, c, 1));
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

// The rows of a step of a pair of slices: input row y + 1 of the 4 slices read, the ring rows of
// rows y - 1 and y of each output slice, the new ring rows and the output rows.
struct Pair1 {
  const unsigned char *__restrict s0, *__restrict s1, *__restrict s2, *__restrict s3;
  const unsigned char *__restrict a0, *__restrict a1, *__restrict b0, *__restrict b1;
  unsigned char *__restrict aNew, *__restrict bNew, *__restrict outA, *__restrict outB;
};

// An output vector: the line along dimension 0 of c (the lanes across its boundaries before and
// after), then `add` where the neighbourhood has more members, then the padding where it is not
// the identity.
template <bool Maximum, bool Padded, bool Add, bool Stream>
IMAGEOPS_AVX2 void Emit(unsigned char* out, __m256i before, __m256i c, __m256i after, __m256i add,
                        __m256i pad) {
  __m256i v = Line3<Maximum>(before, c, after);
  if (Add) v = Pick<Maximum>(v, add);
  if (Padded) v = Pick<Maximum>(pad, v);
  StoreOut<Stream>(out, v);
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

// The 6-neighbourhood at offset o: W of the two new input rows as for the 18-neighbourhood;
// the middle slice's rows y and y + 1 are read along dimension 0, and the rows on either side of
// each, with W of its own row, are added after that.
template <bool Maximum>
IMAGEOPS_AVX2 void Ball6At(const Rows2& r, int o, __m256i& first, __m256i& second, __m256i& addA,
                           __m256i& addB) {
  const __m256i w1 = Pick<Maximum>(Load(r.a1 + o), Load(r.c1 + o));
  Store(r.rNew1 + o, w1);
  Store(r.rNew2 + o, Pick<Maximum>(Load(r.a2 + o), Load(r.c2 + o)));
  first = Load(r.m0 + o);
  second = Load(r.b1 + o);
  addA = Pick<Maximum>(Pick<Maximum>(Load(r.m1 + o), second), Load(r.r0 + o));
  addB = Pick<Maximum>(Pick<Maximum>(first, Load(r.b2 + o)), w1);
}

// The lines along dimension 2 of one input row at offset o for both output slices of a pair,
// from the row in the 4 slices they read: the middle slices' extreme serves both.
template <bool Maximum>
IMAGEOPS_AVX2 void PairLines(const unsigned char* s0, const unsigned char* s1,
                             const unsigned char* s2, const unsigned char* s3, int o, __m256i& za,
                             __m256i& zb) {
  const __m256i middle = Pick<Maximum>(Load(s1 + o), Load(s2 + o));
  za = Pick<Maximum>(Load(s0 + o), middle);
  zb = Pick<Maximum>(middle, Load(s3 + o));
}

// The box of a pair of slices at offset o: the lines along dimension 2 of input row y + 1 (kept
// in the rings), then with rows y - 1 and y from the rings, the lines along dimensions 2 and 1
// of both output rows.
template <bool Maximum>
IMAGEOPS_AVX2 void PairAt(const Pair1& r, int o, __m256i& first, __m256i& second) {
  __m256i za, zb;
  PairLines<Maximum>(r.s0, r.s1, r.s2, r.s3, o, za, zb);
  Store(r.aNew + o, za);
  Store(r.bNew + o, zb);
  first = Pick<Maximum>(Pick<Maximum>(Load(r.a0 + o), Load(r.a1 + o)), za);
  second = Pick<Maximum>(Pick<Maximum>(Load(r.b0 + o), Load(r.b1 + o)), zb);
}

// The neighbourhoods of the steps.
enum Kind { kBox, kBall18, kBall6 };

template <bool Maximum, int K>
IMAGEOPS_AVX2 void At(const Rows2& r, int o, __m256i& first, __m256i& second, __m256i& addA,
                      __m256i& addB) {
  if (K == kBox)
    BoxAt<Maximum>(r, o, first, second, addA, addB);
  else if (K == kBall18)
    Ball18At<Maximum>(r, o, first, second, addA, addB);
  else
    Ball6At<Maximum>(r, o, first, second, addA, addB);
}

template <bool Maximum, int K>
IMAGEOPS_AVX2 void At(const Pair1& r, int o, __m256i& first, __m256i& second, __m256i& addA,
                      __m256i& addB) {
  PairAt<Maximum>(r, o, first, second);
  addA = addB = first;  // nothing to add: Emit ignores them
}

// One step: two output rows (rows y and y + 1, or row y of two slices) in one loop over the row.
template <bool Maximum, bool Padded, int K, bool Stream = false, typename Rows>
IMAGEOPS_AVX2 void Step(const Rows& r, __m256i identity, __m256i pad, int n) {
  constexpr bool Add = K != kBox;
  __m256i cA, cB, addA, addB;
  At<Maximum, K>(r, 0, cA, cB, addA, addB);
  __m256i tA = Across(identity, cA), tB = Across(identity, cB);
  const int last = n - 32;
  for (int o = 0; o < last; o += 32) {
    __m256i qA, qB, nextA, nextB;
    At<Maximum, K>(r, o + 32, qA, qB, nextA, nextB);
    const __m256i uA = Across(cA, qA), uB = Across(cB, qB);
    Emit<Maximum, Padded, Add, Stream>(r.outA + o, tA, cA, uA, addA, pad);
    Emit<Maximum, Padded, Add, Stream>(r.outB + o, tB, cB, uB, addB, pad);
    tA = uA, tB = uB, cA = qA, cB = qB, addA = nextA, addB = nextB;
  }
  Emit<Maximum, Padded, Add, Stream>(r.outA + last, tA, cA, Across(cA, identity), addA, pad);
  Emit<Maximum, Padded, Add, Stream>(r.outB + last, tB, cB, Across(cB, identity), addB, pad);
}

// The slice's rows [y0, y1): the ring rows of input rows y0 - 1 and y0 first, then the steps.
// Rows outside the slice and slices outside the volume read as the identity row.
template <bool Maximum, bool Padded, int K>
__attribute__((target("avx2"))) void SliceOf(const Rows2Slice& a) {
  using U = const unsigned char*;
  const std::ptrdiff_t n0 = a.n0;
  auto row = [&a, n0](int dz, int r) -> U {
    return r >= 0 && r < a.n1 && a.slice[dz + 1] ? a.slice[dz + 1] + r * n0 : a.identityRow;
  };
  unsigned char* ring[4] = {a.ring[0], a.ring[1], a.ring[2], a.ring[3]};
  for (int i = 0; i < 2; ++i) {
    const int y = a.y0 - 1 + i;
    const U before = row(-1, y), at = row(0, y), after = row(1, y);
    for (int o = 0; o < a.n0; o += 32) {
      __m256i v = Pick<Maximum>(Load(before + o), Load(after + o));
      if (K == kBox) v = Pick<Maximum>(v, Load(at + o));
      Store(ring[i] + o, v);
    }
  }
  const __m256i identity = _mm256_set1_epi8(static_cast<char>(a.identity));
  const __m256i pad = _mm256_set1_epi8(static_cast<char>(a.pad));
  for (int y = a.y0; y < a.y1; y += 2) {
    U in[2][3], mid[2];
    if (y >= 1 && y + 2 < a.n1) {  // rows y - 1 .. y + 2 inside: the slices' rows directly
      const std::ptrdiff_t at = (y + 1) * n0;
      for (int dz = -1; dz <= 1; ++dz) {
        const U slice = a.slice[dz + 1];
        in[0][dz + 1] = slice ? slice + at : a.identityRow;
        in[1][dz + 1] = slice ? slice + at + n0 : a.identityRow;
      }
      mid[0] = a.slice[1] + at - 2 * n0;
      mid[1] = a.slice[1] + at - n0;
    } else {
      for (int dz = -1; dz <= 1; ++dz) {
        in[0][dz + 1] = row(dz, y + 1);
        in[1][dz + 1] = row(dz, y + 2);
      }
      mid[0] = row(0, y - 1);
      mid[1] = row(0, y);
    }
    const Rows2 r = {in[0][0], in[0][1], in[0][2], in[1][0], in[1][1], in[1][2],
                     mid[0],   mid[1],   ring[0],  ring[1],  ring[2],  ring[3],
                     a.out + y * n0, y + 1 < a.y1 ? a.out + (y + 1) * n0 : a.scratch};
    Step<Maximum, Padded, K>(r, identity, pad, a.n0);
    std::swap(ring[0], ring[2]);
    std::swap(ring[1], ring[3]);
  }
}

// Row r of the 4 input slices of a pair, the identity row outside the slice or the volume.
inline void PairRows(const PairSlice& a, int r, const unsigned char** s) {
  for (int k = 0; k < 4; ++k)
    s[k] = r >= 0 && r < a.n1 && a.slice[k] ? a.slice[k] + static_cast<std::ptrdiff_t>(r) * a.n0
                                            : a.identityRow;
}

// Rows [y0, y1) of a pair of output slices: the ring rows of input rows y0 - 1 and y0 first,
// then one step per row. Rows outside the slice and slices outside the volume read as the
// identity row.
template <bool Maximum, bool Padded, bool Stream>
IMAGEOPS_AVX2 void PairSteps(const PairSlice& a) {
  const std::ptrdiff_t n0 = a.n0;
  const unsigned char* s[4];
  unsigned char* ringA[3] = {a.ring[0], a.ring[1], a.ring[2]};
  unsigned char* ringB[3] = {a.ring[3], a.ring[4], a.ring[5]};
  for (int i = 0; i < 2; ++i) {
    PairRows(a, a.y0 - 1 + i, s);
    for (int o = 0; o < a.n0; o += 32) {
      __m256i za, zb;
      PairLines<Maximum>(s[0], s[1], s[2], s[3], o, za, zb);
      Store(ringA[i] + o, za);
      Store(ringB[i] + o, zb);
    }
  }
  const __m256i identity = _mm256_set1_epi8(static_cast<char>(a.identity));
  const __m256i pad = _mm256_set1_epi8(static_cast<char>(a.pad));
  for (int y = a.y0; y < a.y1; ++y) {
    PairRows(a, y + 1, s);
    const Pair1 r = {s[0],     s[1],     s[2],     s[3],     ringA[0],          ringA[1],
                     ringB[0], ringB[1], ringA[2], ringB[2], a.out[0] + y * n0, a.out[1] + y * n0};
    Step<Maximum, Padded, kBox, Stream>(r, identity, pad, a.n0);
    unsigned char* oldest = ringA[0];
    ringA[0] = ringA[1], ringA[1] = ringA[2], ringA[2] = oldest;
    oldest = ringB[0];
    ringB[0] = ringB[1], ringB[1] = ringB[2], ringB[2] = oldest;
  }
}

template <bool Maximum, bool Padded>
__attribute__((target("avx2"))) void PairOf(const PairSlice& a) {
  if (a.stream) {
    PairSteps<Maximum, Padded, true>(a);
    _mm_sfence();  // the streamed lines reach memory before the task reports its end
  } else {
    PairSteps<Maximum, Padded, false>(a);
  }
}

// AVX-512 with VBMI, rows of 1 to 4 vectors of 64: a pair of slices with every row in
// registers, so that no ring goes through memory. The lines along dimension 2 of input rows y - 1
// and y stay in registers from one step to the next; a step loads input row y + 1 of the 4 slices
// once, makes the lines along dimensions 2 and 1 of row y of both output slices and their lines
// along dimension 0, each neighbour vector with one byte permute of two sources (vpermt2b).
#define IMAGEOPS_512 \
  __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

constexpr std::ptrdiff_t kBytes512 = 64;  // the bytes of a vector

// The permutes of a vector's neighbours along the row: byte i of `before` is byte i - 1 of the
// vector, byte 0 the last of the vector before it; byte i of `after` is byte i + 1, byte 63 the
// first of the vector after it (an index of 64 and above reads the second source).
struct Shifts512 {
  alignas(64) unsigned char before[kBytes512];
  alignas(64) unsigned char after[kBytes512];
};

constexpr Shifts512 MakeShifts512() {
  Shifts512 s{};
  for (int i = 0; i < kBytes512; ++i) {
    s.before[i] = static_cast<unsigned char>(i == 0 ? 2 * kBytes512 - 1 : i - 1);
    s.after[i] = static_cast<unsigned char>(i + 1);
  }
  return s;
}

constexpr Shifts512 kShifts512 = MakeShifts512();

template <bool Maximum>
IMAGEOPS_512 __m512i Pick512(__m512i a, __m512i b) {
  return Maximum ? _mm512_max_epu8(a, b) : _mm512_min_epu8(a, b);
}

// The lines along dimension 2 of one input row (V vectors) for both output slices of the pair,
// from the row in the 4 slices they read.
template <bool Maximum, int V>
IMAGEOPS_512 void PairLines512(const unsigned char* const* s, __m512i* za, __m512i* zb) {
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    const std::ptrdiff_t at = kBytes512 * v;
    const __m512i middle =
        Pick512<Maximum>(_mm512_loadu_si512(s[1] + at), _mm512_loadu_si512(s[2] + at));
    za[v] = Pick512<Maximum>(_mm512_loadu_si512(s[0] + at), middle);
    zb[v] = Pick512<Maximum>(middle, _mm512_loadu_si512(s[3] + at));
  }
}

struct Row512Constants {
  __m512i identity, pad, before, after;  // before, after: the permutes of Shifts512
};

// An output row from its line along dimensions 2 and 1 (V vectors): the line along dimension 0,
// the row's outside the identity, then the padding where it is not the identity.
template <bool Maximum, bool Padded, bool Stream, int V>
IMAGEOPS_512 void EmitRow512(const __m512i* c, unsigned char* out, const Row512Constants& k) {
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    const __m512i p = v > 0 ? c[v - 1] : k.identity, q = v + 1 < V ? c[v + 1] : k.identity;
    const __m512i before = _mm512_permutex2var_epi8(c[v], k.before, p);
    const __m512i after = _mm512_permutex2var_epi8(c[v], k.after, q);
    __m512i r = Pick512<Maximum>(Pick512<Maximum>(before, c[v]), after);
    if (Padded) r = Pick512<Maximum>(k.pad, r);
    if (Stream)
      _mm512_stream_si512(reinterpret_cast<__m512i*>(out + kBytes512 * v), r);
    else
      _mm512_storeu_si512(out + kBytes512 * v, r);
  }
}

template <bool Maximum, bool Padded, bool Stream, int V>
IMAGEOPS_512 void PairSteps512(const PairSlice& a, const Row512Constants& k) {
  const std::ptrdiff_t n0 = a.n0;
  const unsigned char* s[4];
  __m512i a0[V], a1[V], b0[V], b1[V];
  PairRows(a, a.y0 - 1, s);
  PairLines512<Maximum, V>(s, a0, b0);
  PairRows(a, a.y0, s);
  PairLines512<Maximum, V>(s, a1, b1);
  for (int y = a.y0; y < a.y1; ++y) {
    __m512i za[V], zb[V], ya[V], yb[V];
    PairRows(a, y + 1, s);
    PairLines512<Maximum, V>(s, za, zb);
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      ya[v] = Pick512<Maximum>(Pick512<Maximum>(a0[v], a1[v]), za[v]);
      yb[v] = Pick512<Maximum>(Pick512<Maximum>(b0[v], b1[v]), zb[v]);
      a0[v] = a1[v], a1[v] = za[v], b0[v] = b1[v], b1[v] = zb[v];
    }
    EmitRow512<Maximum, Padded, Stream, V>(ya, a.out[0] + y * n0, k);
    EmitRow512<Maximum, Padded, Stream, V>(yb, a.out[1] + y * n0, k);
  }
}

template <bool Maximum, bool Padded, int V>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void PairOf512(const PairSlice& a) {
  const Row512Constants k = {_mm512_set1_epi8(static_cast<char>(a.identity)),
                             _mm512_set1_epi8(static_cast<char>(a.pad)),
                             _mm512_load_si512(kShifts512.before),
                             _mm512_load_si512(kShifts512.after)};
  if (a.stream) {
    PairSteps512<Maximum, Padded, true, V>(a, k);
    _mm_sfence();  // the streamed lines reach memory before the task reports its end
  } else {
    PairSteps512<Maximum, Padded, false, V>(a, k);
  }
}

#undef IMAGEOPS_512

// Whether a pair of slices takes the AVX-512 steps with its rows in registers: the two kept rows
// of both slices, at most 4 vectors each, take at most 16 of the 32 registers. Without VBMI the
// neighbours along the row would take two shuffles each, and the AVX2 steps run.
bool TakesRows512(int n0) {
  return n0 % 64 == 0 && n0 <= 256 && ChosenAvx512HasVbmi();
}

#undef IMAGEOPS_AVX2

}  // namespace

void PairSliceU8(bool maximum, const PairSlice& args) {
  const bool padded = args.pad != args.identity;
  using F = void (*)(const PairSlice&);
  if (TakesRows512(args.n0)) {
    static const F rows[2][2][4] = {
        {{PairOf512<false, false, 1>, PairOf512<false, false, 2>, PairOf512<false, false, 3>,
          PairOf512<false, false, 4>},
         {PairOf512<false, true, 1>, PairOf512<false, true, 2>, PairOf512<false, true, 3>,
          PairOf512<false, true, 4>}},
        {{PairOf512<true, false, 1>, PairOf512<true, false, 2>, PairOf512<true, false, 3>,
          PairOf512<true, false, 4>},
         {PairOf512<true, true, 1>, PairOf512<true, true, 2>, PairOf512<true, true, 3>,
          PairOf512<true, true, 4>}}};
    return rows[maximum][padded][args.n0 / kBytes512 - 1](args);
  }
  static const F pairs[2][2] = {{PairOf<false, false>, PairOf<false, true>},
                                {PairOf<true, false>, PairOf<true, true>}};
  pairs[maximum][padded](args);
}

void Rows2SliceU8(bool maximum, int members, const Rows2Slice& args) {
  const bool padded = args.pad != args.identity;
  const int kind = members == 27 ? kBox : members == 18 ? kBall18 : kBall6;
  using F = void (*)(const Rows2Slice&);
  static const F slices[2][2][3] = {
      {{SliceOf<false, false, kBox>, SliceOf<false, false, kBall18>, SliceOf<false, false, kBall6>},
       {SliceOf<false, true, kBox>, SliceOf<false, true, kBall18>, SliceOf<false, true, kBall6>}},
      {{SliceOf<true, false, kBox>, SliceOf<true, false, kBall18>, SliceOf<true, false, kBall6>},
       {SliceOf<true, true, kBox>, SliceOf<true, true, kBall18>, SliceOf<true, true, kBall6>}}};
  slices[maximum][padded][kind](args);
}
#endif

}  // namespace volume
}  // namespace detail
}  // namespace imageops
