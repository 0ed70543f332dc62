// [S1, S2, ..., SN] = nd_ind2sub(DIMS, IND): subscripts of linear indices, as the host's ind2sub.
//
// With fewer outputs than dimensions the last output runs over the trailing dimensions folded
// into one; with more, the extra outputs are ones. The indices (any real class but logical) are
// converted in blocks, the tasks of one CTOperation. A block walks its indices a chunk at a time:
// they are checked and made 0-based into a small index list that the block reuses, the bulk
// Ind2Sub turns the list into a point list, and its columns are written (1-based) to the outputs;
// no array of the inputs' size is made besides the outputs. A bad index stops the later blocks
// through the shared CTOp error code. Every output is double, of the indices' size.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "IndexShape.h"
#include "MexModule.h"

namespace {

constexpr int kBlockPoints = 1 << 16;
// Indices converted at a time: the index list and the point list stay in the first-level cache.
constexpr int kChunkPoints = 1024;

class IndexBlock : public CBlockThread {
public:
  IndexBlock(const ArrayN& shape, const mxArray* indices, int total, int first, int count,
             const std::vector<double*>& outs, const CTOp& status)
      : shape_(shape), indices_(indices), total_(total), first_(first), count_(count), outs_(outs),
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
    const int classId = _mx2nd_GetClassID(indices_);
    for (int done = 0; done < count_; done += chunk) {
      const int n = count_ - done < chunk ? count_ - done : chunk;
      if (n != listed) {
        points.Wrap(buffer.data(), Size2d<int>{width, n});
        list.Init(n, IppDataTypeOf<int>::value);
        listed = n;
      }
      const int start = first_ + done;
      const bool ok = ndmex::WithElementType(classId, "IND", [&](auto zero) {
        return ndmex::ReadOneBased(ndmex::Data<decltype(zero)>(indices_) + start, n, total_,
                                   list.GetData());
      });
      if (!ok) {
        status_.SetErrorCode(1);
        return;
      }
      Ind2Sub(shape_, list, points);
      const int* rows = points.GetDataPtr();
      const int stride = points.GetRowStep() / static_cast<int>(sizeof(int));
      for (std::size_t k = 0; k < outs_.size(); ++k) {
        double* out = outs_[k] + start;
        const int* column = rows + k;
        for (int p = 0; p < n; ++p) out[p] = column[p * stride] + 1.0;
      }
    }
  }

private:
  const ArrayN& shape_;
  const mxArray* indices_;
  int total_;
  int first_;
  int count_;
  const std::vector<double*>& outs_;
  CTOp status_;
};

void Ind2SubModule(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::CheckArgCount(nrhs, 2, 2, nlhs, std::numeric_limits<int>::max());
  const std::vector<std::int64_t> given = ndmex::ReadDims(prhs[0]);
  const mxArray* indices = prhs[1];
  ndmex::CheckRealNumeric(indices, "IND",
                          {ndmex::kDouble, ndmex::kSingle, ndmex::kInt8, ndmex::kUInt8,
                           ndmex::kInt16, ndmex::kUInt16, ndmex::kInt32, ndmex::kUInt32,
                           ndmex::kInt64, ndmex::kUInt64});
  const int count = ndmex::NumElements(indices, "IND");
  const int nout = nlhs < 1 ? 1 : nlhs;
  const std::vector<std::int64_t> dims = ndmex::FoldDims(given, nout);

  std::vector<double*> outs(static_cast<std::size_t>(nout));
  for (int k = 0; k < nout; ++k) {
    plhs[k] = ndmex::CreateOutputLike(indices, ndmex::kDouble);
    outs[static_cast<std::size_t>(k)] = ndmex::Data<double>(plhs[k]);
  }
  if (count == 0) return;
  const int total = ndmex::ElementCount(dims);
  if (total == 0) ndmex::Fail("index out of range: DIMS hold no elements");

  // Geometry only: the shape's sizes are read, never its one element.
  // One-byte elements, so that the byte size of the largest shapes fits the arrays' int too.
  unsigned char element = 0;
  ArrayNT<unsigned char> shape(CVector2<int>(0));
  shape.Wrap(&element, ndmex::ShapeExtents(dims));

  CTOp status;
  CTOperation operation;
  for (int first = 0; first < count; first += kBlockPoints) {
    const int n = count - first < kBlockPoints ? count - first : kBlockPoints;
    operation.AddTask(new IndexBlock(shape, indices, total, first, n, outs, status));
  }
  operation.run();
  if (status.GetErrorCode() != 0) {
    ndmex::Fail("index out of range: values must be integers from 1 to " + std::to_string(total));
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { Ind2SubModule(nlhs, plhs, nrhs, prhs); });
}
