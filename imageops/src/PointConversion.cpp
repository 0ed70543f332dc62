#include <imageops/PointConversion.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <blockpar/blockpar.h>
#include <ndarray/ndarray.h>

namespace imageops {
namespace {

constexpr int kBlockPoints = 1 << 16;
// Points converted at a time: the lists of one chunk stay in the first-level cache.
constexpr int kChunkPoints = 1024;

// A refusal of the caller's values: exactly the text, code 0.
[[noreturn]] void Refuse(const std::string& text) { throw Exception(text.c_str(), 0); }

// The product of the dimensions, refused when it is not below 2^31 (the arrays' index range).
int ElementCount(const std::vector<std::int64_t>& dims) {
  std::int64_t count = 1;
  for (std::int64_t d : dims) {
    if (d == 0) return 0;
    if (d > std::numeric_limits<int>::max() || count > std::numeric_limits<int>::max() / d)
      Refuse(
          "DIMS describe more than 2147483647 elements, beyond the 32-bit indices of these "
          "modules");
    count *= d;
  }
  return static_cast<int>(count);
}

// The dimensions as array extents, at least two (a single one is followed by a 1); their product
// must fit (ElementCount).
CVector2<int> ShapeExtents(const std::vector<std::int64_t>& dims) {
  ElementCount(dims);
  const int n = dims.size() < 2 ? 2 : static_cast<int>(dims.size());
  CVector2<int> extents(n);
  for (int k = 0; k < n; ++k)
    extents[k] =
        k < static_cast<int>(dims.size()) ? static_cast<int>(dims[static_cast<std::size_t>(k)]) : 1;
  return extents;
}

// A value as the host prints it in its index messages: integers in full, "nan", "inf", "-inf",
// other numbers in the fewest digits that read back the same.
std::string ValueText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char text[40];
  if (v == std::floor(v) && std::fabs(v) < 1e19) {
    (void)std::snprintf(text, sizeof text, "%.0f", v);
    return text;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    (void)std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

// True when the value is an integer from 1 up (NaN excluded).
bool PositiveInteger(double v) { return v >= 1 && v == std::floor(v) && !std::isinf(v); }

// "3x4x5": the dimensions as the host lists them, at least two.
std::string DimsText(const std::vector<std::int64_t>& dims) {
  std::string text;
  const std::size_t n = dims.size() < 2 ? 2 : dims.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) text += "x";
    text += std::to_string(k < dims.size() ? dims[k] : 1);
  }
  return text;
}

// The refusal of subscript list k (0-based), which holds a value that is not an integer from 1 to
// its folded dimension, in the host's pattern: the position of the list among the subscripts,
// with the first value that is no positive integer ("index (_,0): subscripts must be integers
// from 1 to 4"), else the largest value ("index (_,7): out of bound 4 (dimensions are 3x4)").
[[noreturn]] void RefuseSubscripts(const std::vector<std::int64_t>& dims,
                                   const std::vector<std::int64_t>& folded,
                                   const OneBasedValues& values, int k, int nsubs, int count) {
  double shown = 0;
  bool invalid = false;
  for (int p = 0; p < count; ++p) {
    const double v = values.ValueAt(p);
    if (!PositiveInteger(v)) {
      shown = v;
      invalid = true;
      break;
    }
    if (p == 0 || v > shown) shown = v;
  }
  std::string text = "index (";
  for (int j = 0; j < nsubs; ++j) {
    if (j > 0) text += ",";
    text += j == k ? ValueText(shown) : std::string("_");
  }
  const std::int64_t bound = folded[static_cast<std::size_t>(k)];
  if (invalid)
    Refuse(text + "): subscripts must be integers from 1 to " + std::to_string(bound));
  Refuse(text + "): out of bound " + std::to_string(bound) + " (dimensions are " +
         DimsText(dims) + ")");
}

// The failures of the blocks of one conversion, kept so that the one reported is the one a
// sequential run meets first, whatever the thread count: each block writes its own code, and a
// block skips its work once an earlier block has failed.
struct BlockFailures {
  explicit BlockFailures(std::size_t blocks) : codes(blocks, 0) {}
  std::vector<int> codes;                                   // per block: 0, or subscript + 1
  std::atomic<int> first{std::numeric_limits<int>::max()};  // the first failed block so far

