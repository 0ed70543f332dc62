#include <imageops/Morphology.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <blockpar/blockpar.h>

#include "ArrayChecks.h"
#include "RowKernels.h"
#include "RowSlabs.h"
#include "SmallWindow.h"
#include "VolumeMorphology.h"

namespace imageops {
namespace {

enum class MorphOp { Dilate, Erode };

// The accumulators are detail::MaxPick and detail::MinPick: the running value comes first, so a
// NaN read from the array never replaces it.
using detail::MaxPick;
using detail::MinPick;

// A run of members along dimension 0 at one offset in the other dimensions: out[i] reads
// in[i + start .. i + start + length - 1] of one input row.
struct Chord {
  int start;
  int lengthIndex;  // into ChordLayout::lengths
};

// The chords that read one input row: its offset in dimensions 1.. and its linear step.
struct ChordGroup {
  std::vector<int> offsets;  // dims; offsets[0] unused
  std::ptrdiff_t step = 0;
  std::vector<Chord> chords;
};

// The neighbourhood decomposed into row chords for one array geometry. Each input row is turned
// once into its running extremes over every distinct chord length (doubling: lengths 2, 4, 8 ...,
// then each length from the power of two below it and one more comparison), kept in a cache of
// rows; an output row is then one fold per chord. The rows of the cache span [lo, hi) around the
// input row, the outside read as the identity.
struct ChordLayout {
  int dims = 0;
  std::vector<int> extents;  // of the array
  std::vector<int> lengths;  // distinct chord lengths, ascending
  std::vector<ChordGroup> groups;
  int lo = 0, hi = 0;  // the span of a cached row, relative to the row's first element
  int levels = 1;      // powers of two 1, 2, ... up to the longest chord
  std::vector<int> slotExtents;  // dims: the kernel's extents (1 for dimension 0)
  int slots = 1;
};

// Lists the kernel's chords for the array; dilation reflects them through the centre.
ChordLayout LayOutChords(MorphOp op, const ArrayN& image, const ArrayNT<unsigned char>& kernel,
                         const CVector2<int>& centre) {
  ChordLayout c;
  const int nd = image.GetDimsNum();
  c.dims = nd;
  c.extents.resize(nd);
  for (int d = 0; d < nd; ++d) c.extents[d] = image.GetDim(d);
  const CVector2<int>& steps = image.GetSteps();
  // Reading at in[i - offset] is reading at the negated offset.
  const int sign = op == MorphOp::Dilate ? -1 : 1;
  const int k0 = kernel.GetDim(0);
  const unsigned char* mask = kernel.GetOriginPtr();
  const int kernelRows = kernel.GetNumRoiEl() / k0;
  c.slotExtents.assign(nd, 1);
  for (int d = 1; d < nd; ++d) c.slotExtents[d] = kernel.GetDim(d);

  std::vector<int> sub(nd, 0);  // subscript of the kernel row in dimensions 1..
  std::vector<std::pair<int, int>> runs;  // (start, length) of the current group
  int longest = 0;
  for (int r = 0; r < kernelRows; ++r) {
    const unsigned char* row = mask + static_cast<std::ptrdiff_t>(r) * k0;
    runs.clear();
    for (int x = 0; x < k0;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int e = x;
      while (e < k0 && row[e]) ++e;
      // Members x .. e - 1 read at offsets sign * (x - c0) .. sign * (e - 1 - c0).
      const int a = sign * (x - centre[0]), b = sign * (e - 1 - centre[0]);
      runs.emplace_back(std::min(a, b), e - x);
      longest = std::max(longest, e - x);
      x = e;
    }
    if (!runs.empty()) {
      ChordGroup g;
      g.offsets.assign(nd, 0);
      for (int d = 1; d < nd; ++d) {
        g.offsets[d] = sign * (sub[d] - centre[d]);
        g.step += static_cast<std::ptrdiff_t>(g.offsets[d]) * steps[d];
      }
      for (const auto& run : runs) {
        c.lengths.push_back(run.second);
        g.chords.push_back(Chord{run.first, run.second});  // the length for now
      }
      c.groups.push_back(std::move(g));
    }
    for (int d = 1; d < nd; ++d) {
      if (++sub[d] < kernel.GetDim(d)) break;
      sub[d] = 0;
    }
  }
  std::sort(c.lengths.begin(), c.lengths.end());
  c.lengths.erase(std::unique(c.lengths.begin(), c.lengths.end()), c.lengths.end());
  const int n0 = c.extents[0];
  c.lo = 0;
  c.hi = n0;
  for (ChordGroup& g : c.groups)
    for (Chord& ch : g.chords) {
      const int length = ch.lengthIndex;
      ch.lengthIndex = static_cast<int>(
          std::lower_bound(c.lengths.begin(), c.lengths.end(), length) - c.lengths.begin());
      c.lo = std::min(c.lo, ch.start);
      c.hi = std::max(c.hi, ch.start + length - 1 + n0);
    }
  while ((2 << (c.levels - 1)) <= longest) ++c.levels;
  long long slots = 1;
  for (int d = 1; d < nd; ++d) slots *= c.slotExtents[d];
  c.slots = static_cast<int>(std::min<long long>(slots, 256));
  return c;
}

// Everything one pass needs, shared by its slab tasks.
template <typename T>
struct PassData {
  const T* in;
  T* out;
  const ChordLayout* layout;
  T pad;
  T identity;  // of the operation: what the outside of a row reads as
  CVector2<int> dims;
  CVector2<int> steps;
};

// A slab task's rows of running extremes: one slot per input row it may read, the slot of a row
// chosen by its subscripts modulo the kernel's extents, so that the rows an output row reads
// never evict each other (with at most 256 slots a miss only recomputes).
template <typename T>
class ChordCache {
public:
  ChordCache(const ChordLayout& c, const detail::RowKernels<T>& k)
      : c_(c), k_(k), width_(c.hi - c.lo), tags_(c.slots, -1),
        rows_(static_cast<std::size_t>(c.slots) * c.lengths.size() * (c.hi - c.lo)),
        levels_(static_cast<std::size_t>(c.levels) * (c.hi - c.lo)) {}

