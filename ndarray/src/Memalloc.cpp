/*
 * Serves typed allocation, fill, copy and release calls from the IPP runtime, so that callers
 * choose by element type and layout argument instead of by function name. The overloads hand a
 * runtime entry, or a table of entries, to a template helper, which picks by layout, checks its
 * arguments and turns a failure into an Exception. MemAllocType and ippiCopyType sit on top and
 * map a run-time IppDataType to one of those overloads. No state is kept between calls: a returned
 * block belongs to the caller, who must release it with the function that matches its allocator.
 */
#include <ndarray/Memalloc.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include <ipprt/ipprt.h>
#include <ndarray/Exception.h>

// Every overload below is a thin exported front for one of the internal helpers: the helpers
// hold the checks, the routing tables of this file say which runtime entry serves which type.

namespace {

constexpr const char* kSource = "Memalloc";

// Reinterprets the bits of a value as another type of the same size (fills go through the entry
// of the value's width, whatever its signedness).
template <typename To, typename From>
To BitCast(const From& value) {
  static_assert(sizeof(To) == sizeof(From), "fills move bit patterns of one width");
  To result;
  // Copying the bytes avoids reading the value through a pointer of an unrelated type. An Ipp8s of
  // -1 comes out as an Ipp8u of 255.
  std::memcpy(&result, &value, sizeof result);
  return result;
}

// ---- 1-D blocks -------------------------------------------------------------------------------

template <typename T, typename R>
T* Malloc1d(R* (*entry)(int), int n) {
  // T and R may differ in signedness, as with Ipp64u over the 64s entry, but equal sizes mean that
  // n elements of either fill the same block.
  static_assert(sizeof(T) == sizeof(R), "a 1-D entry allocates elements of the type's size");
  Exception::Verify(n >= 0, "Illegal input value", kSource, __LINE__, 0);
  // An empty request gives null without an exception, so a null result means "no elements" and not
  // a failed allocation.
  if (n == 0) return nullptr;
  R* block = entry(n);
  Exception::Verify(block != nullptr, "Memory allocation failed", kSource, __LINE__, 0);
  return reinterpret_cast<T*>(block);
}

// Unlike Malloc1d, this filters nothing: n and both pointers reach the runtime as given, and the
// status it returns is what VerifyIPP judges.
template <typename T, typename R>
void Copy1d(IppStatus (*entry)(const R*, R*, int), const T* source, T* destination, int n) {
  static_assert(sizeof(T) == sizeof(R), "a copy entry moves elements of the type's size");
  Exception::VerifyIPP(entry(reinterpret_cast<const R*>(source), reinterpret_cast<R*>(destination),
                             n),
                       kSource, __LINE__);
}

template <typename T, typename R>
void Set1d(IppStatus (*entry)(R, R*, int), T* destination, T value, int n) {
  // The value must cross as bits, not as a number: filling Ipp16u with 65535 passes -1 to the 16s
  // entry, and each element still holds 0xFFFF.
  Exception::VerifyIPP(entry(BitCast<R>(value), reinterpret_cast<R*>(destination), n), kSource,
                       __LINE__);
}

// ---- 2-D blocks -------------------------------------------------------------------------------

using Malloc2dEntry = void* (*)(int width, int height, int* step);

// Untyped fronts of the runtime's 2-D allocation entries, for the routing tables below.
#define NDARRAY_UNTYPED_MALLOC2D(t, c) \
  void* Malloc2d_##t##_##c(int width, int height, int* step) { \
    return ippiMalloc_##t##_##c(width, height, step); \
  }
#define NDARRAY_UNTYPED_MALLOC2D_C1234(t) \
  NDARRAY_UNTYPED_MALLOC2D(t, C1) NDARRAY_UNTYPED_MALLOC2D(t, C2) \
  NDARRAY_UNTYPED_MALLOC2D(t, C3) NDARRAY_UNTYPED_MALLOC2D(t, C4)
