#include <ndarray/Strider.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include <ndarray/ArrayN.h>
#include <ndarray/Exception.h>

namespace {

// Sums of up to one product of two ints per dimension, for any number of dimensions.
__extension__ typedef __int128 Wide;

bool FitsInt(Wide v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// ArrayN::GetStrider() is inline, for its callers' sake (docs/performance.md), and exported all
// the same: this reference makes the library keep a copy of it.
#if defined(__GNUC__)
__attribute__((used))
#endif
Strider (ArrayN::*const kExportedGetStrider)() const = &ArrayN::GetStrider;

}  // namespace

Strider::Built Strider::BuildColumnMajor(const CVector2<int>& start, const CVector2<int>& sizes) {
  Exception::Verify(start.GetSize() == sizes.GetSize(), "sizes mismatch", __FILE__, __LINE__, 0);
  const int n = start.GetSize();
  Exception::Verify(n > 0, "index is out of range", __FILE__, __LINE__, 0);
  // Column-major steps of an array of these sizes; a product that leaves 32 bits is refused.
  CVector2<int> columnSteps(n);
  std::int64_t step = 1;
  for (int d = 0; d < n; ++d) {
    Exception::Verify(FitsInt(step), "Illegal input value", __FILE__, __LINE__, 0);
    columnSteps[d] = static_cast<int>(step);
    step *= sizes[d];
  }
  return Init(start, sizes, sizes, columnSteps);
}

Strider::Built Strider::BuildForRoi(const ArrayN& array) {
  const int n = array.GetDimsNum();
  const CVector2<int>& starts = array.GetRoiStarts();
  const CVector2<int>& sizes = array.GetRoiSizes();
  Exception::Verify(starts.GetSize() >= n && sizes.GetSize() >= n, "index is out of range",
                    __FILE__, __LINE__, 0);
  CVector2<int> end(n);
  for (int d = 0; d < n; ++d) end[d] = starts[d] + sizes[d];
  if (starts.GetSize() == n) return Init(starts, end, array.GetDims(), array.GetSteps());
  // A plane view keeps the vectors of its whole array: walk its first n dimensions only.
  CVector2<int> first(n);
  for (int d = 0; d < n; ++d) first[d] = starts[d];
  return Init(first, end, array.GetDims(), array.GetSteps());
}

Strider::Built Strider::Init(const CVector2<int>& start, const CVector2<int>& end,
                             const CVector2<int>& sizes, const CVector2<int>& stepsIn) {
  Exception::Verify(start.GetSize() == end.GetSize(), "sizes mismatch", __FILE__, __LINE__, 0);
  const int n = start.GetSize();
  Exception::Verify(n > 0, "index is out of range", __FILE__, __LINE__, 0);
  Exception::Verify(stepsIn.GetSize() >= n, "index is out of range", __FILE__, __LINE__, 0);

  // The numbers the walk works with, worked out before anything is built: the start index, the
  // end index, one before and one past them, and each carry step must lie within int, and no
  // extent may be negative. The sums are wide, so that no partial sum decides.
  bool empty = false;
  Wide first = start[0];  // subscript 0 counts elements
  Wide last = 0;          // first, plus (extent - 1) steps along every dimension
  for (int d = 0; d < n; ++d) {
    const std::int64_t extent = std::int64_t{end[d]} - start[d];
    Exception::Verify(extent >= 0, "Illegal input value", __FILE__, __LINE__, 0);
    empty = empty || extent == 0;
    last += static_cast<Wide>((extent - 1) * stepsIn[d]);
    if (d > 0) {
      first += static_cast<Wide>(std::int64_t{start[d]} * stepsIn[d]);
      const std::int64_t carry =
          stepsIn[d] + (std::int64_t{start[d - 1]} - end[d - 1]) * stepsIn[d - 1];
      Exception::Verify(FitsInt(carry), "Illegal input value", __FILE__, __LINE__, 0);
    }
  }
  last += first;
  // An empty box ends before it starts, so that both walks visit nothing.
  if (empty && last >= first) last = first - 1;
  Exception::Verify(FitsInt(first - 1) && FitsInt(first) && FitsInt(last) && FitsInt(last + 1),
                    "Illegal input value", __FILE__, __LINE__, 0);

  std::unique_ptr<Vectors> v(new (std::nothrow) Vectors);
  Exception::Verify(v != nullptr, "Memory allocation failed", __FILE__, __LINE__, 0);
  v->subscripts.CopyFrom(start);
  v->startSubs.CopyFrom(start);
  v->endSubs.CopyFrom(end);
  v->carrySteps.Resize(n);
  v->dimSizes.CopyFrom(sizes);
  v->steps.CopyFrom(stepsIn);
  // Carry step d: dimension d advances by one while dimension d - 1 goes back by its extent.
  for (int d = 1; d < n; ++d)
    v->carrySteps[d] = static_cast<int>(
        v->steps[d] + (std::int64_t{v->startSubs[d - 1]} - v->endSubs[d - 1]) * v->steps[d - 1]);
  return Built{v.release(), static_cast<std::int64_t>(first), static_cast<std::int64_t>(last), n};
}

void Strider::Release(Vectors* vectors) noexcept { delete vectors; }

Strider::Strider(const Strider& other)
    : vectors_(nullptr), box_(other.box_), walk_{0, 0, 0, 0, true, true} {
  // The copy's vectors share the source's storage (so do the pointers in box_); only the block
  // that holds them is new.
  vectors_ = new (std::nothrow) Vectors(*other.vectors_);
  Exception::Verify(vectors_ != nullptr, "Memory allocation failed", __FILE__, __LINE__, 0);
  // Both take the general step from now on, each from its own index over the shared subscripts.
  // NOLINTNEXTLINE(cert-oop58-cpp): the source stops deriving its steps from the shared subscripts
  other.walk_.Share(other.box_);
  Settle(other.CurrentIndex());
}

Strider Strider::operator=(const Strider& other) {
  if (&other != this) {
    const std::int64_t index = other.CurrentIndex();
    Vectors& to = *vectors_;
    const Vectors& from = *other.vectors_;
    try {
      to.subscripts.CopyFrom(from.subscripts);
      to.startSubs.CopyFrom(from.startSubs);
      to.endSubs.CopyFrom(from.endSubs);
      to.steps.CopyFrom(from.steps);
      to.carrySteps.CopyFrom(from.carrySteps);
      to.dimSizes.CopyFrom(from.dimSizes);
    } catch (...) {
      // The vectors copied so far stay, and the cached pointers must follow their new storage;
      // the index stays as it was, and the general step, which reads the vectors, takes over.
      const std::int64_t own = CurrentIndex();
      CacheData();
      walk_.shared = true;
      Settle(own);
      throw;
    }
    box_.dims = other.box_.dims;
    box_.startIndex = other.box_.startIndex;
    box_.endIndex = other.box_.endIndex;
    CacheData();
    SetRunStep();
    // Storage this Strider shared with a copy of its own may still be shared (equal lengths):
    // then it keeps taking the general step.
    Settle(index);
  }
  return Strider(*this);
}
