/*
 * Checks how an array describes its memory (extents, steps, region of interest, planes) and what
 * happens when a request is refused. A table of layouts is built through Make, and each result is
 * compared with hand-worked figures. The refusal tests take a Snap of a small array, make the
 * call, and compare message and snapshot, so a partial update shows up. Init allocates its
 * elements, while InitData points the array at the caller's memory. Tests share the runtime's
 * block counters and its allocation-failure switch, so that switch must be set back to 0 before a
 * test ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

// The fields up to layout are the request, the rest the expected answers. An array may report more
// rows than were asked for, so dims and mem are listed apart from extents.
struct LayoutCase {
  const char* name;
  IppDataType type;
  bool fromSize;                // 2-D Init from (w, h) rather than from extents
  std::vector<int> extents;     // (w, h) when fromSize
  eChannelsType layout;
  int numEl;
  std::vector<int> dims, steps, sizes;  // sizes: roiSizes
  // Dimensions above the first are stacked into the height: extents 4 x 3 x 2 give a region 4 wide
  // and 3 * 2 = 6 high.
  std::vector<int> roi, mem;    // roi (x, y, width, height), memSize (width, height)
  // These two steps are in bytes, whereas steps counts elements: rows of 4 floats give a rowStep
  // of 16, and 3 such rows a planeStep of 48.
  int planesNum, rowStep, planeStep;
};

// With fromSize set, extents must hold at least two entries, since both are read without a check.
ProbeArray Make(const LayoutCase& c) {
  if (c.fromSize) return ProbeArray(c.type, Size2d<int>{c.extents[0], c.extents[1]}, c.layout);
  return ProbeArray(c.type, Vec(c.extents), c.layout);
}

// The size and extents paths differ for the same 5 x 3 request. In C3 the size path steps 15
// elements and 15 bytes per row, the extents path 5 and 5, though both hold 45 elements. In P3 the
// size path reports the planes in dims as 5 x 9, while the extents path keeps 5 x 3 and shows 9
// only in the memory size. With no dimensions there is still one element, the empty product.
const LayoutCase kLayouts[] = {
    {"float 3-D", ipp32f, false, {4, 3, 2}, C1, 24, {4, 3, 2}, {1, 4, 12}, {4, 3, 2}, {0, 0, 4, 6}, {4, 6},
     2, 16, 48},
    {"interleaved from size", ipp8u, true, {5, 3}, C3, 45, {5, 3}, {1, 15}, {5, 3}, {0, 0, 5, 3}, {5, 3},
     1, 15, 45},
    {"interleaved from extents", ipp8u, false, {5, 3}, C3, 45, {5, 3}, {1, 5}, {5, 3}, {0, 0, 5, 3},
     {5, 3}, 1, 5, 15},
    {"planar from size", ipp16u, true, {5, 3}, P3, 45, {5, 9}, {1, 5}, {5, 3}, {0, 0, 5, 3}, {5, 9}, 3,
     10, 30},
    {"planar from extents", ipp16u, false, {5, 3}, P3, 45, {5, 3}, {1, 5}, {5, 3}, {0, 0, 5, 3}, {5, 9},
     3, 10, 30},
    {"one dimension", ipp32f, false, {7}, C1, 7, {7}, {1}, {7}, {0, 0, 7, 1}, {7, 1}, 1, 0, 28},
    {"no dimensions", ipp32f, false, {}, C1, 1, {}, {}, {}, {0, 0, 1, 1}, {1, 1}, 1, 0, 0},
    {"empty size", ipp8u, true, {0, 0}, C1, 0, {0, 0}, {1, 0}, {0, 0}, {0, 0, 0, 0}, {0, 0}, 1, 0, 0},
};

}  // namespace

TEST(ArrayN, InitBuildsBothDescriptionsForEveryLayoutPath) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    ProbeArray a = Make(c);
    // Only the first n entries of each vector are compared; for the array without dimensions n is
    // 0 and the comparison is between empty lists.
    const int n = a.GetDimsNum();
    EXPECT_EQ(a.GetNumEl(), c.numEl);
    EXPECT_EQ(a.GetLength(), c.numEl);
    EXPECT_EQ(a.GetPixelSize(), GetElementSize(c.type));
    EXPECT_EQ(a.GetChannelType(), c.layout);
    EXPECT_EQ(Values(a.GetDims(), n), c.dims);
    EXPECT_EQ(Values(a.GetSteps(), n), c.steps);
    EXPECT_EQ(Values(a.GetRoiStarts(), n), std::vector<int>(c.dims.size(), 0));
    EXPECT_EQ(Values(a.GetRoiSizes(), n), c.sizes);
    EXPECT_EQ(RoiOf(a), c.roi);
    EXPECT_EQ(MemOf(a), c.mem);
    EXPECT_EQ(a.GetPlanesNum(), c.planesNum);
    EXPECT_EQ(a.GetRowStep(), c.rowStep);
    EXPECT_EQ(a.GetPlaneStep(), c.planeStep);
    // A fresh region starts at 0 in each dimension, so its first element is the origin itself.
    EXPECT_EQ(a.Data(), a.Origin());
    EXPECT_EQ(a.GetReferenceNum(), 1);
  }
}

// An index past the last dimension gets a neutral answer instead of an exception: 1 for extent,
// step and region size, 0 for the start. Callers can thus treat a 7-element line as 7 x 1.
TEST(ArrayN, IndexedAccessorsAnswerBeyondTheLastDimension) {
  ProbeArray a(ipp32f, Vec({4, 3}));
  EXPECT_EQ(a.GetDim(5), 1);
  EXPECT_EQ(a.GetStep(5), 1);
  EXPECT_EQ(a.GetRoiSize(5), 1);
  EXPECT_EQ(a.GetStartingPoint(5), 0);
  EXPECT_EQ(a.GetDim(1), 3);
  EXPECT_EQ(a.GetStep(1), 4);

  ProbeArray line(ipp32f, Vec({7}));
  EXPECT_EQ(line.GetMemSize().width, 7);
  EXPECT_EQ(line.GetMemSize().height, 1);
  EXPECT_EQ(line.GetRoiSize().width, 7);
  EXPECT_EQ(line.GetRoiSize().height, 1);
}

TEST(ArrayN, LayoutCountsAndInvalidCodes) {
  struct {
    eChannelsType layout;
    int channels, planes;
  } const kCounts[] = {{C1, 1, 1}, {C2B, 2, 1}, {C3, 3, 1}, {AC4, 4, 1}, {C1B, 1, 1},
                       {P2, 1, 2}, {P4B, 1, 4}, {P5, 1, 5}};
  for (const auto& c : kCounts) {
    EXPECT_EQ(ArrayN::GetPixelChannelsNum(c.layout), c.channels) << c.layout;
    EXPECT_EQ(ArrayN::GetLayoutPlanesNum(c.layout), c.planes) << c.layout;
    EXPECT_EQ(ArrayN::GetLayoutChannelsNum(c.layout), c.channels * c.planes) << c.layout;
  }
  // The static queries and the constructor must refuse a bad code with the same message.
  for (int bad : {14, 15}) {
    const auto layout = static_cast<eChannelsType>(bad);
    EXPECT_EQ(ThrownMessage([&] { ArrayN::GetPixelChannelsNum(layout); }),
              Msg("Illegal input value"));
    EXPECT_EQ(ThrownMessage([&] { ArrayN::GetLayoutPlanesNum(layout); }),
              Msg("Illegal input value"));
    EXPECT_EQ(ThrownMessage([&] { ArrayN::GetLayoutChannelsNum(layout); }),
              Msg("Illegal input value"));
    EXPECT_EQ(ThrownMessage([&] { ProbeArray(ipp8u, Vec({2, 2}), layout); }),
              Msg("Illegal input value"));
  }
}

TEST(ArrayN, SetChannelTypeStoresTheCodeOnly) {
  ProbeArray a(ipp8u, Size2d<int>{5, 3}, C1);
  Snapshot before = Snap(a);
  a.SetChannelType(P3);
  EXPECT_EQ(a.GetChannelType(), P3);
  // Only the expected layout is patched, so the plane count must still be 1 and the steps those of
  // C1, even though P3 stands for three planes.
  before.layout = P3;
  EXPECT_EQ(Snap(a), before);
}

// Every refused request leaves the array exactly as it was and allocates nothing.
TEST(ArrayN, RefusedInitLeavesTheArrayUnchanged) {
  const auto badLayout = static_cast<eChannelsType>(14);
  // Argument vectors are built up front so that any allocation during a call is the array's.
  const CVector2<int> square = Vec({2, 2}), negative = Vec({3, -2}), huge = Vec({65536, 32768}),
                      zeroBesideHuge = Vec({0, 65536, 65536});
  struct Case {
    const char* name;
    std::function<void(ProbeArray&)> call;
  };
  // The limits are just crossed: 65536 * 32768 is 2^31 elements, one more than an int holds, and
  // 32768 * 16384 is only 2^29 floats but 2^31 bytes. In the last case the product is 0, yet the
  // request is refused because the other two extents alone give 2^32.
  const Case kCases[] = {
      {"2-D bad layout", [&](ProbeArray& a) { a.Init(ipp8u, Size2d<int>{2, 2}, badLayout); }},
      {"N-D bad layout", [&](ProbeArray& a) { a.Init(ipp8u, square, badLayout); }},
      {"negative width", [&](ProbeArray& a) { a.Init(ipp8u, Size2d<int>{-1, 2}, C1); }},
      {"negative extent", [&](ProbeArray& a) { a.Init(ipp8u, negative, C1); }},
      {"element count over 32 bits", [&](ProbeArray& a) { a.Init(ipp8u, huge, C1); }},
      {"bytes over 32 bits", [&](ProbeArray& a) { a.Init(ipp32f, Size2d<int>{32768, 16384}, C1); }},
      {"channels push the count over",
       [&](ProbeArray& a) { a.Init(ipp8u, Size2d<int>{46341, 46341}, C4); }},
      {"zero extent beside huge ones", [&](ProbeArray& a) { a.Init(ipp8u, zeroBesideHuge, C1); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp16s, Vec({4, 3}), C1);
    const Snapshot before = Snap(a);
    // Read after the snapshot and checked before the next one, so that only allocations made
    // during the refused call can count.
    const long long allocated = ipprtAllocatedBlocks();
    EXPECT_EQ(ThrownMessage([&] { c.call(a); }), Msg("Illegal input value"));
    EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
    EXPECT_EQ(Snap(a), before);
  }
}

TEST(ArrayN, HugeTwoDimensionalSizeIsRefusedWithoutOverflow) {
  // Regression (found by fuzzing): the size checks multiplied width x height x channels x planes
  // and then the element size in 64 bits, which overflows for the largest sides; the request is
  // refused before anything changes, for Init and InitData alike.
  const Size2d<int> largest{INT_MAX, INT_MAX};
  // One-byte C1 stays just under 2^62 and fits in 64 bits; C4 takes the product to about 2^64, and
  // the 16 bytes of ipp64fc multiply it by 16 again.
  for (IppDataType type : {ipp8u, ipp64fc}) {
    for (eChannelsType layout : {C1, C4, P5}) {
      SCOPED_TRACE(static_cast<int>(type) * 100 + static_cast<int>(layout));
      // Built with the type under test, so InitData can't stop at a type mismatch. Its null
      // pointer must not be reported either: the size is refused first.
      ProbeArray a(type, Vec({4, 3}), C1);
      const Snapshot before = Snap(a);
      EXPECT_EQ(ThrownMessage([&] { a.Init(type, largest, layout); }), Msg("Illegal input value"));
      EXPECT_EQ(ThrownMessage([&] { a.InitData(nullptr, largest, type, layout); }),
                Msg("Illegal input value"));
      EXPECT_EQ(Snap(a), before);
    }
  }
}

TEST(ArrayN, InitDataWrapsCallerMemory) {
  std::vector<unsigned char> memory(45, 7);
  ProbeArray a(ipp8u, Size2d<int>{1, 1});
  a.InitData(memory.data(), Size2d<int>{5, 3}, ipp8u, C3);
  // InitData counts pixels here, 5 * 3 = 15, where Init with the same size and layout counts 45
  // channel values. The row step in bytes still covers the channels: 5 * 3 = 15.
  EXPECT_EQ(a.GetNumEl(), 15);
  EXPECT_EQ(Values(a.GetSteps()), (std::vector<int>{1, 5}));
  EXPECT_EQ(a.GetRowStep(), 15);
  EXPECT_EQ(a.Origin(), memory.data());

  // The type given at construction has to match the later InitData call, which refuses any
  // mismatch.
  ProbeArray b(ipp16u, Vec({1}));
  std::vector<unsigned short> cube(24);
  b.InitData(cube.data(), Vec({4, 3, 2}), ipp16u);
  EXPECT_EQ(b.GetNumEl(), 24);
  EXPECT_EQ(b.GetChannelType(), C1);
  EXPECT_EQ(Values(b.GetSteps()), (std::vector<int>{1, 4, 12}));
  EXPECT_EQ(b.GetPlaneStep(), 24);

  // An empty wrap may carry a null pointer.
  b.InitData(nullptr, Vec({0, 3}), ipp16u);
  EXPECT_EQ(b.GetNumEl(), 0);
}

TEST(ArrayN, InitDataRefusals) {
  std::vector<float> memory(12);
  struct {
    const char* name;
    void (*call)(ProbeArray&, float*);
    const char* text;
    // False for null memory: that case checks the message only and promises nothing about the
    // array's state afterwards.
    bool unchanged;
  } const kCases[] = {
      {"type mismatch 2-D", [](ProbeArray& a, float* m) { a.InitData(m, Size2d<int>{4, 3}, ipp8u, C1); },
       "Data type mismatch", true},
      {"type mismatch N-D", [](ProbeArray& a, float* m) { a.InitData(m, Vec({4, 3}), ipp32s); },
       "Data type mismatch", true},
      {"negative extent", [](ProbeArray& a, float* m) { a.InitData(m, Vec({4, -3}), ipp32f); },
       "Illegal input value", true},
      {"null memory", [](ProbeArray& a, float*) { a.InitData(nullptr, Vec({4, 3}), ipp32f); },
       "Null pointer", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp32f, Vec({2, 2}));
    const Snapshot before = Snap(a);
    EXPECT_EQ(ThrownMessage([&] { c.call(a, memory.data()); }), Msg(c.text));
    if (c.unchanged) {
      EXPECT_EQ(Snap(a), before);
    }
  }
}

TEST(ArrayN, ReinitialisingReusesNothingItDoesNotOwn) {
  const long long live = LiveBlocks();
  {
    ProbeArray a(ipp8u, Vec({4, 3}));
    EXPECT_EQ(LiveBlocks(), live + 5);  // elements and four vectors
    a.Init(ipp32f, Vec({2, 2}));
    EXPECT_EQ(LiveBlocks(), live + 5);  // the old elements went, the vectors were overwritten
    // Three planes of 3 x 3 make 27 elements, still in a single block, so the live count stays at
    // five.
    a.Init(ipp8u, Size2d<int>{3, 3}, P3);
    EXPECT_EQ(a.GetNumEl(), 27);
    EXPECT_EQ(LiveBlocks(), live + 5);
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(ArrayN, AllocationFailureIsReported) {
  ProbeArray a(ipp8u, Vec({2, 2}));
  // Switched on only once the array exists, so the failure falls in Init and not in the
  // constructor.
  ipprtFailAllocations(1);
  EXPECT_EQ(ThrownMessage([&] { a.Init(ipp8u, Vec({3, 3})); }), Msg("Memory allocation failed"));
  ipprtFailAllocations(0);
  // Usable again once initialised anew.
  a.Init(ipp8u, Vec({3, 3}));
  EXPECT_EQ(a.GetNumEl(), 9);
}