  void Fail(int block, int code) {
    codes[static_cast<std::size_t>(block)] = code;
    int seen = first.load();
    while (block < seen && !first.compare_exchange_weak(seen, block)) {
    }
  }
  bool EarlierFailed(int block) const { return first.load() < block; }
  // After the run: the code of the first block that failed, 0 when none did.
  int FirstCode() const {
    for (int code : codes)
      if (code != 0) return code;
    return 0;
  }
};

// Converts points [first, first + count) of every subscript list into linear indices written
// (1-based) to the output; a bad subscript k records k + 1 as this block's failure.
class SubscriptBlock : public CBlockThread {
public:
  SubscriptBlock(const ArrayN& shape, const std::vector<std::int64_t>& dims,
                 const std::vector<OneBasedValues>& subs, int first, int count, double* out,
                 BlockFailures& failures)
      : shape_(shape),
        dims_(dims),
        subs_(subs),
        first_(first),
        count_(count),
        out_(out),
        failures_(failures) {}

  void RunBlock(int block) override {
    if (failures_.EarlierFailed(block)) return;
    const int width = shape_.GetDimsNum();
    const int nsubs = static_cast<int>(subs_.size());
    const int chunk = count_ < kChunkPoints ? count_ : kChunkPoints;
    // Rows packed one after another (an allocated 2-D array would pad each 12-byte row to 64).
    // Columns past the subscripts stay 0 for every chunk.
    std::vector<int> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(chunk), 0);
    std::vector<int> scratch(static_cast<std::size_t>(chunk));
    ArrayNT<int> points(CVector2<int>(0));
    VectorNT<int> indices;
    int listed = 0;  // points the list and the indices are made for
    for (int done = 0; done < count_; done += chunk) {
      const int n = count_ - done < chunk ? count_ - done : chunk;
      if (n != listed) {
        points.Wrap(buffer.data(), Size2d<int>{width, n});
        indices.Init(n, IppDataTypeOf<int>::value);
        listed = n;
      }
      int* rows = points.GetDataPtr();
      const int stride = points.GetRowStep() / static_cast<int>(sizeof(int));
      const int start = first_ + done;
      for (int k = 0; k < nsubs && k < width; ++k) {
        if (!subs_[static_cast<std::size_t>(k)].Read(start, n, dims_[static_cast<std::size_t>(k)],
                                                     scratch.data())) {
          failures_.Fail(block, k + 1);
          return;
        }
        int* column = rows + k;  // column k of the list
        for (int p = 0; p < n; ++p, column += stride) *column = scratch[p];
      }
      Sub2Ind(shape_, points, indices);
      const int* index = indices.GetData();
      double* out = out_ + start;
      for (int p = 0; p < n; ++p) out[p] = index[p] + 1.0;
    }
  }

private:
  const ArrayN& shape_;
  const std::vector<std::int64_t>& dims_;
  const std::vector<OneBasedValues>& subs_;
  int first_;
  int count_;
  double* out_;
  BlockFailures& failures_;
};

// Converts indices [first, first + count) into subscripts written (1-based) to the outputs; a bad
// index sets the shared code to 1.
class IndexBlock : public CBlockThread {
public:
  IndexBlock(const ArrayN& shape, const OneBasedValues& indices, int total, int first, int count,
             const std::vector<double*>& outs, const CTOp& status)
      : shape_(shape),
        indices_(indices),
        total_(total),
        first_(first),
        count_(count),
        outs_(outs),
        status_(status) {}

  void RunBlock(int) override {
    if (status_.GetErrorCode() != 0) return;
    const int width = shape_.GetDimsNum();
    const int chunk = count_ < kChunkPoints ? count_ : kChunkPoints;
    // Rows packed one after another (an allocated 2-D array would pad each short row to 64 bytes).
    std::vector<int> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(chunk));
    ArrayNT<int> points(CVector2<int>(0));
    VectorNT<int> list;
    int listed = 0;  // points the lists are made for
    for (int done = 0; done < count_; done += chunk) {
      const int n = count_ - done < chunk ? count_ - done : chunk;
      if (n != listed) {
        points.Wrap(buffer.data(), Size2d<int>{width, n});
        list.Init(n, IppDataTypeOf<int>::value);
        listed = n;
      }
      const int start = first_ + done;
      if (!indices_.Read(start, n, total_, list.GetData())) {
        status_.SetErrorCode(1);
        return;
      }
      Ind2Sub(shape_, list, points);
      const int* rows = points.GetDataPtr();
      const int stride = points.GetRowStep() / static_cast<int>(sizeof(int));
      for (std::size_t k = 0; k < outs_.size(); ++k) {
        double* out = outs_[k] + start;
        const int* column = rows + k;
        for (int p = 0; p < n; ++p, column += stride) out[p] = *column + 1.0;
      }
    }
  }