// Each expansion defines functions such as Malloc2d_8u_C1. Their void* result gives entries of
// different pixel types one signature, which lets a single table type hold them.
NDARRAY_UNTYPED_MALLOC2D_C1234(8u)
NDARRAY_UNTYPED_MALLOC2D_C1234(16u)
NDARRAY_UNTYPED_MALLOC2D_C1234(16s)
NDARRAY_UNTYPED_MALLOC2D_C1234(32s)
NDARRAY_UNTYPED_MALLOC2D_C1234(32f)
NDARRAY_UNTYPED_MALLOC2D_C1234(32sc)
NDARRAY_UNTYPED_MALLOC2D(32sc, AC4)
NDARRAY_UNTYPED_MALLOC2D_C1234(32fc)
NDARRAY_UNTYPED_MALLOC2D(32fc, AC4)
#undef NDARRAY_UNTYPED_MALLOC2D_C1234
#undef NDARRAY_UNTYPED_MALLOC2D

// The 2-D allocation entries that serve one element type, by layout; null where refused.
struct Malloc2dFamily {
  // A null entry makes Malloc2d throw for that layout. c1 also serves P3 and P4 when planar is
  // true.
  Malloc2dEntry c1, c2, c3, c4, ac4;
  bool planar;      // P3 and P4 served as one C1 block of 3 or 4 x height rows
  // Multiplies the width before the entry is called, so the runtime sees one Ipp64f as two Ipp32f
  // pixels.
  int widthFactor;  // runtime pixels per element: 2 or 4 for the wide types
  // Feeds only the range check in Malloc2d; the runtime works out the real step itself.
  int pixelBytes;   // bytes of one single-channel runtime pixel
};

// Integer and 32-bit float types: AC4 is served by the C4 entry.
constexpr Malloc2dFamily kMalloc2d8u = {Malloc2d_8u_C1, Malloc2d_8u_C2, Malloc2d_8u_C3,
                                        Malloc2d_8u_C4, Malloc2d_8u_C4, true, 1, 1};
constexpr Malloc2dFamily kMalloc2d16u = {Malloc2d_16u_C1, Malloc2d_16u_C2, Malloc2d_16u_C3,
                                         Malloc2d_16u_C4, Malloc2d_16u_C4, true, 1, 2};
constexpr Malloc2dFamily kMalloc2d16s = {Malloc2d_16s_C1, Malloc2d_16s_C2, Malloc2d_16s_C3,
                                         Malloc2d_16s_C4, Malloc2d_16s_C4, true, 1, 2};
// Ipp32u images use this family too, since allocation depends on the element's width and not on
// its sign.
constexpr Malloc2dFamily kMalloc2d32s = {Malloc2d_32s_C1, Malloc2d_32s_C2, Malloc2d_32s_C3,
                                         Malloc2d_32s_C4, Malloc2d_32s_C4, true, 1, 4};
constexpr Malloc2dFamily kMalloc2d32f = {Malloc2d_32f_C1, Malloc2d_32f_C2, Malloc2d_32f_C3,
                                         Malloc2d_32f_C4, Malloc2d_32f_C4, true, 1, 4};
// Ipp16sc lives in 32-bit integer blocks, which have no AC4 form for it.
constexpr Malloc2dFamily kMalloc2d16sc = {Malloc2d_32s_C1, Malloc2d_32s_C2, Malloc2d_32s_C3,
                                          Malloc2d_32s_C4, nullptr, true, 1, 4};
// The 8-byte complex types have entries of their own, AC4 included.
constexpr Malloc2dFamily kMalloc2d32sc = {Malloc2d_32sc_C1, Malloc2d_32sc_C2, Malloc2d_32sc_C3,
                                          Malloc2d_32sc_C4, Malloc2d_32sc_AC4, true, 1, 8};
constexpr Malloc2dFamily kMalloc2d32fc = {Malloc2d_32fc_C1, Malloc2d_32fc_C2, Malloc2d_32fc_C3,
                                          Malloc2d_32fc_C4, Malloc2d_32fc_AC4, true, 1, 8};
// 8- and 16-byte types: 32-bit float rows two or four times as wide, C1 only.
constexpr Malloc2dFamily kMalloc2dWide2 = {Malloc2d_32f_C1, nullptr, nullptr, nullptr, nullptr,
                                           false, 2, 4};
