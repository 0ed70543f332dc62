#include <ndarray/Strider.h>

#include <cstdint>
#include <limits>

#include <ndarray/ArrayN.h>
#include <ndarray/Exception.h>

namespace {

bool FitsInt(std::int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

Strider::Strider(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
                 const CVector2<int>& stepsIn)
    : dimsNum(0), heldSub0_(0), startIndex(0), endIndex(-1), base_(0), limit0_(0),
      sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr), sub0_(&heldSub0_) {
  Init(start, end, sizes, stepsIn);
}

Strider::Strider(const CVector2<int>& start, const CVector2<int>& sizes)
    : dimsNum(0), heldSub0_(0), startIndex(0), endIndex(-1), base_(0), limit0_(0),
      sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr), sub0_(&heldSub0_) {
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
  Init(start, sizes, sizes, columnSteps);
}

void Strider::Init(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
                   const CVector2<int>& stepsIn) {
  Exception::Verify(start.GetSize() == end.GetSize(), "sizes mismatch", __FILE__, __LINE__, 0);
  const int n = start.GetSize();
  Exception::Verify(n > 0, "index is out of range", __FILE__, __LINE__, 0);
  Exception::Verify(stepsIn.GetSize() >= n, "index is out of range", __FILE__, __LINE__, 0);

  // Work out the indices in 64 bits first, so that the box is refused before anything is built
  // when an extent is negative or an index does not fit the 32-bit walk.
  bool empty = false;
  std::int64_t first = 0;
  std::int64_t last = 0;
  for (int d = 0; d < n; ++d) {
    const std::int64_t extent = std::int64_t{end[d]} - start[d];
    Exception::Verify(extent >= 0, "Illegal input value", __FILE__, __LINE__, 0);
    empty = empty || extent == 0;
    first += d == 0 ? std::int64_t{start[0]} : std::int64_t{start[d]} * stepsIn[d];
    last += (extent - 1) * stepsIn[d];
    Exception::Verify(FitsInt(first) && FitsInt(last), "Illegal input value", __FILE__, __LINE__, 0);
    if (d > 0) {
      const std::int64_t carry =
          stepsIn[d] + (std::int64_t{start[d - 1]} - end[d - 1]) * stepsIn[d - 1];
      Exception::Verify(FitsInt(carry), "Illegal input value", __FILE__, __LINE__, 0);
    }
  }
  last += first;
  // An empty box ends before it starts, so that both walks visit nothing.
  if (empty && last >= first) last = first - 1;
  Exception::Verify(FitsInt(last) && FitsInt(last + 1) && FitsInt(first - 1), "Illegal input value",
                    __FILE__, __LINE__, 0);

  subscripts.CopyFrom(start);
  startSubs.CopyFrom(start);
  endSubs.CopyFrom(end);
  carrySteps.Resize(n);
  dimSizes.CopyFrom(sizes);
  steps.CopyFrom(stepsIn);
  // Carry step d: dimension d advances by one while dimension d - 1 goes back by its extent.
  for (int d = 1; d < n; ++d)
    carrySteps[d] = static_cast<int>(
        steps[d] + (std::int64_t{startSubs[d - 1]} - endSubs[d - 1]) * steps[d - 1]);

  dimsNum = n;
  startIndex = first;
  endIndex = last;
  CacheData();
  SetLimit();
  sub0_ = sub_;
  Settle(startIndex);
}

Strider::Strider(const Strider& other)
    : dimsNum(other.dimsNum), heldSub0_(0), startIndex(other.startIndex),
      endIndex(other.endIndex), base_(0), limit0_(0), subscripts(other.subscripts),
      steps(other.steps), carrySteps(other.carrySteps), startSubs(other.startSubs),
      endSubs(other.endSubs), dimSizes(other.dimSizes), sub_(other.sub_), start_(other.start_),
      end_(other.end_), carry_(other.carry_), sub0_(&heldSub0_) {
  other.Share();
  limit0_ = other.limit0_;
  KeepIndexWhole(other.CurrentIndex());
}

void Strider::Share() const {
  if (!IndexWhole()) KeepIndexWhole(CurrentIndex());
}

void Strider::Unshare() const {
  // The box may have changed meanwhile: assignment to a sharer writes into the shared vectors.
  const std::int64_t index = CurrentIndex();
  SetLimit();
  sub0_ = sub_;
  Settle(index);
}

void Strider::ResumeFastStep() const {
  if (subscripts.GetReferenceNum() == 1) Unshare();
}

void Strider::CacheData() {
  sub_ = subscripts.GetData();
  start_ = startSubs.GetData();
  end_ = endSubs.GetData();
  carry_ = carrySteps.GetData();
}

Strider Strider::operator=(const Strider& other) {
  if (&other != this) {
    const std::int64_t index = other.CurrentIndex();
    const std::int64_t own = CurrentIndex();
    const bool whole = IndexWhole();
    try {
      subscripts.CopyFrom(other.subscripts);
      startSubs.CopyFrom(other.startSubs);
      endSubs.CopyFrom(other.endSubs);
      steps.CopyFrom(other.steps);
      carrySteps.CopyFrom(other.carrySteps);
      dimSizes.CopyFrom(other.dimSizes);
    } catch (...) {
      // The vectors copied so far stay, and the cached pointers must follow their new storage;
      // the index stays as it was, kept whole, for subscript 0 may be gone with its storage.
      CacheData();
      KeepIndexWhole(own);
      throw;
    }
    dimsNum = other.dimsNum;
    startIndex = other.startIndex;
    endIndex = other.endIndex;
    CacheData();
    SetLimit();
    // Storage this Strider shared with a copy of its own may still be shared (equal lengths).
    KeepIndexWhole(index);
    if (!whole) Unshare();
  }
  return Strider(*this);
}

Strider ArrayN::GetStrider() const {
  const int n = GetDimsNum();
  const CVector2<int>& starts = GetRoiStarts();
  const CVector2<int>& sizes = GetRoiSizes();
  Exception::Verify(starts.GetSize() >= n && sizes.GetSize() >= n, "index is out of range",
                    __FILE__, __LINE__, 0);
  CVector2<int> end(n);
  for (int d = 0; d < n; ++d) end[d] = starts[d] + sizes[d];
  if (starts.GetSize() == n) return Strider(starts, end, GetDims(), GetSteps());
  // A plane view keeps the vectors of its whole array: walk its first n dimensions only.
  CVector2<int> first(n);
  for (int d = 0; d < n; ++d) first[d] = starts[d];
  return Strider(first, end, GetDims(), GetSteps());
}