private:
  const ArrayN& shape_;
  const OneBasedValues& indices_;
  int total_;
  int first_;
  int count_;
  const std::vector<double*>& outs_;
  CTOp status_;  // shares the operation's error cell
};

}  // namespace

std::vector<std::int64_t> FoldDims(const std::vector<std::int64_t>& dims, int n) {
  Exception::Verify(n >= 1, "FoldDims: at least one dimension", __FILE__, __LINE__, 0);
  constexpr std::int64_t kCap = std::int64_t{1} << 62;
  std::vector<std::int64_t> folded(static_cast<std::size_t>(n), 1);
  for (std::size_t k = 0; k < dims.size(); ++k) {
    const std::size_t into = k < folded.size() ? k : folded.size() - 1;
    std::int64_t& target = folded[into];
    if (k == into) {
      target = dims[k];
    } else if (target != 0) {
      target = (dims[k] == 0) ? 0 : (target > kCap / dims[k] ? kCap : target * dims[k]);
    }
  }
  return folded;
}

void SubscriptsToIndices(const std::vector<std::int64_t>& dims,
                         const std::vector<OneBasedValues>& subscripts, int count,
                         double* indices) {
  Exception::Verify(!subscripts.empty(), "SubscriptsToIndices: no subscripts", __FILE__, __LINE__,
                    0);
  if (count <= 0) return;
  const int nsubs = static_cast<int>(subscripts.size());
  const std::vector<std::int64_t> folded = FoldDims(dims, nsubs);
  for (int k = 0; k < nsubs; ++k) {
    if (folded[static_cast<std::size_t>(k)] == 0)
      RefuseSubscripts(dims, folded, subscripts[static_cast<std::size_t>(k)], k, nsubs, count);
  }

  // Geometry only: the shape's steps and sizes are read, never its one element. One-byte
  // elements, so that the byte size of the largest shapes fits the arrays' int too.
  unsigned char element = 0;
  ArrayNT<unsigned char> shape(CVector2<int>(0));
  shape.Wrap(&element, ShapeExtents(folded));

  BlockFailures failures(static_cast<std::size_t>((count - 1) / kBlockPoints + 1));
  CTOperation operation;
  for (int first = 0; first < count; first += kBlockPoints) {
    const int n = count - first < kBlockPoints ? count - first : kBlockPoints;
    operation.AddTask(new SubscriptBlock(shape, folded, subscripts, first, n, indices, failures));
  }
  operation.runConcurrent();
  if (const int bad = failures.FirstCode())
    RefuseSubscripts(dims, folded, subscripts[static_cast<std::size_t>(bad - 1)], bad - 1, nsubs,
                     count);
}

void IndicesToSubscripts(const std::vector<std::int64_t>& dims, const OneBasedValues& indices,
                         int count, const std::vector<double*>& subscripts) {
  Exception::Verify(!subscripts.empty(), "IndicesToSubscripts: no outputs", __FILE__, __LINE__, 0);
  if (count <= 0) return;
  const std::vector<std::int64_t> folded = FoldDims(dims, static_cast<int>(subscripts.size()));
  const int total = ElementCount(folded);
  if (total == 0) Refuse("index out of range: DIMS hold no elements");

  // Geometry only: the shape's sizes are read, never its one element.
  unsigned char element = 0;
  ArrayNT<unsigned char> shape(CVector2<int>(0));
  shape.Wrap(&element, ShapeExtents(folded));

  CTOp status;
  CTOperation operation;
  for (int first = 0; first < count; first += kBlockPoints) {
    const int n = count - first < kBlockPoints ? count - first : kBlockPoints;
    operation.AddTask(new IndexBlock(shape, indices, total, first, n, subscripts, status));
  }
  operation.runConcurrent();
  if (status.GetErrorCode() != 0) {
    // The host's two refusals: a value that is no positive integer is an invalid index, a
    // larger one than the element count out of range.
    for (int p = 0; p < count; ++p) {
      const double v = indices.ValueAt(p);
      if (!PositiveInteger(v))
        Refuse("invalid index " + ValueText(v) + ": values must be integers from 1 to " +
               std::to_string(total));
    }
    Refuse("index out of range: values must be integers from 1 to " + std::to_string(total));
  }
}

}  // namespace imageops