// An Ipp64fc takes 16 bytes, which is four 4-byte float pixels, so a width of 100 asks the runtime
// for 400 pixels per row.
constexpr Malloc2dFamily kMalloc2dWide4 = {Malloc2d_32f_C1, nullptr, nullptr, nullptr, nullptr,
                                           false, 4, 4};

// Counts the channels interleaved within one row. P3 and P4 fall to the default of 1 because
// Malloc2d already counts their planes as extra rows; counting them here as well would inflate the
// row size it checks.
int ChannelsOf(eChannelsType layout) {
  switch (layout) {
    case C2: return 2;
    case C3: return 3;
    case C4:
    case AC4: return 4;
    default: return 1;
  }
}

template <typename T>
T* Malloc2d(const Malloc2dFamily& family, int width, int height, int& step, eChannelsType layout) {
  Exception::Verify(width >= 0 && height >= 0, "Illegal input value", kSource, __LINE__, 0);
  // An empty image returns null and leaves step unwritten. As this comes before the layout is
  // looked at, an unsupported layout is not reported for an empty size.
  if (width == 0 || height == 0) return nullptr;
  // Pick the entry by layout; planar layouts stack their planes as extra rows of one C1 block.
  Malloc2dEntry entry = nullptr;
  // Held in 64 bits so that the planar multiplication cannot overflow before the range check: a P3
  // height of 1,000,000,000 gives 3,000,000,000 rows, which is then refused.
  std::int64_t rows = height;
  switch (layout) {
    case C1: entry = family.c1; break;
    case C2: entry = family.c2; break;
    case C3: entry = family.c3; break;
    case C4: entry = family.c4; break;
    case AC4: entry = family.ac4; break;
    case P3:
    case P4:
      // The wide families leave the entry null here, so P3 and P4 end in the "unsupported channels
      // number" exception.
      if (family.planar) {
        entry = family.c1;
        // A P3 image of height 100 becomes one block of 300 rows with a single step, so plane p
        // begins p * 100 rows down.
        rows *= layout == P3 ? 3 : 4;
      }
      break;
    default: break;
  }
  Exception::Verify(entry != nullptr, "unsupported channels number", kSource, __LINE__, 0);
  // The runtime's pixel width, the row count and the row step must all fit 32 bits.
  const std::int64_t pixels = static_cast<std::int64_t>(width) * family.widthFactor;
  // For Ipp64fc at width 1000 in C1 this is 4000 pixels * 4 bytes * 1 channel = 16000 bytes,
  // before any padding the runtime adds. The pixel count needs no check of its own: the other
  // factors are at least 1, so it never exceeds rowBytes.
  const std::int64_t rowBytes = pixels * family.pixelBytes * ChannelsOf(layout);
  Exception::Verify(rows <= INT_MAX && rowBytes <= INT_MAX, "Illegal input value", kSource,
                    __LINE__, 0);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the Verify above throws for a null entry
  void* block = entry(static_cast<int>(pixels), static_cast<int>(rows), &step);
  // Empty sizes have already returned, so a null block can only mean that the runtime failed to
  // allocate.
  Exception::Verify(block != nullptr, "Memory allocation failed", kSource, __LINE__, 0);
  return static_cast<T*>(block);
}

// One 2-D copy entry per served layout (8u, 16s or 32f); a null entry refuses the layout.
template <typename R>
struct Copy2dFamily {
  using Entry = IppStatus (*)(const R*, int, R*, int, IppiSize);
  // There is no member for C2, P3 or P4, so copies in those layouts are refused. ac4 stays apart
  // from c4 because the runtime's AC4 copy leaves the destination's alpha channel unwritten, a
  // difference that does not matter for allocation.
  Entry c1, c3, c4, ac4;
};

const Copy2dFamily<Ipp8u> kCopy2d8u = {ippiCopy_8u_C1R, ippiCopy_8u_C3R, ippiCopy_8u_C4R,
                                       ippiCopy_8u_AC4R};
const Copy2dFamily<Ipp16s> kCopy2d16s = {ippiCopy_16s_C1R, ippiCopy_16s_C3R, ippiCopy_16s_C4R,
                                         ippiCopy_16s_AC4R};