  // The running extremes of the input row at `row` (subscripts `subs` + the group's offsets),
  // for length index 0; index li follows at li * Width().
  const T* Row(const T* in, std::ptrdiff_t row, const int* subs, const int* offsets, T identity) {
    int slot = 0, scale = 1;
    for (int d = 1; d < c_.dims; ++d) {
      slot += ((subs[d] + offsets[d]) % c_.slotExtents[d]) * scale;
      scale *= c_.slotExtents[d];
    }
    slot %= c_.slots;
    T* base = &rows_[static_cast<std::size_t>(slot) * c_.lengths.size() * width_];
    if (tags_[slot] != row) {
      Fill(in + row, base, identity);
      tags_[slot] = row;
    }
    return base - c_.lo;
  }
  int Width() const { return width_; }

private:
  void Fill(const T* in, T* base, T identity) {
    const int n0 = c_.extents[0], w = width_;
    // Level 0: the row itself, NaN read as the identity, the outside as the identity.
    T* level = &levels_[0];
    std::fill(level, level - c_.lo, identity);
    k_.start(level - c_.lo, identity, in, n0);
    std::fill(level - c_.lo + n0, level + w, identity);
    // Level q: extremes over 2^q elements.
    for (int q = 1; q < c_.levels; ++q) {
      const int half = 1 << (q - 1);
      const T* prev = &levels_[static_cast<std::size_t>(q - 1) * w];
      k_.pair(&levels_[static_cast<std::size_t>(q) * w], prev, prev + half, w - 2 * half + 1);
    }
    // Each length L from the power of two p <= L: the extremes over [j, j + p) and
    // [j + L - p, j + L).
    for (std::size_t li = 0; li < c_.lengths.size(); ++li) {
      const int length = c_.lengths[li];
      int q = 0;
      while ((2 << q) <= length) ++q;
      const T* p = &levels_[static_cast<std::size_t>(q) * w];
      k_.pair(base + li * w, p, p + (length - (1 << q)), w - length + 1);
    }
  }

