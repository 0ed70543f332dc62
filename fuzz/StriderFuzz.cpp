// Differential fuzzing of Strider: random boxes of 1 to 6 dimensions (zero and negative extents,
// huge sizes included) inside arrays with column-major steps, some with padded rows. The element
// walk forwards and backwards, the run walk and a random mix of steps must visit exactly the
// subscripts and linear indices of the reference's plain odometer (ndarray/test/ReferenceWalk.h,
// shared with the unit tests); the boxes the reference cannot walk within int must be refused,
// and every other box accepted.

#include <cstdint>
#include <limits>
#include <vector>

#include <ndarray/Strider.h>

#include "FuzzInput.h"
#include "ReferenceWalk.h"

using fuzz::FuzzInput;
using fuzz::Vec;

namespace {

using reference::Box;

bool Fits(std::int64_t v) { return reference::FitsInt(v); }

void CheckAt(const Strider& s, const Box& box, const std::vector<int>& sub) {
  FUZZ_CHECK(!s.isEnd());
  FUZZ_CHECK(!s.isStart());
  FUZZ_CHECK(s.GetCurrentIndex() == box.IndexOf(sub));
  const CSafeVector<int>& got = s.GetIndex();
  FUZZ_CHECK(got.GetSize() == box.Dims());
  for (int d = 0; d < box.Dims(); ++d) FUZZ_CHECK(got[d] == sub[d]);
}

constexpr std::int64_t kWalkLimit = 6000;
constexpr std::int64_t kHuge = std::int64_t{1} << 40;

void CheckWalks(Strider& s, const Box& box, FuzzInput& in) {
  const std::int64_t count = box.Count();
  const int n = box.Dims();
  FUZZ_CHECK(s.GetDim() == n);
  if (count == 0) {
    FUZZ_CHECK(s.isEnd());
    s.GotoEnd();
    FUZZ_CHECK(s.isStart());
    return;
  }
  const std::vector<int> first = box.start;
  const std::vector<int> last = box.Last();
  FUZZ_CHECK(s.GetStartIndex() == box.IndexOf(first));
  FUZZ_CHECK(s.GetEndIndex() == box.IndexOf(last));
  const bool whole = count <= kWalkLimit;

  // Forward element walk.
  std::vector<int> sub = first;
  std::int64_t visited = 0;
  for (bool more = true; more && visited < kWalkLimit; more = box.Next(sub), ++visited) {
    CheckAt(s, box, sub);
    ++s;
  }
  if (whole) {
    // Past the end: one beyond the last index, subscript 0 at its end, the others at their last.
    FUZZ_CHECK(visited == count);
    FUZZ_CHECK(s.isEnd());
    FUZZ_CHECK(s.GetCurrentIndex() == box.IndexOf(last) + 1);
    FUZZ_CHECK(s.GetIndex()[0] == box.end[0]);
    for (int d = 1; d < n; ++d) FUZZ_CHECK(s.GetIndex()[d] == box.end[d] - 1);
    // Further steps keep it there (while the index has room to grow).
    if (reference::FitsInt(box.IndexOf(last) + 2)) {
      ++s;
      FUZZ_CHECK(s.isEnd());
    }
  }

  // Backward element walk from the last element.
  s.GotoEnd();
  sub = last;
  visited = 0;
  for (bool more = true; more && visited < kWalkLimit; more = box.Prev(sub), ++visited) {
    CheckAt(s, box, sub);
    --s;
  }
  if (whole) {
    // Before the start: the subscripts of the last element, the index below the start index.
    FUZZ_CHECK(s.isStart());
    reference::Wide expected = box.StartIndex() - 1;
    for (int d = 1; d < n; ++d) expected -= box.Carry(d);
    FUZZ_CHECK(s.GetCurrentIndex() == expected);
    for (int d = 0; d < n; ++d) FUZZ_CHECK(s.GetIndex()[d] == box.end[d] - 1);
  }

  // Run walk: each run starts where the element walk would be, and is as long as it says.
  s.GotoStart();
  sub = first;
  visited = 0;
  while (!s.isEnd() && visited < kWalkLimit) {
    CheckAt(s, box, sub);
    const int length = s.GetRunLength();
    FUZZ_CHECK(length == box.end[0] - sub[0]);
    visited += length;
    if (visited > kWalkLimit) break;
    s.NextRun();
    for (int i = 0; i < length; ++i) box.Next(sub);
  }
  if (whole) FUZZ_CHECK(visited == count && s.isEnd());

  // A random mix of steps forwards and backwards from the first element.
  s.GotoStart();
  sub = first;
  std::int64_t pos = 0;
  for (int op = 0; op < 64 && !in.Empty(); ++op) {
    if (in.Bool()) {
      ++s;
      if (++pos == count) {
        FUZZ_CHECK(s.isEnd());
        break;
      }
      box.Next(sub);
    } else {
      --s;
      if (--pos < 0) {
        FUZZ_CHECK(s.isStart());
        break;
      }
      box.Prev(sub);
    }
    CheckAt(s, box, sub);
  }

  // Copies share the subscripts; an assigned Strider owns its own and walks the same box.
  s.GotoStart();
  if (count >= 2) {
    Strider copy(s);
    ++copy;
    FUZZ_CHECK(s.GetCurrentIndex() == box.IndexOf(first));
    FUZZ_CHECK(s.GetIndex()[0] == copy.GetIndex()[0]);
    s.GotoStart();
  }
  Strider other(Vec({0}), Vec({3}));
  other = s;
  sub = first;
  visited = 0;
  for (bool more = true; more && visited < 64; more = box.Next(sub), ++visited) {
    CheckAt(other, box, sub);
    ++other;
  }
  CheckAt(s, box, first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t mode = in.Byte();

  // Refusals of malformed vectors.
  if (mode % 16 == 15) {
    const int n = in.Int(0, 3);
    std::vector<int> v(n, 1), w(n + 1, 2);
    FUZZ_EXPECT_THROW("sizes mismatch", Strider(Vec(v), Vec(w), Vec(w), Vec(w)));
    FUZZ_EXPECT_THROW("sizes mismatch", Strider(Vec(w), Vec(v)));
    FUZZ_EXPECT_THROW("index is out of range", Strider(Vec({}), Vec({}), Vec({}), Vec({})));
    FUZZ_EXPECT_THROW("index is out of range", Strider(Vec({}), Vec({})));
    if (n > 0) FUZZ_EXPECT_THROW("index is out of range", Strider(Vec(w), Vec(w), Vec(w), Vec(v)));
    return 0;
  }

  Box box;
  const int n = in.Int(1, 6);
  std::vector<int> sizes(n);
  box.start.resize(n);
  box.end.resize(n);
  box.steps.resize(n);
  const bool twoVector = mode % 4 == 1;
  std::int64_t step = 1;
  bool stepsFit = true;
  for (int d = 0; d < n; ++d) {
    const int extent = in.Extent(6);
    sizes[d] = extent;
    const int room = extent > 0 ? extent : 0;
    box.start[d] = in.Int(0, room);
    box.end[d] = in.Int(box.start[d], room > box.start[d] ? room : box.start[d]);
    if (in.Byte() == 0xff) box.end[d] = box.start[d] - 1;  // a negative extent now and then
    // Column-major steps of the array, rows padded now and then.
    stepsFit = stepsFit && Fits(step);
    box.steps[d] = static_cast<int>(step);
    const int pad = (mode & 0x80) != 0 ? in.Int(0, 2) : 0;
    // Beyond 32 bits the model keeps kHuge, so that its own sums stay in range.
    if (__builtin_mul_overflow(step, std::int64_t{extent > 0 ? extent : 1}, &step) || step > kHuge)
      step = kHuge;
    step += pad;
  }
  if (twoVector) {
    // Walks from start to the end of the array, with the array's own steps.
    std::int64_t s = 1;
    stepsFit = true;
    for (int d = 0; d < n; ++d) {
      stepsFit = stepsFit && Fits(s);
      box.steps[d] = static_cast<int>(s);
      const std::int64_t factor = sizes[d];  // a zero size makes the later steps 0
      if (__builtin_mul_overflow(s, factor, &s) || s > kHuge || s < -kHuge) s = kHuge;
      box.end[d] = sizes[d];
    }
  }
  const bool accept = stepsFit && box.Walkable();

  if (twoVector) {
    // The constructor refuses steps that leave 32 bits itself; other refusals follow the box.
    bool refused = false;
    Strider* made = nullptr;
    refused = fuzz::Throws([&] { made = new Strider(Vec(box.start), Vec(sizes)); });
    if (!stepsFit || !accept) {
      FUZZ_CHECK(refused);
      return 0;
    }
    FUZZ_CHECK(!refused);
    CheckWalks(*made, box, in);
    delete made;
    return 0;
  }
  if (!stepsFit) return 0;  // steps of an array that cannot exist in 32 bits: no contract
  Strider* made = nullptr;
  const bool refused = fuzz::Throws(
      [&] { made = new Strider(Vec(box.start), Vec(box.end), Vec(sizes), Vec(box.steps)); });
  FUZZ_CHECK(refused == !accept);
  if (made != nullptr) {
    CheckWalks(*made, box, in);
    delete made;
  }
  return 0;
}