// Also serves the Ipp32u and Ipp32s overloads, whose elements have the same 4-byte width.
const Copy2dFamily<Ipp32f> kCopy2d32f = {ippiCopy_32f_C1R, ippiCopy_32f_C3R, ippiCopy_32f_C4R,
                                         ippiCopy_32f_AC4R};

// 8-, 16- and 32-bit images: one runtime call; the size and steps pass unchanged.
template <typename T, typename R>
void Copy2dNarrow(const Copy2dFamily<R>& family, const T* source, int sourceStep, T* destination,
                  int destinationStep, IppiSize size, eChannelsType layout) {
  static_assert(sizeof(T) == sizeof(R), "a 2-D copy entry moves elements of the type's size");
  // An empty copy succeeds before the layout or the pointers are looked at. Only zero is caught
  // here; other sizes go on to the runtime, whose status is checked.
  if (size.width == 0 || size.height == 0) return;
  typename Copy2dFamily<R>::Entry entry = nullptr;
  switch (layout) {
    case C1: entry = family.c1; break;
    case C3: entry = family.c3; break;
    case C4: entry = family.c4; break;
    case AC4: entry = family.ac4; break;
    default: break;
  }
  Exception::Verify(entry != nullptr, "unsupported channels number", kSource, __LINE__, 0);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the Verify above throws for a null entry
  Exception::VerifyIPP(entry(reinterpret_cast<const R*>(source), sourceStep,
                             reinterpret_cast<R*>(destination), destinationStep, size),
                       kSource, __LINE__);
}

// Complex and 64-bit images, C1 only: one checked 1-D copy per row.
template <typename T>
void Copy2dByRows(const T* source, int sourceStep, T* destination, int destinationStep,
                  IppiSize size, eChannelsType layout) {
  if (size.width == 0 || size.height == 0) return;
  // Only C1 is accepted because the row copy below counts size.width elements and takes no account
  // of channels.
  Exception::Verify(layout == C1, "unsupported channels number", kSource, __LINE__, 0);
  // Steps count bytes, so the rows are walked through char pointers; adding a step to a T* would
  // scale it by sizeof(T).
  const char* from = reinterpret_cast<const char*>(source);
  char* to = reinterpret_cast<char*>(destination);
  for (int row = 0; row < size.height; ++row) {
    // Advance before each row but the first, so no pointer is formed past the last row.
    if (row != 0) {
      from += sourceStep;
      to += destinationStep;
    }
    // Calls the 1-D overload for T, which goes through Copy1d and checks the status. The width
    // counts elements, so padding at the row end is not copied. If a row fails, the exception
    // leaves the earlier rows already written.
    ippsCopy(reinterpret_cast<const T*>(from), reinterpret_cast<T*>(to), size.width);
  }
}

}  // namespace

// ---- 1-D allocation ---------------------------------------------------------------------------