  const ChordLayout& c_;
  const detail::RowKernels<T>& k_;
  int width_;
  std::vector<std::ptrdiff_t> tags_;
  std::vector<T> rows_;
  std::vector<T> levels_;
};

// Runs the chords over one output row (dimension 0) whose first element sits at linear index
// `row`: one fold per chord whose input row lies inside the array.
template <typename T>
void ProcessRow(const PassData<T>& p, ChordCache<T>& cache, std::vector<const T*>& sources,
                const detail::RowKernels<T>& k, std::ptrdiff_t row, const CSafeVector<int>& subs) {
  const ChordLayout& c = *p.layout;
  const int n0 = c.extents[0];
  sources.clear();
  for (const ChordGroup& g : c.groups) {
    bool inside = true;
    for (int d = 1; d < c.dims && inside; ++d) {
      const int j = subs[d] + g.offsets[d];
      inside = j >= 0 && j < c.extents[d];
    }
    if (!inside) continue;
    const T* base = cache.Row(p.in, row + g.step, &subs[0], g.offsets.data(), p.identity);
    for (const Chord& ch : g.chords)
      sources.push_back(base + static_cast<std::ptrdiff_t>(ch.lengthIndex) * cache.Width() +
                        ch.start);
  }
  T* out = p.out + row;
  if (sources.empty()) {
    std::fill(out, out + n0, p.pad);
    return;
  }
  k.start(out, p.pad, sources[0], n0);
  std::size_t s = 1;
  for (; s + 3 <= sources.size(); s += 3) k.fold3(out, sources[s], sources[s + 1], sources[s + 2], n0);
  for (; s < sources.size(); ++s) k.fold(out, sources[s], n0);
}

// One pass of the chords from `in` to `out`, in slabs along the last dimension that run
// concurrently; each slab keeps its own cache of running extremes.
template <typename T, typename Op>
void RunPass(const ArrayNT<T>& in, ArrayNT<T>& out, const ChordLayout& layout, T pad) {
  const T identity = Op::kMaximum ? DilationIdentity<T>() : ErosionIdentity<T>();
  const PassData<T> data{in.GetOriginPtr(), out.GetOriginPtr(), &layout, pad, identity,
                         in.GetDims(),      in.GetSteps()};
  const detail::RowKernels<T>& k = detail::RowKernelsFor<T>(Op::kMaximum);
  detail::RunRowSlabs(data.dims, data.steps, [&] {
    return [&, cache = ChordCache<T>(layout, k), sources = std::vector<const T*>()](
               std::ptrdiff_t row, const CSafeVector<int>& subs) mutable {
      ProcessRow<T>(data, cache, sources, k, row, subs);
    };
  });
}

// A line of a box along dimension d >= 2, in place: every element becomes the Op of the elements
// back .. ahead positions away along d (clipped to the array; the element itself always counts,
// so no padding is needed). A slice is the contiguous block of the dimensions below d at one
// subscript of d; the old values of the last `back` slices wait in a ring, so no temporary of the
// array's size is needed. A block is the n slices at one subscript of the dimensions above d.
// Blocks [blockFirst, blockLast), columns [first, last) of each slice only: an element reads the
// same column of other slices of its block, so such ranges are independent.
struct LineRange {
  int blockFirst, blockLast;
  int first, last;
};

template <typename T, typename Op>
void LineInPlace(T* base, int slice, int n, int back, int ahead, const LineRange& range) {
  const detail::RowKernels<T>& k = detail::RowKernelsFor<T>(Op::kMaximum);
  const int first = range.first, width = range.last - range.first;
  VectorNT<T> ring(width * (back + 1));
  for (int blk = range.blockFirst; blk < range.blockLast; ++blk) {
    T* block = base + static_cast<std::ptrdiff_t>(blk) * slice * n + first;
    for (int j = 0; j < n; ++j) {
      T* cur = block + static_cast<std::ptrdiff_t>(j) * slice;
      T* saved = &ring[(j % (back + 1)) * width];
      std::copy(cur, cur + width, saved);
      for (int o = 1; o <= back && j - o >= 0; ++o)
        k.fold(cur, &ring[((j - o) % (back + 1)) * width], width);
      for (int o = 1; o <= ahead && j + o < n; ++o)
        k.fold(cur, cur + static_cast<std::ptrdiff_t>(o) * slice, width);
    }
  }
}

// One range of columns of the in-place line pass (LineInPlace), a task of a concurrent run; a
// failure (no memory for the ring) propagates: the run rethrows it on the caller's thread.
template <typename T, typename Op>
class LineTask : public CBlockThread {
public:
  LineTask(T* base, int slice, int n, int back, int ahead, const LineRange& range)
      : base_(base), slice_(slice), n_(n), back_(back), ahead_(ahead), range_(range) {}

