// Differential fuzzing of ArrayN's description: random sequences of Init (2-D, N-dimensional and
// with margins), SetRoi (both forms), Reshape, Squeeze, ExtendDimension, GetLogicalPlane, copies,
// assignments and CloneFrom over three arrays of random element type and layout. After every
// step, failed or not, each array must be consistent: every ROI element, reached through its
// Strider and through its 2-D view, lies inside its memory block (and is read there, so that
// AddressSanitizer sees it), the data pointer addresses the first ROI element, and the 2-D view
// describes the same ROI as the N-dimensional fields. Copies and clones are compared field by
// field with their sources, and a refusal must be the library's Exception.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <ndarray/ArrayN.h>
#include <ndarray/Strider.h>

#include "FuzzInput.h"

using fuzz::FuzzInput;
using fuzz::Vec;

namespace {

class FuzzArray : public ArrayN {
public:
  using ArrayN::ArrayN;
  using ArrayN::CloneFrom;
  using ArrayN::operator=;
  using ArrayN::SetRoi;
  const char* Data() const { return static_cast<const char*>(dataPtr); }
  const char* Origin() const { return static_cast<const char*>(originPtr); }
  const char* Block() const { return static_cast<const char*>(allocPtr); }
  Size2d<int> Mem() const { return memSize; }
};

// One array and the model's one piece of knowledge of its history: whether steps[1] counts
// elements (an interleaved array built from a 2-D size or given a 2-D ROI) or pixels.
struct Slot {
  std::unique_ptr<FuzzArray> array;
  bool elementSteps = false;
  // Squeeze of an array whose extents are all 1 sets the N-dimensional ROI to its one element
  // and leaves the 2-D view as it was; until a step rebuilds the view, they need not agree.
  bool viewStale = false;
};

constexpr int kValidTypes[] = {0, 1, 3, 5, 7, 8, 9, 11, 12, 13, 14, 15, 17, 19, 20};
constexpr int kInvalidTypes[] = {2, 4, 6, 10, 16, 18, 21, 31};  // within the enumeration's range
constexpr long long kMaxBytes = 1 << 16;  // larger requests are skipped unless they must fail
constexpr int kChannels[14] = {1, 2, 2, 3, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kPlanes[14] = {1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4, 5};

volatile unsigned char sink;

IppDataType PickType(FuzzInput& in, bool* valid) {
  if (in.Byte() < 240) {
    *valid = true;
    return static_cast<IppDataType>(kValidTypes[in.Int(0, 14)]);
  }
  *valid = false;
  return static_cast<IppDataType>(kInvalidTypes[in.Int(0, 7)]);
}

eChannelsType PickLayout(FuzzInput& in) {
  const std::uint8_t b = in.Byte();
  return static_cast<eChannelsType>(b < 250 ? b % 14 : 14 + b % 2);
}

int Channels(const ArrayN& a) { return kChannels[static_cast<int>(a.GetChannelType())]; }

// The bytes [p, p + n) must lie in the block; they are read so that ASan checks them too.
void CheckInside(const FuzzArray& a, const char* p, long long n) {
  const char* block = a.Block();
  const long long size = static_cast<long long>(a.GetNumEl()) * a.GetPixelSize();
  FUZZ_CHECK(block != nullptr);
  FUZZ_CHECK(p >= block && p + n <= block + size);
  sink = static_cast<unsigned char>(sink + static_cast<unsigned char>(p[0]) +
                                    static_cast<unsigned char>(p[n - 1]));
}

// Element offset, from the origin, of the pixel with these subscripts.
long long ElementOffset(const Slot& slot, const std::vector<int>& sub) {
  const FuzzArray& a = *slot.array;
  const int ch = Channels(a);
  long long offset = 0;
  for (int k = 0; k < a.GetDimsNum(); ++k) {
    const long long term = static_cast<long long>(sub[k]) * a.GetSteps()[k];
    offset += (k == 0 || !slot.elementSteps) ? ch * term : term;
  }
  return offset;
}

void CheckConsistent(const Slot& slot) {
  const FuzzArray& a = *slot.array;
  const int n = a.GetDimsNum();
  const int ch = Channels(a);
  const int s = a.GetPixelSize();
  FUZZ_CHECK(n >= 0);
  FUZZ_CHECK(a.GetDims().GetSize() >= n && a.GetSteps().GetSize() >= n);
  FUZZ_CHECK(a.GetRoiStarts().GetSize() >= n && a.GetRoiSizes().GetSize() >= n);
  long long roiCount = n == 0 ? 0 : 1;
  for (int k = 0; k < n; ++k) {
    const int start = a.GetRoiStarts()[k], size = a.GetRoiSizes()[k], extent = a.GetDims()[k];
    FUZZ_CHECK(start >= 0 && size >= 0 && static_cast<long long>(start) + size <= extent);
    roiCount *= size;
  }
  FUZZ_CHECK(a.GetNumRoiEl() == roiCount);

  // The two descriptions of the ROI agree.
  const Roi2d<int> roi = a.GetRoi();
  const Size2d<int> mem = a.Mem();
  if (n >= 1 && !slot.viewStale) {
    FUZZ_CHECK(roi.x == a.GetRoiStarts()[0] && roi.width == a.GetRoiSizes()[0]);
    FUZZ_CHECK(mem.width == a.GetDims()[0]);
    long long rows = 1;
    for (int k = 1; k < n; ++k) rows *= a.GetRoiSizes()[k];
    FUZZ_CHECK(roi.height == rows);
    FUZZ_CHECK(roi.y == (n >= 2 ? a.GetRoiStarts()[1] : 0));
    // The 2-D ROI lies in the 2-D memory. An array with a zero extent has no 2-D memory (a width
    // or height of 0), and its ROI start there is where the N-dimensional start puts it.
    FUZZ_CHECK(roi.x >= 0 && roi.y >= 0);
    if (mem.width > 0 && mem.height > 0)
      FUZZ_CHECK(static_cast<long long>(roi.x) + roi.width <= mem.width &&
                 static_cast<long long>(roi.y) + roi.height <= mem.height);
  }
  if (roiCount == 0) return;

  // The data pointer addresses the first ROI element.
  std::vector<int> first(n);
  for (int k = 0; k < n; ++k) first[k] = a.GetRoiStarts()[k];
  FUZZ_CHECK(a.Data() == a.Origin() + ElementOffset(slot, first) * s);

  // Every ROI element as the Strider reaches it.
  long long visited = 0;
  for (Strider walk = a.GetStrider(); !walk.isEnd(); ++walk) {
    std::vector<int> sub(n);
    long long index = 0;
    for (int k = 0; k < n; ++k) {
      sub[k] = walk.GetIndex()[k];
      FUZZ_CHECK(sub[k] >= a.GetRoiStarts()[k] && sub[k] < a.GetRoiStarts()[k] + a.GetRoiSizes()[k]);
      index += static_cast<long long>(sub[k]) * a.GetSteps()[k];
    }
    FUZZ_CHECK(walk.GetCurrentIndex() == index);
    CheckInside(a, a.Origin() + ElementOffset(slot, sub) * s, static_cast<long long>(ch) * s);
    FUZZ_CHECK(++visited <= roiCount);
  }
  FUZZ_CHECK(visited == roiCount);

  // Every ROI element as the 2-D view reaches it: rows of roi.width pixels, rowStep apart.
  for (int r = 0; r < roi.height; ++r)
    for (int x = 0; x < roi.width; ++x)
      CheckInside(a, a.Data() + static_cast<long long>(r) * a.GetRowStep() +
                         static_cast<long long>(ch) * x * s,
                  static_cast<long long>(ch) * s);
}

// With FUZZ_TRACE set, each step and the arrays after it are printed (to replay a finding).
void Trace(int step, int op, bool refused, const Slot* slots) {
  static const bool enabled = std::getenv("FUZZ_TRACE") != nullptr;
  if (!enabled) return;
  std::fprintf(stderr, "step %d: op %d%s\n", step, op, refused ? " (refused)" : "");
  for (int i = 0; i < 3; ++i) {
    const FuzzArray& a = *slots[i].array;
    const Roi2d<int> r = a.GetRoi();
    std::fprintf(stderr, "  [%d] type %d layout %d numEl %d dims", i, a.GetDataType(),
                 a.GetChannelType(), a.GetNumEl());
    for (int k = 0; k < a.GetDimsNum(); ++k)
      std::fprintf(stderr, " %d(%d+%d,s%d)", a.GetDims()[k], a.GetRoiStarts()[k],
                   a.GetRoiSizes()[k], a.GetSteps()[k]);
    std::fprintf(stderr, " | roi %d %d %d %d mem %d %d rowStep %d planes %d\n", r.x, r.y, r.width,
                 r.height, a.Mem().width, a.Mem().height, a.GetRowStep(), a.GetPlanesNum());
  }
}

// Whether plane i of the source, viewed with the source's first two ROI dimensions, lies in the
// block: every ROI pixel through the view's 2-D rows and through its walk (the model's units).
bool PlaneViewFits(const Slot& slot, int plane) {
  const FuzzArray& a = *slot.array;
  const int n = a.GetDimsNum();
  const long long ch = Channels(a), s = a.GetPixelSize();
  const long long x0 = a.GetStartingPoint(0), y0 = a.GetStartingPoint(1);
  const long long w = a.GetRoiSize(0), h = a.GetRoiSize(1);
  if (a.Block() == nullptr) return true;
  const long long block = static_cast<long long>(a.GetNumEl()) * s;
  const long long origin = (a.Origin() - a.Block()) + static_cast<long long>(plane) * a.GetPlaneStep();
  // The view's memory holds the whole rows (of the wider of the two row sizes) that lie in the
  // block from the plane's origin on, at most the source's dims[1]; its ROI must lie in them.
  const long long rowBytes = std::max<long long>(a.GetRowStep(), ch * s * a.GetDim(0));
  if (rowBytes > 0) {
    const long long rows = origin < block ? (block - origin) / rowBytes : 0;
    if (y0 + h > std::min<long long>(a.GetDim(1), rows)) return false;
  }
  if (w <= 0 || h <= 0) return true;
  const long long row = n >= 2 ? a.GetSteps()[1] : a.GetDim(0);
  for (long long y = 0; y < h; ++y)
    for (long long x = 0; x < w; ++x) {
      const long long view = origin + (y0 + y) * a.GetRowStep() + ch * s * (x0 + x);
      const long long walk =
          origin + (ch * (x0 + x) + (slot.elementSteps ? 1 : ch) * (y0 + y) * row) * s;
      if (view < 0 || view + ch * s > block || walk < 0 || walk + ch * s > block) return false;
    }
  return true;
}

bool SameDescription(const FuzzArray& a, const FuzzArray& b) {
  const Roi2d<int> ra = a.GetRoi(), rb = b.GetRoi();
  const int n = a.GetDimsNum();
  bool same = n == b.GetDimsNum() && a.GetPlanesNum() == b.GetPlanesNum() &&
              a.GetRowStep() == b.GetRowStep() && a.GetPlaneStep() == b.GetPlaneStep() &&
              ra.x == rb.x && ra.y == rb.y && ra.width == rb.width && ra.height == rb.height &&
              a.GetChannelType() == b.GetChannelType() && a.GetNumEl() == b.GetNumEl() &&
              a.GetDataType() == b.GetDataType();
  for (int k = 0; same && k < n; ++k)
    same = a.GetDims()[k] == b.GetDims()[k] && a.GetSteps()[k] == b.GetSteps()[k] &&
           a.GetRoiStarts()[k] == b.GetRoiStarts()[k] && a.GetRoiSizes()[k] == b.GetRoiSizes()[k];
  return same;
}

// A fresh small array for a slot, or for one that a refused step may have left half-built.
void Reset(Slot& slot, FuzzInput& in) {
  std::vector<int> extents(in.Int(1, 3));
  for (int& e : extents) e = in.Int(1, 5);
  slot.array = std::make_unique<FuzzArray>(ipp8u, Vec(extents), C1);
  slot.elementSteps = false;
  slot.viewStale = false;
}

std::vector<int> Extents(FuzzInput& in, int maxDims) {
  std::vector<int> extents(in.Int(0, maxDims));
  for (int& e : extents) e = in.Extent(6);
  return extents;
}

// a * b for the model's sizes, saturating far beyond 32 bits.
long long Mul(long long a, long long b) {
  long long r = 0;
  if (__builtin_mul_overflow(a, b, &r) || r > (1LL << 40)) return 1LL << 40;
  if (r < -(1LL << 40)) return -(1LL << 40);
  return r;
}

// Bytes of the N-dimensional request, with zero extents read as 1 (what must fit 32 bits).
long long RequestBytes(const std::vector<int>& extents, eChannelsType layout, IppDataType type) {
  const int code = static_cast<int>(layout);
  long long bytes = code >= 0 && code < 14 ? kChannels[code] * kPlanes[code] : 1;
  bytes *= GetElementSize(type);
  for (int e : extents) bytes = Mul(bytes, e > 0 ? e : 1);
  return bytes;
}

bool HasNegative(const std::vector<int>& v) {
  for (int e : v)
    if (e < 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Slot slots[3];
  for (Slot& slot : slots) Reset(slot, in);

  for (int step = 0; step < 24 && !in.Empty(); ++step) {
    const int op = in.Int(0, 11);
    Slot& target = slots[in.Int(0, 2)];
    Slot& source = slots[in.Int(0, 2)];
    FuzzArray& a = *target.array;
    bool mustRebuild = false;  // a refused step that may leave the array half-built
    bool expectedRefusal = false;
    bool refused = false;
    switch (op) {
      case 0: {  // 2-D Init
        bool valid = false;
        const IppDataType type = PickType(in, &valid);
        const Size2d<int> size{in.Extent(8), in.Extent(8)};
        const eChannelsType layout = PickLayout(in);
        const int code = static_cast<int>(layout);
        if (valid && size.width >= 0 && size.height >= 0 && code < 14 &&
            RequestBytes({size.width, size.height}, layout, type) > kMaxBytes &&
            RequestBytes({size.width, size.height}, layout, type) <= 0x7fffffff)
          continue;
        expectedRefusal = !valid || size.width < 0 || size.height < 0 || code >= 14 ||
                          RequestBytes({size.width, size.height}, layout, type) > 0x7fffffff;
        mustRebuild = !valid;
        refused = fuzz::Throws([&] { a.Init(type, size, layout); });
        if (!refused) target.elementSteps = kChannels[code] > 1;
        break;
      }
      case 1: {  // N-dimensional Init
        bool valid = false;
        const IppDataType type = PickType(in, &valid);
        const std::vector<int> extents = Extents(in, 6);
        const eChannelsType layout = PickLayout(in);
        const int code = static_cast<int>(layout);
        const long long bytes = valid && code < 14 ? RequestBytes(extents, layout, type) : 0;
        if (!HasNegative(extents) && bytes > kMaxBytes && bytes <= 0x7fffffff) continue;
        expectedRefusal = !valid || code >= 14 || HasNegative(extents) || bytes > 0x7fffffff;
        mustRebuild = !valid;
        refused = fuzz::Throws([&] { a.Init(type, Vec(extents), layout); });
        if (!refused) target.elementSteps = false;
        break;
      }
      case 2: {  // Init with margins
        const std::vector<int> extents = Extents(in, 4);
        std::vector<int> leading(in.Int(0, 4)), trailing(in.Bool() ? leading.size() : in.Int(0, 4));
        for (int& m : leading) m = in.Int(-1, 3);
        for (int& m : trailing) m = in.Int(-1, 3);
        std::vector<int> full = extents;
        bool fullTooBig = false;
        for (std::size_t k = 0; k < full.size() && k < leading.size() && k < trailing.size(); ++k) {
          long long f = static_cast<long long>(extents[k]) + leading[k] + trailing[k];
          fullTooBig = fullTooBig || f > 0x7fffffff;
          if (f > 0x7fffffff) f = 0x7fffffff;
          full[k] = extents[k] < 0 ? extents[k] : static_cast<int>(f);
        }
        const long long bytes = RequestBytes(full, C1, ipp32f);
        if (!HasNegative(extents) && bytes > kMaxBytes && bytes <= 0x7fffffff) continue;
        expectedRefusal = leading.size() != trailing.size() || leading.size() > extents.size() ||
                          HasNegative(extents) || HasNegative(leading) || HasNegative(trailing) ||
                          bytes > 0x7fffffff || fullTooBig;
        refused = fuzz::Throws(
            [&] { a.Init(ipp32f, Vec(extents), Vec(leading), Vec(trailing)); });
        if (!refused) target.elementSteps = false;
        break;
      }
      case 3: {  // N-dimensional SetRoi: starts add to the current ones, sizes replace
        const int n = a.GetDimsNum();
        const int m = in.Int(0, n + 1);
        std::vector<int> starts(m), sizes(in.Byte() < 240 ? m : in.Int(0, n + 1));
        for (int& v : starts) v = in.Int(-2, 4);
        for (int& v : sizes) v = in.Int(-1, 6);
        expectedRefusal = m > n || static_cast<int>(sizes.size()) != m;
        for (int k = 0; !expectedRefusal && k < m; ++k) {
          const long long start = static_cast<long long>(a.GetRoiStarts()[k]) + starts[k];
          expectedRefusal = start < 0 || sizes[k] < 0 || start + sizes[k] > a.GetDims()[k];
        }
        refused = fuzz::Throws([&] { a.SetRoi(Vec(starts), Vec(sizes)); });
        break;
      }
      case 4: {  // 2-D SetRoi, in memory coordinates
        const Roi2d<int> r{in.Int(-1, 8), in.Int(-1, 8), in.Int(-1, 8), in.Int(-1, 8)};
        const Size2d<int> mem = a.Mem();
        expectedRefusal = r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 ||
                          r.x + r.width > mem.width || r.y + r.height > mem.height;
        refused = fuzz::Throws([&] { a.SetRoi(r); });
        if (!refused) target.elementSteps = Channels(a) > 1;
        break;
      }
      case 5:
      case 6: {  // Reshape, with a layout or without; the extents often account for every element
        const bool withLayout = op == 5;
        const eChannelsType layout = withLayout ? PickLayout(in) : C1;
        const int code = static_cast<int>(layout);
        std::vector<int> extents = Extents(in, 5);
        if (code < 14 && in.Bool()) {
          // Make the last extent complete the count when it divides evenly.
          long long rest = a.GetNumEl();
          long long per = kChannels[code] * kPlanes[code];
          for (std::size_t k = 0; k + 1 < extents.size(); ++k) per = Mul(per, extents[k] > 0 ? extents[k] : 1);
          if (!extents.empty() && per > 0 && rest % per == 0) {
            for (int& e : extents) e = e > 0 ? e : 1;
            extents.back() = static_cast<int>(rest / per);
          }
        }
        long long count = code < 14 ? kChannels[code] * kPlanes[code] : 0;
        for (int e : extents) count = Mul(count, e);
        // A plane view (origin inside the block) does not hold its count from its origin.
        expectedRefusal = code >= 14 || HasNegative(extents) || count != a.GetNumEl() ||
                          a.Origin() != a.Block() ||
                          Mul(RequestBytes(extents, code < 14 ? layout : C1, ipp8u), a.GetPixelSize()) >
                              0x7fffffff;
        refused = fuzz::Throws([&] {
          if (withLayout) a.Reshape(Vec(extents), layout);
          else a.Reshape(Vec(extents));
        });
        if (!refused) target.elementSteps = false;
        break;
      }
      case 7: {  // Squeeze
        const int n = a.GetDimsNum();
        bool allOnes = n >= 1 && n != 2;
        for (int k = 0; k < n; ++k) allOnes = allOnes && a.GetDims()[k] == 1;
        refused = fuzz::Throws([&] { a.Squeeze(); });
        if (!refused && a.GetDimsNum() != n) {
          target.elementSteps = false;
          target.viewStale = allOnes;
        }
        break;
      }
      case 8: {  // ExtendDimension
        const int n = in.Int(-1, 8);
        const bool grows = n > a.GetDimsNum();
        refused = fuzz::Throws([&] { a.ExtendDimension(n); });
        if (!refused && grows) target.elementSteps = false;
        break;
      }
      case 9: {  // GetLogicalPlane
        const int plane = in.Int(-1, source.array->GetPlanesNum());
        expectedRefusal = plane < 0 || plane >= source.array->GetPlanesNum() || &source == &target ||
                          !PlaneViewFits(source, plane);
        refused = fuzz::Throws([&] { source.array->GetLogicalPlane(plane, a); });
        if (!refused) target.elementSteps = source.elementSteps;
        break;
      }
      case 10: {  // copy construction or assignment
        if (in.Bool()) {
          target.array = std::make_unique<FuzzArray>(*source.array);
        } else {
          a = *source.array;
        }
        target.elementSteps = source.elementSteps;
        target.viewStale = source.viewStale;
        FUZZ_CHECK(SameDescription(*target.array, *source.array));
        FUZZ_CHECK(target.array->Data() == source.array->Data());
        FUZZ_CHECK(target.array->Origin() == source.array->Origin());
        break;
      }
      default: {  // CloneFrom: own memory, equal bytes and description
        a.CloneFrom(*source.array);
        target.elementSteps = source.elementSteps;
        target.viewStale = source.viewStale;
        const FuzzArray& src = *source.array;
        FUZZ_CHECK(SameDescription(a, src));
        if (src.Block() != nullptr) {
          const std::size_t bytes = static_cast<std::size_t>(src.GetNumEl()) * src.GetPixelSize();
          FUZZ_CHECK(&a == &src || a.Block() != src.Block());
          FUZZ_CHECK(std::memcmp(a.Block(), src.Block(), bytes) == 0);
          FUZZ_CHECK(a.Data() - a.Block() == src.Data() - src.Block());
          FUZZ_CHECK(a.Origin() - a.Block() == src.Origin() - src.Block());
        }
        break;
      }
    }
    if (op <= 6 || op == 9) FUZZ_CHECK(refused == expectedRefusal);
    if ((op <= 6 || op == 9) && !refused) target.viewStale = false;
    if (refused && mustRebuild) Reset(target, in);
    Trace(step, op, refused, slots);
    for (const Slot& slot : slots) CheckConsistent(slot);
  }
  return 0;
}