Ipp8u* ippsMalloc(Ipp8u*, int n) { return Malloc1d<Ipp8u>(ippsMalloc_8u, n); }
// The unnamed pointer only selects the overload by its type. Its value is never read, so a typed
// null will do, as AllocAs shows.
Ipp8s* ippsMalloc(Ipp8s*, int n) { return Malloc1d<Ipp8s>(ippsMalloc_8s, n); }
Ipp16u* ippsMalloc(Ipp16u*, int n) { return Malloc1d<Ipp16u>(ippsMalloc_16u, n); }
Ipp16s* ippsMalloc(Ipp16s*, int n) { return Malloc1d<Ipp16s>(ippsMalloc_16s, n); }
Ipp32u* ippsMalloc(Ipp32u*, int n) { return Malloc1d<Ipp32u>(ippsMalloc_32u, n); }
Ipp32s* ippsMalloc(Ipp32s*, int n) { return Malloc1d<Ipp32s>(ippsMalloc_32s, n); }
Ipp32f* ippsMalloc(Ipp32f*, int n) { return Malloc1d<Ipp32f>(ippsMalloc_32f, n); }
// Borrows the signed 64-bit entry, which has the same 8-byte element; Malloc1d casts the result
// back.
Ipp64u* ippsMalloc(Ipp64u*, int n) { return Malloc1d<Ipp64u>(ippsMalloc_64s, n); }
Ipp64s* ippsMalloc(Ipp64s*, int n) { return Malloc1d<Ipp64s>(ippsMalloc_64s, n); }
Ipp64f* ippsMalloc(Ipp64f*, int n) { return Malloc1d<Ipp64f>(ippsMalloc_64f, n); }
Ipp8sc* ippsMalloc(Ipp8sc*, int n) { return Malloc1d<Ipp8sc>(ippsMalloc_8sc, n); }
Ipp16sc* ippsMalloc(Ipp16sc*, int n) { return Malloc1d<Ipp16sc>(ippsMalloc_16sc, n); }
Ipp32sc* ippsMalloc(Ipp32sc*, int n) { return Malloc1d<Ipp32sc>(ippsMalloc_32sc, n); }
Ipp32fc* ippsMalloc(Ipp32fc*, int n) { return Malloc1d<Ipp32fc>(ippsMalloc_32fc, n); }
Ipp64sc* ippsMalloc(Ipp64sc*, int n) { return Malloc1d<Ipp64sc>(ippsMalloc_64sc, n); }
Ipp64fc* ippsMalloc(Ipp64fc*, int n) { return Malloc1d<Ipp64fc>(ippsMalloc_64fc, n); }

// ---- 2-D allocation ---------------------------------------------------------------------------

#define NDARRAY_DEFINE_IMALLOC(T, family)                                                   \
  T* ippiMalloc(T*, int width, int height, int& step, eChannelsType layout) {               \
    return Malloc2d<T>(family, width, height, step, layout);                                \
  }
// Pairs each public type with a family by element width: Ipp8s shares the Ipp8u entries, and
// Ipp64u, Ipp64s and Ipp64f go to the two-pixel family, which limits them to C1.
NDARRAY_DEFINE_IMALLOC(Ipp8u, kMalloc2d8u)
NDARRAY_DEFINE_IMALLOC(Ipp8s, kMalloc2d8u)
NDARRAY_DEFINE_IMALLOC(Ipp16u, kMalloc2d16u)
NDARRAY_DEFINE_IMALLOC(Ipp16s, kMalloc2d16s)
NDARRAY_DEFINE_IMALLOC(Ipp32u, kMalloc2d32s)
NDARRAY_DEFINE_IMALLOC(Ipp32s, kMalloc2d32s)
NDARRAY_DEFINE_IMALLOC(Ipp32f, kMalloc2d32f)
NDARRAY_DEFINE_IMALLOC(Ipp64u, kMalloc2dWide2)
NDARRAY_DEFINE_IMALLOC(Ipp64s, kMalloc2dWide2)
NDARRAY_DEFINE_IMALLOC(Ipp64f, kMalloc2dWide2)
NDARRAY_DEFINE_IMALLOC(Ipp16sc, kMalloc2d16sc)
NDARRAY_DEFINE_IMALLOC(Ipp32sc, kMalloc2d32sc)
NDARRAY_DEFINE_IMALLOC(Ipp32fc, kMalloc2d32fc)
NDARRAY_DEFINE_IMALLOC(Ipp64sc, kMalloc2dWide4)
NDARRAY_DEFINE_IMALLOC(Ipp64fc, kMalloc2dWide4)
#undef NDARRAY_DEFINE_IMALLOC

// ---- 1-D copies and fills ---------------------------------------------------------------------