  void RunBlock(int) override { LineInPlace<T, Op>(base_, slice_, n_, back_, ahead_, range_); }

private:
  T* base_;
  int slice_, n_, back_, ahead_;
  LineRange range_;
};

// The in-place line along dimension d in up to 8 tasks that run concurrently: ranges of blocks
// when there are several blocks, otherwise ranges of at least kLineColumns columns.
constexpr int kLineColumns = 1024;

template <typename T, typename Op>
void LineInPlaceConcurrent(ArrayNT<T>& data, int d, int back, int ahead) {
  const int nd = data.GetDimsNum();
  const int slice = data.GetSteps()[d];
  const int n = data.GetDim(d);
  int blocks = 1;
  for (int q = d + 1; q < nd; ++q) blocks *= data.GetDim(q);
  const bool byBlocks = blocks > 1;
  const int extent = byBlocks ? blocks : slice;
  const int parts = byBlocks ? std::min(8, blocks) : std::max(1, std::min(8, slice / kLineColumns));
  CTOperation operation;
  for (int s = 0; s < parts; ++s) {
    const int a = static_cast<int>(static_cast<long long>(extent) * s / parts);
    const int b = static_cast<int>(static_cast<long long>(extent) * (s + 1) / parts);
    const LineRange range = byBlocks ? LineRange{a, b, 0, slice} : LineRange{0, 1, a, b};
    operation.AddTask(new LineTask<T, Op>(data.GetOriginPtr(), slice, n, back, ahead, range));
  }
  operation.runConcurrent();
}

template <typename T, typename Op>
void Apply(MorphOp op, const ArrayNT<T>& in, ArrayNT<T>& out,
           const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre, T pad) {
  const int nd = in.GetDimsNum();
  int elements = 1, members = 0;
  bool deep = false;  // extent > 1 beyond the first two dimensions
  for (int d = 0; d < nd; ++d) {
    elements *= kernel.GetDim(d);
    if (d >= 2 && kernel.GetDim(d) > 1) deep = true;
  }
  const unsigned char* k = kernel.GetOriginPtr();
  for (int i = 0; i < elements; ++i) members += k[i] != 0;

  // Within 3 x 3 x 3 and reaching along dimension 2: one fused pass over the volume.
  if (detail::FitsVolumePass(kernel.GetDims())) {
    detail::VolumePass<T>(op == MorphOp::Dilate, in, out, kernel, centre, pad);
    return;
  }

  if (members != elements || !deep) {
    detail::Window3x3 window;
    if (detail::FitsWindow3x3(op == MorphOp::Dilate, kernel, centre, window)) {
      detail::MorphologyWindow3x3(Op::kMaximum, in, out, window, pad);
      return;
    }
    const ChordLayout chords = LayOutChords(op, in, kernel, centre);
    RunPass<T, Op>(in, out, chords, pad);
    return;
  }

  // A box reaching beyond the first two dimensions: its face from `in` to `out` (in dimensions
  // 0, 1 and 2 by the volume pass when that face fits it, else in 0 and 1 by chords), then each
  // further line in place in `out`. Dilation reads at -offset, so its reach back and ahead swap.
  CVector2<int> faceExtents(nd), faceCentre(nd);
  for (int d = 0; d < nd; ++d) {
    faceExtents[d] = d < 3 ? kernel.GetDim(d) : 1;
    faceCentre[d] = d < 3 ? centre[d] : 0;
  }
  int firstLine = 3;
  if (!detail::FitsVolumePass(faceExtents)) {
    faceExtents[2] = 1;
    faceCentre[2] = 0;
    firstLine = 2;
  }
  ArrayNT<unsigned char> face(faceExtents);
  std::fill(face.GetOriginPtr(), face.GetOriginPtr() + face.GetNumRoiEl(),
            static_cast<unsigned char>(1));
  if (firstLine == 3) {
    detail::VolumePass<T>(op == MorphOp::Dilate, in, out, face, faceCentre, pad);
  } else {
    const ChordLayout chords = LayOutChords(op, in, face, faceCentre);
    RunPass<T, Op>(in, out, chords, pad);
  }
  for (int d = firstLine; d < nd; ++d) {
    const int length = kernel.GetDim(d);
    if (length < 2) continue;
    const int before = centre[d], after = length - 1 - centre[d];
    if (op == MorphOp::Dilate)
      LineInPlaceConcurrent<T, Op>(out, d, after, before);
    else
      LineInPlaceConcurrent<T, Op>(out, d, before, after);
  }
}

// The failure texts of one entry point.
struct Texts {
  const char* extents;
  const char* dims;
  const char* whole;
  const char* shared;
};
constexpr Texts kDilateTexts{
    "Dilate: output extents differ from the input's",
    "Dilate: the neighbourhood has more dimensions than the input",
    "Dilate: input and output must be whole arrays (no region of interest)",
    "Dilate: input and output share memory"};
constexpr Texts kErodeTexts{
    "Erode: output extents differ from the input's",
    "Erode: the neighbourhood has more dimensions than the input",
    "Erode: input and output must be whole arrays (no region of interest)",
    "Erode: input and output share memory"};

// The neighbourhood laid out for an input of the extents: a packed mask of the input's dimension
// count (missing dimensions of extent 1) holding the part whose offsets from the centre stay
// below the input's extent in every dimension (no other member can reach inside), with the
// centre's place in it and the number of members kept.
struct Kernel {
  ArrayNT<unsigned char> mask{CVector2<int>(0)};
  CVector2<int> centre;
  int members = 0;
};

Kernel CropToInput(const ArrayNT<unsigned char>& nhood, const CVector2<int>& extents) {
  const int nd = extents.GetSize();
  Kernel k;
  k.centre.Resize(nd);
  if (nhood.GetNumRoiEl() == 0) return k;

  // Per dimension: the window [lo, hi) of subscripts whose offset c - lo .. hi - 1 - c is within
  // reach, c = (size - 1) / 2 the centre.
  CVector2<int> first(nd), sizes(nd);
  for (int d = 0; d < nd; ++d) {
    const std::int64_t size = nhood.GetRoiSize(d);
    const std::int64_t c = (size - 1) / 2;
    const std::int64_t lo = std::max<std::int64_t>(0, c - (extents[d] - 1));
    const std::int64_t hi = std::min<std::int64_t>(size, c + extents[d]);
    first[d] = static_cast<int>(lo);
    sizes[d] = static_cast<int>(hi - lo);
    k.centre[d] = static_cast<int>(c - lo);
  }

  // A view of that window (sharing the neighbourhood's elements), copied as 0/1 into the packed
  // mask: the view's Strider visits the window in the mask's own element order.
  ArrayNT<unsigned char> window(nhood);
  if (window.GetDimsNum() < nd) window.ExtendDimension(nd);
  window.SetRoi(first, sizes);
  k.mask.Init(ipp8u, sizes);
  const unsigned char* src = window.GetOriginPtr();
  unsigned char* dst = k.mask.GetOriginPtr();
  int members = 0;
  for (Strider s = window.GetStrider(); !s.isEnd(); ++s) {
    const unsigned char member = src[s.GetCurrentIndex()] != 0;
    *dst++ = member;
    members += member;
  }
  k.members = members;
  return k;
}

// One member at the centre: every element reads itself alone, so the result is Pick(pad, x),
// one pass of the start loop over the whole array; a plain block copy where that is the identity
// (integers, the operation's own padding). NaN reads as the padding, as in every other pass.
template <typename T>
void CopyThrough(MorphOp op, const T* in, T* out, int count, T pad) {
  const bool maximum = op == MorphOp::Dilate;
  const T identity = maximum ? DilationIdentity<T>() : ErosionIdentity<T>();
  if (std::numeric_limits<T>::is_integer && pad == identity)
    std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(T));
  else
    detail::RowKernelsFor<T>(maximum).start(out, pad, in, count);
}

// Whether the only member of the packed mask is its centre.
bool CentreOnly(const ArrayNT<unsigned char>& mask, const CVector2<int>& centre, int members) {
  if (members != 1) return false;
  std::ptrdiff_t at = 0;
  for (int d = 0; d < mask.GetDimsNum(); ++d)
    at += static_cast<std::ptrdiff_t>(centre[d]) * mask.GetSteps()[d];
  return mask.GetOriginPtr()[at] != 0;
}

template <typename T>
void Morphology(MorphOp op, const Texts& texts, const ArrayNT<T>& in,
                const ArrayNT<unsigned char>& nhood, ArrayNT<T>& out, T pad) {
  Exception::Verify(in.GetDimsNum() == out.GetDimsNum() && in.isEqualDim(out), texts.extents,
                    __FILE__, __LINE__, 0);
  Exception::Verify(nhood.GetDimsNum() <= in.GetDimsNum(), texts.dims, __FILE__, __LINE__, 0);
  Exception::Verify(detail::IsWhole(in) && detail::IsWhole(out), texts.whole, __FILE__, __LINE__,
                    0);
  const int count = in.GetNumRoiEl();
  if (count == 0) return;
  Exception::Verify(!detail::Overlap(in, out, count), texts.shared, __FILE__, __LINE__, 0);

  // A one-element neighbourhood with its member is a copy: taken before cropping, which costs
  // more than the copy of a small array.
  if (nhood.GetNumRoiEl() == 1 && *nhood.GetDataPtr() != 0) {
    CopyThrough(op, in.GetOriginPtr(), out.GetOriginPtr(), count, pad);
    return;
  }
  const Kernel kernel = CropToInput(nhood, in.GetDims());
  if (CentreOnly(kernel.mask, kernel.centre, kernel.members)) {
    CopyThrough(op, in.GetOriginPtr(), out.GetOriginPtr(), count, pad);
    return;
  }
  if (kernel.members == 0) {
    std::fill(out.GetOriginPtr(), out.GetOriginPtr() + count, pad);
    return;
  }
  if (op == MorphOp::Dilate)
    Apply<T, MaxPick<T>>(op, in, out, kernel.mask, kernel.centre, pad);
  else
    Apply<T, MinPick<T>>(op, in, out, kernel.mask, kernel.centre, pad);
}

}  // namespace

