#ifndef IMAGEOPS_SRC_ROWSLABS_H
#define IMAGEOPS_SRC_ROWSLABS_H

#include <algorithm>
#include <cstddef>
#include <new>

#include <blockpar/blockpar.h>
#include <ndarray/ndarray.h>

namespace imageops {
namespace detail {

/// Runs a row function over every row (dimension 0) of an array of the given extents and element
/// steps, in up to 8 slabs along the last dimension that run concurrently as block tasks:
///
///     RunRowSlabs(in.GetDims(), in.GetSteps(), [&] {
///       return [&, scratch = Scratch()](std::ptrdiff_t row, const CSafeVector<int>& subs) mutable {
///         ...  // the row whose first element is at linear index `row`, subscripts `subs`
///       };
///     });
///
/// `makeRows()` is called once per slab, on the slab's thread, so each slab may keep scratch
/// space of its own. Each slab must write only its own rows, so the result is the same for any
/// thread count. The first failure of a slab (an Exception or no memory) stops the slabs not yet
/// begun and is raised again on the caller's thread once all have ended.
template <typename MakeRows>
void RunRowSlabs(const CVector2<int>& dims, const CVector2<int>& steps, const MakeRows& makeRows);

namespace slabs {

enum Outcome { kOk = 0, kException = 1, kOutOfMemory = 2 };

// One slab: subscripts [first, last) of the last dimension (the whole array when it has one
// dimension). Failures are caught here and travel through the shared error code.
template <typename MakeRows>
class SlabTask : public CBlockThread {
public:
  SlabTask(const MakeRows& makeRows, const CVector2<int>& dims, const CVector2<int>& steps,
           const CTOp& status, Exception& error, int first, int last)
      : makeRows_(makeRows), dims_(dims), steps_(steps), status_(status), error_(error),
        first_(first), last_(last) {}

  void RunBlock(int) override {
    if (status_.GetErrorCode() != kOk) return;
    try {
      const int nd = dims_.GetSize();
      CVector2<int> start(nd), end(nd);
      for (int d = 0; d < nd; ++d) {
        start[d] = 0;
        end[d] = d == 0 ? 1 : dims_[d];
      }
      if (nd > 1) {
        start[nd - 1] = first_;
        end[nd - 1] = last_;
      }
      auto rows = makeRows_();
      for (Strider walk(start, end, dims_, steps_); !walk.isEnd(); ++walk)
        rows(static_cast<std::ptrdiff_t>(walk.GetCurrentIndex()), walk.GetIndex());
    } catch (const Exception& e) {
      // Slabs run at the same time: only the first to fail writes the details.
      if (status_.SetFirstErrorCode(kException)) error_ = e;
    } catch (const std::bad_alloc&) {
      status_.SetFirstErrorCode(kOutOfMemory);
    }
  }

private:
  const MakeRows& makeRows_;
  const CVector2<int>& dims_;
  const CVector2<int>& steps_;
  CTOp status_;  // shares the run's error cell
  Exception& error_;
  int first_;
  int last_;
};

}  // namespace slabs

template <typename MakeRows>
void RunRowSlabs(const CVector2<int>& dims, const CVector2<int>& steps, const MakeRows& makeRows) {
  CTOp status;
  Exception error;  // the first failure of a slab, raised after the run
  CTOperation operation;
  const int nd = dims.GetSize();
  const int extent = nd > 1 ? dims[nd - 1] : 1;
  const int count = std::min(extent, 8);
  for (int s = 0; s < count; ++s) {
    const int first = static_cast<int>(static_cast<long long>(extent) * s / count);
    const int last = static_cast<int>(static_cast<long long>(extent) * (s + 1) / count);
    operation.AddTask(
        new slabs::SlabTask<MakeRows>(makeRows, dims, steps, status, error, first, last));
  }
  operation.runConcurrent();
  switch (status.GetErrorCode()) {
    case slabs::kOk: return;
    case slabs::kException: error.Throw();
    default: throw std::bad_alloc();
  }
}

}  // namespace detail
}  // namespace imageops

#endif