#define NDARRAY_DEFINE_SCOPY_SET(T, R, t)                                                    \
  void ippsCopy(const T* source, T* destination, int n) {                                   \
    Copy1d<T, R>(ippsCopy_##t, source, destination, n);                                     \
  }                                                                                         \
  void ippsSet(T* destination, T value, int n) { Set1d<T, R>(ippsSet_##t, destination, value, n); }
NDARRAY_DEFINE_SCOPY_SET(Ipp8u, Ipp8u, 8u)
NDARRAY_DEFINE_SCOPY_SET(Ipp8s, Ipp8u, 8u)
NDARRAY_DEFINE_SCOPY_SET(Ipp16u, Ipp16s, 16s)
NDARRAY_DEFINE_SCOPY_SET(Ipp16s, Ipp16s, 16s)
NDARRAY_DEFINE_SCOPY_SET(Ipp32u, Ipp32s, 32s)
NDARRAY_DEFINE_SCOPY_SET(Ipp32s, Ipp32s, 32s)
NDARRAY_DEFINE_SCOPY_SET(Ipp32f, Ipp32f, 32f)
NDARRAY_DEFINE_SCOPY_SET(Ipp64u, Ipp64s, 64s)
NDARRAY_DEFINE_SCOPY_SET(Ipp64s, Ipp64s, 64s)
NDARRAY_DEFINE_SCOPY_SET(Ipp64f, Ipp64f, 64f)
NDARRAY_DEFINE_SCOPY_SET(Ipp16sc, Ipp16sc, 16sc)
NDARRAY_DEFINE_SCOPY_SET(Ipp32sc, Ipp32sc, 32sc)
NDARRAY_DEFINE_SCOPY_SET(Ipp32fc, Ipp32fc, 32fc)
NDARRAY_DEFINE_SCOPY_SET(Ipp64fc, Ipp64fc, 64fc)
#undef NDARRAY_DEFINE_SCOPY_SET

// ---- 2-D copies -------------------------------------------------------------------------------

#define NDARRAY_DEFINE_ICOPY(T, body)                                                         \
  void ippiCopy(const T* source, int sourceStep, T* destination, int destinationStep,         \
                IppiSize size, eChannelsType layout) {                                       \
    body(source, sourceStep, destination, destinationStep, size, layout);                    \
  }
#define NDARRAY_COPY_8U(...) Copy2dNarrow(kCopy2d8u, __VA_ARGS__)
#define NDARRAY_COPY_16S(...) Copy2dNarrow(kCopy2d16s, __VA_ARGS__)
#define NDARRAY_COPY_32F(...) Copy2dNarrow(kCopy2d32f, __VA_ARGS__)
#define NDARRAY_COPY_ROWS(...) Copy2dByRows(__VA_ARGS__)
NDARRAY_DEFINE_ICOPY(Ipp8u, NDARRAY_COPY_8U)
NDARRAY_DEFINE_ICOPY(Ipp8s, NDARRAY_COPY_8U)
NDARRAY_DEFINE_ICOPY(Ipp16u, NDARRAY_COPY_16S)
NDARRAY_DEFINE_ICOPY(Ipp16s, NDARRAY_COPY_16S)
NDARRAY_DEFINE_ICOPY(Ipp32u, NDARRAY_COPY_32F)
NDARRAY_DEFINE_ICOPY(Ipp32s, NDARRAY_COPY_32F)
NDARRAY_DEFINE_ICOPY(Ipp32f, NDARRAY_COPY_32F)
NDARRAY_DEFINE_ICOPY(Ipp64u, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp64s, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp64f, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp16sc, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp32sc, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp32fc, NDARRAY_COPY_ROWS)
NDARRAY_DEFINE_ICOPY(Ipp64fc, NDARRAY_COPY_ROWS)
#undef NDARRAY_COPY_ROWS
#undef NDARRAY_COPY_32F
#undef NDARRAY_COPY_16S
#undef NDARRAY_COPY_8U
#undef NDARRAY_DEFINE_ICOPY

void ippiCopy(const Ipp64sc*, int, Ipp64sc*, int, IppiSize, eChannelsType) {
  // Throws for every call, even with an empty size, where the other overloads return quietly. No
  // Ipp64sc ippsCopy is defined above either, so the row-by-row helper would have nothing to call
  // for this type.
  Exception::Verify(false, "unsupported function", kSource, __LINE__, 0);
}

// ---- Release ----------------------------------------------------------------------------------

void IppsFree(void* block) { ippsFree(block); }
// The release must match the allocator: blocks from the ippiMalloc overloads come here, while
// those from ippsMalloc and MemAllocType go to IppsFree.
void IppiFree(void* block) { ippiFree(block); }

// ---- Run-time typed entries -------------------------------------------------------------------

namespace {
// Wraps a typed overload in a plain void*(int) function, so that MemAllocType can keep its choice
// in one pointer. The cast null is what picks the overload.
template <typename T>
void* AllocAs(int n) {
  return ippsMalloc(static_cast<T*>(nullptr), n);
}

// Does the same for copies. The steps pass through unchanged because they are in bytes and do not
// depend on T.
template <typename T>
void CopyAs(const void* source, int sourceStep, void* destination, int destinationStep,
            IppiSize size, eChannelsType layout) {
  ippiCopy(static_cast<const T*>(source), sourceStep, static_cast<T*>(destination),
           destinationStep, size, layout);
}
}  // namespace

// Assigns block only once the allocation has succeeded, so an exception leaves the old pointer in
// place. Zero n sets it to null. The previous pointer is overwritten without being freed, so a
// caller that still owns that block must release it first.
void MemAllocType(void*& block, IppDataType type, unsigned int n) {
  void* (*alloc)(int) = nullptr;
  switch (type) {
    case ipp8u: alloc = AllocAs<Ipp8u>; break;
    case ipp8s: alloc = AllocAs<Ipp8s>; break;
    case ipp16u: alloc = AllocAs<Ipp16u>; break;
    case ipp16s: alloc = AllocAs<Ipp16s>; break;
    case ipp16sc: alloc = AllocAs<Ipp16sc>; break;
    case ipp32u: alloc = AllocAs<Ipp32u>; break;
    case ipp32s: alloc = AllocAs<Ipp32s>; break;
    case ipp32sc: alloc = AllocAs<Ipp32sc>; break;
    case ipp32f: alloc = AllocAs<Ipp32f>; break;
    case ipp32fc: alloc = AllocAs<Ipp32fc>; break;
    case ipp64f: alloc = AllocAs<Ipp64f>; break;
    case ipp64fc: alloc = AllocAs<Ipp64fc>; break;
    // Types without a case, such as ipp64s and ipp64u, end as "Unknown type" here even though
    // typed ippsMalloc overloads exist for them.
    default: break;
  }
  Exception::Verify(alloc != nullptr, "Unknown type", kSource, __LINE__, 0);
  // A negative int passed as n arrives as a large unsigned value, -1 as 4294967295, and is refused
  // here before the cast back to int.
  Exception::Verify(n <= static_cast<unsigned int>(INT_MAX), "Illegal input value", kSource,
                    __LINE__, 0);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the Verify above throws for a null entry
  block = alloc(static_cast<int>(n));
}

// Selects by type alone and leaves the layout to the chosen overload: ipp32f accepts C3, for
// instance, while ipp64f throws for a non-empty image in any layout but C1.
void ippiCopyType(IppDataType type, const void* source, int sourceStep, void* destination,
                  int destinationStep, IppiSize size, eChannelsType layout) {
  void (*copy)(const void*, int, void*, int, IppiSize, eChannelsType) = nullptr;
  switch (type) {
    case ipp8u: copy = CopyAs<Ipp8u>; break;
    case ipp8s: copy = CopyAs<Ipp8s>; break;
    case ipp16u: copy = CopyAs<Ipp16u>; break;
    case ipp16s: copy = CopyAs<Ipp16s>; break;
    case ipp16sc: copy = CopyAs<Ipp16sc>; break;
    case ipp32u: copy = CopyAs<Ipp32u>; break;
    case ipp32s: copy = CopyAs<Ipp32s>; break;
    case ipp32sc: copy = CopyAs<Ipp32sc>; break;
    case ipp32f: copy = CopyAs<Ipp32f>; break;
    case ipp32fc: copy = CopyAs<Ipp32fc>; break;
    case ipp64f: copy = CopyAs<Ipp64f>; break;
    case ipp64fc: copy = CopyAs<Ipp64fc>; break;
    default: break;
  }
  // Runs before the size is looked at, so an unknown type throws even when there is nothing to
  // copy.
  Exception::Verify(copy != nullptr, "unknown type", kSource, __LINE__, 0);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the Verify above throws for a null entry
  copy(source, sourceStep, destination, destinationStep, size, layout);
}
