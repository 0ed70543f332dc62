// IND = nd_sub2ind(DIMS, S1, S2, ..., SN): linear indices of subscripts, as the host's sub2ind.
//
// The subscripts (any real class but logical, all of one size) are converted in blocks, the
// tasks of one CTOperation. A block walks its points a chunk at a time: each subscript of the
// chunk is checked and made 0-based into a small point list that the block reuses, the bulk
// Sub2Ind turns the list into indices, and they are written (1-based) to the output; no array
// of the inputs' size is made besides the output. A block that meets a bad subscript records
// which one in the shared CTOp error code, and the later blocks skip their work. IND is double,
// of the subscripts' size.
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "IndexShape.h"
#include "MexModule.h"

namespace {

constexpr int kBlockPoints = 1 << 16;
// Points converted at a time: the point list and the indices stay in the first-level cache.
constexpr int kChunkPoints = 1024;

// Converts subscripts[first, first + count) of every input into linear indices written
// (1-based) to the output.
class SubscriptBlock : public CBlockThread {
public:
  SubscriptBlock(const ArrayN& shape, const std::vector<std::int64_t>& dims,
                 const mxArray* const* subs, int first, int count, double* out, const CTOp& status)
      : shape_(shape), dims_(dims), subs_(subs), first_(first), count_(count), out_(out),
        status_(status) {}

  void RunBlock(int) override {
    if (status_.GetErrorCode() != 0) return;
    const int width = shape_.GetDimsNum();
    const int nsubs = static_cast<int>(dims_.size());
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
        const bool ok = ndmex::WithElementType(_mx2nd_GetClassID(subs_[k]), "subscript",
                                               [&](auto zero) {
          return ndmex::ReadOneBased(ndmex::Data<decltype(zero)>(subs_[k]) + start, n,
                                     dims_[static_cast<std::size_t>(k)], scratch.data());
        });
        if (!ok) {
          status_.SetErrorCode(k + 1);
          return;
        }
        for (int p = 0; p < n; ++p) rows[k + p * stride] = scratch[p];  // column k of the list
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

  plhs[0] = ndmex::CreateOutputLike(subs[0], ndmex::kDouble);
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