template <typename T>
void Dilate(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output,
            T pad) {
  Morphology(MorphOp::Dilate, kDilateTexts, input, nhood, output, pad);
}

template <typename T>
void Dilate(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output) {
  Morphology(MorphOp::Dilate, kDilateTexts, input, nhood, output, DilationIdentity<T>());
}

template <typename T>
void Erode(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output,
           T pad) {
  Morphology(MorphOp::Erode, kErodeTexts, input, nhood, output, pad);
}

template <typename T>
void Erode(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output) {
  Morphology(MorphOp::Erode, kErodeTexts, input, nhood, output, ErosionIdentity<T>());
}

// The exported instantiations (declared in the header, which gives them their export).
#define IMAGEOPS_MORPHOLOGY_INSTANTIATE(T)                                                      \
  template void Dilate<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, ArrayNT<T>&);       \
  template void Dilate<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, ArrayNT<T>&, T);    \
  template void Erode<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, ArrayNT<T>&);        \
  template void Erode<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, ArrayNT<T>&, T);
IMAGEOPS_MORPHOLOGY_INSTANTIATE(unsigned char)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(signed char)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(unsigned short)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(short)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(unsigned int)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(int)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(Ipp64u)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(Ipp64s)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(float)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(double)
#undef IMAGEOPS_MORPHOLOGY_INSTANTIATE

}  // namespace imageops
