// IND = nd_sub2ind(DIMS, S1, S2, ..., SN): linear indices of subscripts, as the host's sub2ind.
//
// The subscripts (any real class but logical, all of one size) are checked and made 0-based block
// by block; each block becomes a point list for the bulk Sub2Ind. Blocks are tasks of one
// CTOperation; a block that meets a bad subscript records which one in the shared CTOp error code,
// and the later blocks skip their work. IND is double, of the subscripts' size.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "IndexShape.h"
#include "MexModule.h"

namespace {

constexpr int kBlockPoints = 1 << 16;

// Converts subscripts[first, first + count) of every input into 0-based point-list rows, then
// into linear indices written (1-based) to the output.
class SubscriptBlock : public CBlockThread {
public:
  SubscriptBlock(const ArrayN& shape, const std::vector<std::int64_t>& dims,
                 const mxArray* const* subs, int first, int count, double* out, const CTOp& status)
      : shape_(shape), dims_(dims), subs_(subs), first_(first), count_(count), out_(out),
        status_(status) {}

  void RunBlock(int) override {
    if (status_.GetErrorCode() != 0) return;
    const int width = shape_.GetDimsNum();
    // Rows packed one after another (an allocated 2-D array would pad each 12-byte row to 64).
    std::vector<int> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(count_));
    ArrayNT<int> points(CVector2<int>(0));
    points.Wrap(buffer.data(), Size2d<int>{width, count_});
    int* rows = points.GetDataPtr();
    const int stride = points.GetRowStep() / static_cast<int>(sizeof(int));
    const int nsubs = static_cast<int>(dims_.size());
    for (int k = 0; k < width; ++k) {
      if (k >= nsubs) {
        for (int p = 0; p < count_; ++p) rows[p * stride + k] = 0;
        continue;
      }
      const bool ok = ndmex::WithElementType(_mx2nd_GetClassID(subs_[k]), "subscript",
                                             [&](auto zero) {
        return ReadColumn(ndmex::Data<decltype(zero)>(subs_[k]), dims_[static_cast<std::size_t>(k)],
                          rows + k, stride);
      });
      if (!ok) {
        status_.SetErrorCode(k + 1);
        return;
      }
    }
    VectorNT<int> indices(count_);
    Sub2Ind(shape_, points, indices);
    for (int p = 0; p < count_; ++p) out_[first_ + p] = indices[p] + 1.0;
  }

private:
  // Writes each subscript - 1 into column `column` (every `stride` ints); false at the first
  // subscript that is not an integer from 1 to `dim`.
  template <typename T>
  bool ReadColumn(const T* values, std::int64_t dim, int* column, int stride) const {
    values += first_;
    for (int p = 0; p < count_; ++p) {
      const T v = values[p];
      bool inRange;
      if constexpr (std::is_floating_point_v<T>) {
        inRange = v >= 1 && v <= static_cast<T>(dim) && v == static_cast<T>(static_cast<std::int64_t>(v));
      } else if constexpr (std::is_signed_v<T>) {
        inRange = v >= 1 && static_cast<std::int64_t>(v) <= dim;
      } else {
        inRange = v >= 1 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(dim);
      }
      if (!inRange) return false;
      column[p * stride] = static_cast<int>(v) - 1;
    }
    return true;
  }

  const ArrayN& shape_;
  const std::vector<std::int64_t>& dims_;
  const mxArray* const* subs_;
  int first_;
  int count_;
  double* out_;
  CTOp status_;
};

void Sub2IndModule(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  if (nrhs < 2) ndmex::Fail("expected DIMS and at least one subscript");
  ndmex::CheckArgCount(nrhs, 2, nrhs, nlhs, 1);
  const std::vector<std::int64_t> given = ndmex::ReadDims(prhs[0]);

  const int nsubs = nrhs - 1;
  const mxArray* const* subs = prhs + 1;
  for (int k = 0; k < nsubs; ++k) {
    const std::string name = "subscript " + std::to_string(k + 1);
    ndmex::CheckRealNumeric(subs[k], name.c_str(),
                            {ndmex::kDouble, ndmex::kSingle, ndmex::kInt8, ndmex::kUInt8,
                             ndmex::kInt16, ndmex::kUInt16, ndmex::kInt32, ndmex::kUInt32,
                             ndmex::kInt64, ndmex::kUInt64});
    if (k > 0 && !ndmex::SameSize(subs[0], subs[k]))
      ndmex::Fail("all subscripts must be of the same size");
  }
  const int count = ndmex::NumElements(subs[0], "subscript 1");
  const std::vector<std::int64_t> dims = ndmex::FoldDims(given, nsubs);

  plhs[0] = ndmex::CreateArrayLike(subs[0], ndmex::kDouble);
  if (count == 0) return;
  for (int k = 0; k < nsubs; ++k) {
    if (dims[static_cast<std::size_t>(k)] == 0)
      ndmex::Fail("subscript " + std::to_string(k + 1) + " out of range: DIMS allow none there");
  }

  // Geometry only: the shape's steps and sizes are read, never its one element.
  // One-byte elements, so that the byte size of the largest shapes fits the arrays' int too.
  unsigned char element = 0;
  ArrayNT<unsigned char> shape(CVector2<int>(0));
  shape.Wrap(&element, ndmex::ShapeExtents(dims));

  double* out = ndmex::Data<double>(plhs[0]);
  CTOp status;
  CTOperation operation;
  for (int first = 0; first < count; first += kBlockPoints) {
    const int n = count - first < kBlockPoints ? count - first : kBlockPoints;
    operation.AddTask(new SubscriptBlock(shape, dims, subs, first, n, out, status));
  }
  operation.run();
  if (const int bad = status.GetErrorCode()) {
    ndmex::Fail("subscript " + std::to_string(bad) + " out of range: values must be " +
                ndmex::RangeText(dims[static_cast<std::size_t>(bad - 1)]));
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { Sub2IndModule(nlhs, plhs, nrhs, prhs); });
}
