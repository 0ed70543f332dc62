#include <imageops/Morphology.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include <blockpar/blockpar.h>

#include "ArrayChecks.h"

namespace imageops {
namespace {

enum class MorphOp { Dilate, Erode };

// Accumulators: the running value comes first, so a NaN read from the array never replaces it.
template <typename T>
struct MaxOf {
  static T Apply(T acc, T v) { return v > acc ? v : acc; }
};
template <typename T>
struct MinOf {
  static T Apply(T acc, T v) { return v < acc ? v : acc; }
};

// dst[i] = Op(dst[i], src[i]) over a contiguous run: the whole inner loop.
template <typename T, typename Op>
inline void Fold(T* __restrict dst, const T* __restrict src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = Op::Apply(dst[i], src[i]);
}

// dst[i] = Op(Op(pad, a[i]), b[i]): the first two members of a row in one pass.
template <typename T, typename Op>
inline void Fold2(T* __restrict dst, const T* __restrict a, const T* __restrict b, T pad, int n) {
  for (int i = 0; i < n; ++i) dst[i] = Op::Apply(Op::Apply(pad, a[i]), b[i]);
}

// The members of a neighbourhood laid out for one array geometry: the linear step of each member
// (where it reads, relative to the element it writes), its offset per dimension, and the inset:
// the box of elements all of whose members lie inside the array.
struct Members {
  int count = 0;
  int dims = 0;
  std::vector<int> steps;    // count
  std::vector<int> offsets;  // count x dims, member-major
  std::vector<int> first0;   // count: the first element along dimension 0 the member may serve
  std::vector<int> end0;     // count: one past the last one
  std::vector<int> insetLo;  // dims: leading border width
  std::vector<int> insetHi;  // dims: first subscript of the trailing border
  std::vector<int> extents;  // dims
};

// Lists the kernel's members for the array; dilation reflects them through the centre.
Members LayOut(MorphOp op, const ArrayN& image, const ArrayNT<unsigned char>& kernel,
               const CVector2<int>& centre) {
  Members m;
  m.dims = image.GetDimsNum();
  CVector2<int> steps;
  NHoodSteps::GetKernelSteps(image.GetSteps(), kernel, centre, steps);
  Array2dT<int> table;
  NHoodSteps::GetKernelSubIndices(kernel, centre, table);

  // Reading at in[i - offset] is reading at the negated offset.
  const int sign = op == MorphOp::Dilate ? -1 : 1;
  const int kdims = kernel.GetDimsNum();
  m.count = steps.GetSize();
  m.steps.resize(m.count);
  m.offsets.assign(static_cast<size_t>(m.count) * m.dims, 0);
  m.first0.resize(m.count);
  m.end0.resize(m.count);
  m.extents.resize(m.dims);
  for (int d = 0; d < m.dims; ++d) m.extents[d] = image.GetDim(d);
  m.insetLo.assign(m.dims, 0);
  m.insetHi = m.extents;
  const int n0 = m.extents[0];
  for (int k = 0; k < m.count; ++k) {
    m.steps[k] = sign * steps[k];
    for (int d = 0; d < kdims && d < m.dims; ++d) {
      const int o = sign * table(k, d);
      m.offsets[static_cast<size_t>(k) * m.dims + d] = o;
      m.insetLo[d] = std::max(m.insetLo[d], -o);
      m.insetHi[d] = std::min(m.insetHi[d], m.extents[d] - o);
    }
    const int o0 = m.offsets[static_cast<size_t>(k) * m.dims];
    m.first0[k] = std::clamp(-o0, 0, n0);
    m.end0[k] = std::clamp(n0 - o0, 0, n0);
  }
  return m;
}

// Everything one pass needs, shared by its slab tasks.
template <typename T>
struct PassData {
  const T* in;
  T* out;
  const Members* members;
  T pad;
  CVector2<int> dims;
  CVector2<int> steps;
  Exception error;  // the first failure of a task, reported after the operation
};

enum PassError { kPassOk = 0, kPassException = 1, kPassOutOfMemory = 2 };

// Runs the members over one row (dimension 0) whose first element sits at linear index `row`.
template <typename T, typename Op>
void ProcessRow(const PassData<T>& p, int row, const CSafeVector<int>& subs) {
  const Members& m = *p.members;
  const int n0 = m.extents[0];
  T* out = p.out + row;
  const T* in = p.in + row;

  bool inner = true;
  for (int d = 1; d < m.dims; ++d) {
    const int j = subs[d];
    if (j < m.insetLo[d] || j >= m.insetHi[d]) inner = false;
  }
  int lo = 0, hi = 0;  // the inset part of the row: no member leaves the array there
  if (inner && m.count > 0 && m.insetLo[0] < m.insetHi[0]) {
    lo = m.insetLo[0];
    hi = m.insetHi[0];
    const int n = hi - lo;
    if (m.count == 1) {
      std::fill(out + lo, out + hi, p.pad);
      Fold<T, Op>(out + lo, in + lo + m.steps[0], n);
    } else {
      Fold2<T, Op>(out + lo, in + lo + m.steps[0], in + lo + m.steps[1], p.pad, n);
      for (int k = 2; k < m.count; ++k) Fold<T, Op>(out + lo, in + lo + m.steps[k], n);
    }
  }

  // The border: the parts of the row outside the inset, each member clipped to where it reads
  // inside the array.
  const int parts[2][2] = {{0, lo}, {hi, n0}};
  for (const auto& part : parts) {
    if (part[0] >= part[1]) continue;
    std::fill(out + part[0], out + part[1], p.pad);
    for (int k = 0; k < m.count; ++k) {
      const int* o = &m.offsets[static_cast<size_t>(k) * m.dims];
      bool reads = true;
      for (int d = 1; d < m.dims && reads; ++d) {
        const int j = subs[d] + o[d];
        reads = j >= 0 && j < m.extents[d];
      }
      if (!reads) continue;
      const int a = std::max(part[0], m.first0[k]);
      const int b = std::min(part[1], m.end0[k]);
      if (a < b) Fold<T, Op>(out + a, in + a + m.steps[k], b - a);
    }
  }
}

// One slab of rows: subscripts [first, last) of the last dimension (the whole array when it has
// one dimension). Failures are caught here and travel through the shared error code.
template <typename T, typename Op>
class SlabTask : public CBlockThread {
public:
  SlabTask(PassData<T>& data, const CTOp& status, int first, int last)
      : data_(data), status_(status), first_(first), last_(last) {}

