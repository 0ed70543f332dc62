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
    : dimsNum(0), currentIndex(0), startIndex(0), endIndex(-1),
      sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr) {
  Init(start, end, sizes, stepsIn);
}

Strider::Strider(const CVector2<int>& start, const CVector2<int>& sizes)
    : dimsNum(0), currentIndex(0), startIndex(0), endIndex(-1),
      sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr) {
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
  currentIndex = startIndex;
  endIndex = last;
  CacheData();
}

void Strider::CacheData() {
  sub_ = subscripts.GetData();
  start_ = startSubs.GetData();
  end_ = endSubs.GetData();
  carry_ = carrySteps.GetData();
}

Strider Strider::operator=(const Strider& other) {
  if (&other != this) {
    try {
      subscripts.CopyFrom(other.subscripts);
      startSubs.CopyFrom(other.startSubs);
      endSubs.CopyFrom(other.endSubs);
      steps.CopyFrom(other.steps);
      carrySteps.CopyFrom(other.carrySteps);
      dimSizes.CopyFrom(other.dimSizes);
    } catch (...) {
      // The vectors copied so far stay; the cached pointers must follow their new storage.
      CacheData();
      throw;
    }
    dimsNum = other.dimsNum;
    currentIndex = other.currentIndex;
    startIndex = other.startIndex;
    endIndex = other.endIndex;
    CacheData();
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