  void RunBlock(int) override {
    if (status_.GetErrorCode() != kPassOk) return;
    try {
      const int nd = data_.dims.GetSize();
      CVector2<int> start(nd), end(nd);
      for (int d = 0; d < nd; ++d) {
        start[d] = 0;
        end[d] = d == 0 ? 1 : data_.dims[d];
      }
      if (nd > 1) {
        start[nd - 1] = first_;
        end[nd - 1] = last_;
      }
      for (Strider rows(start, end, data_.dims, data_.steps); !rows.isEnd(); ++rows)
        ProcessRow<T, Op>(data_, rows.GetCurrentIndex(), rows.GetIndex());
    } catch (const Exception& e) {
      // Slabs run at the same time: only the first to fail writes the details.
      if (status_.SetFirstErrorCode(kPassException)) data_.error = e;
    } catch (const std::bad_alloc&) {
      status_.SetFirstErrorCode(kPassOutOfMemory);
    }
  }

private:
  PassData<T>& data_;
  CTOp status_;  // shares the pass's error cell
  int first_;
  int last_;
};

// One pass of the members from `in` to `out`, split into slabs along the last dimension that run
// concurrently: each writes its own rows of `out` and reads `in` only, so the result is the same
// for any thread count.
template <typename T, typename Op>
void RunPass(const ArrayNT<T>& in, ArrayNT<T>& out, const Members& members, T pad) {
  PassData<T> data{in.GetOriginPtr(), out.GetOriginPtr(), &members, pad,
                   in.GetDims(),      in.GetSteps(),      Exception()};
  CTOp status;
  CTOperation operation;
  const int nd = in.GetDimsNum();
  const int extent = nd > 1 ? in.GetDim(nd - 1) : 1;
  const int slabs = std::min(extent, 8);
  for (int s = 0; s < slabs; ++s) {
    const int first = static_cast<int>(static_cast<long long>(extent) * s / slabs);
    const int last = static_cast<int>(static_cast<long long>(extent) * (s + 1) / slabs);
    operation.AddTask(new SlabTask<T, Op>(data, status, first, last));
  }
  operation.runConcurrent();
  switch (status.GetErrorCode()) {
    case kPassOk: return;
    case kPassException: data.error.Throw();
    default: throw std::bad_alloc();
  }
}

// A kernel of ones of extent `length` along dimension d only.
ArrayNT<unsigned char> LineKernel(int dims, int d, int length) {
  CVector2<int> extents(dims);
  for (int k = 0; k < dims; ++k) extents[k] = k == d ? length : 1;
  ArrayNT<unsigned char> line(extents);
  std::fill(line.GetOriginPtr(), line.GetOriginPtr() + length, static_cast<unsigned char>(1));
  return line;
}

// A line of a box along dimension d >= 1, in place: every element becomes the Op of the elements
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
  const int first = range.first, width = range.last - range.first;
  VectorNT<T> ring(width * (back + 1));
  for (int blk = range.blockFirst; blk < range.blockLast; ++blk) {
    T* block = base + static_cast<std::ptrdiff_t>(blk) * slice * n + first;
    for (int j = 0; j < n; ++j) {
      T* cur = block + static_cast<std::ptrdiff_t>(j) * slice;
      T* saved = &ring[(j % (back + 1)) * width];
      std::copy(cur, cur + width, saved);
      for (int o = 1; o <= back && j - o >= 0; ++o)
        Fold<T, Op>(cur, &ring[((j - o) % (back + 1)) * width], width);
      for (int o = 1; o <= ahead && j + o < n; ++o)
        Fold<T, Op>(cur, cur + static_cast<std::ptrdiff_t>(o) * slice, width);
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
  for (int k = d + 1; k < nd; ++k) blocks *= data.GetDim(k);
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
  int elements = 1, members = 0, lines = 0;
  for (int d = 0; d < nd; ++d) {
    elements *= kernel.GetDim(d);
    if (kernel.GetDim(d) > 1) ++lines;
  }
  const unsigned char* k = kernel.GetOriginPtr();
  for (int i = 0; i < elements; ++i) members += k[i] != 0;

  if (members != elements || lines < 2) {
    Members m = LayOut(op, in, kernel, centre);
    RunPass<T, Op>(in, out, m, pad);
    return;
  }

  // A box: the line of the first dimension of extent > 1 from `in` to `out`, then each further
  // line in place in `out`. Dilation reads at -offset, so its reach back and ahead swap.
  bool first = true;
  CVector2<int> lineCentre(nd);
  for (int d = 0; d < nd; ++d) {
    const int length = kernel.GetDim(d);
    if (length < 2) continue;
    if (first) {
      for (int q = 0; q < nd; ++q) lineCentre[q] = q == d ? centre[d] : 0;
      Members m = LayOut(op, in, LineKernel(nd, d, length), lineCentre);
      RunPass<T, Op>(in, out, m, pad);
      first = false;
      continue;
    }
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

  const Kernel kernel = CropToInput(nhood, in.GetDims());
  if (kernel.members == 0) {
    std::fill(out.GetOriginPtr(), out.GetOriginPtr() + count, pad);
    return;
  }
  if (op == MorphOp::Dilate)
    Apply<T, MaxOf<T>>(op, in, out, kernel.mask, kernel.centre, pad);
  else
    Apply<T, MinOf<T>>(op, in, out, kernel.mask, kernel.centre, pad);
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
IMAGEOPS_MORPHOLOGY_INSTANTIATE(unsigned short)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(short)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(float)
IMAGEOPS_MORPHOLOGY_INSTANTIATE(double)
#undef IMAGEOPS_MORPHOLOGY_INSTANTIATE

}  // namespace imageops
