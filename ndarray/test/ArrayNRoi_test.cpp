#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

TEST(ArrayNRoi, StartsAccumulateAndMoveTheDataPointer) {
  ProbeArray a(ipp16u, Vec({10, 8}));
  a.SetRoi(Vec({2, 3}), Vec({4, 5}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{2, 3}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{4, 5}));
  EXPECT_EQ(RoiOf(a), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(a.DataOffset(), (2 + 3 * 10) * 2);
  EXPECT_EQ(a.GetNumRoiEl(), 20);

  a.SetRoi(Vec({1, 1}), Vec({2, 2}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{3, 4}));
  EXPECT_EQ(a.DataOffset(), (3 + 4 * 10) * 2);

  // The largest size that still fits from start 4 in dimension 0.
  a.SetRoi(Vec({1, 0}), Vec({6, 2}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{4, 4}));
}

TEST(ArrayNRoi, DataOffsetForEveryLayoutPath) {
  struct {
    const char* name;
    IppDataType type;
    bool fromSize;
    eChannelsType layout;
    std::vector<int> starts, sizes;
    int offset;  // bytes from origin to the first ROI element
  } const kCases[] = {
      {"interleaved from extents", ipp8u, false, C3, {1, 1}, {2, 2}, 3 * (1 + 5)},
      // Regression: steps[1] already counts elements here, so the channels apply to dimension 0
      // only; counting them twice put the pointer at the end of the memory.
      {"interleaved from size", ipp8u, true, C3, {1, 1}, {2, 2}, 3 + 15},
      {"planar from size", ipp16s, true, P3, {1, 4}, {2, 2}, (1 + 5 * 4) * 2},
      {"single channel from size", ipp32f, true, C1, {4, 2}, {1, 1}, (4 + 5 * 2) * 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a = c.fromSize ? ProbeArray(c.type, Size2d<int>{5, 3}, c.layout)
                              : ProbeArray(c.type, Vec({5, 3}), c.layout);
    a.SetRoi(Vec(c.starts), Vec(c.sizes));
    EXPECT_EQ(a.DataOffset(), c.offset);
  }
}

TEST(ArrayNRoi, InterleavedRoiAfterA2dRoiStaysInsideTheMemory) {
  // Regression: after the 2-D ROI an interleaved array's steps count elements; the channel factor
  // must not be applied to them again.
  ProbeArray a(ipp8u, Vec({5, 3}), C4);
  a.SetRoi(Roi2d<int>{1, 1, 3, 2});
  EXPECT_EQ(a.DataOffset(), 4 * 1 + 20 * 1);
  a.SetRoi(Vec({1, 1}), Vec({2, 1}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{2, 2}));
  EXPECT_EQ(a.DataOffset(), 4 * 2 + 20 * 2);
}

TEST(ArrayNRoi, PlanarMemoryStaysInsideTheBlockWhenTheViewIsRebuilt) {
  // Regression (found by fuzzing): a planar array built from a 2-D size holds its stacked planes in
  // dims[1]; rebuilding the 2-D view stacked them again, so the memory grew past the block, a 2-D
  // ROI below the last plane was accepted and the array then walked outside its elements.
  ProbeArray sized(ipp8u, Size2d<int>{6, 2}, P4);  // 48 bytes: dims (6, 8)
  sized.SetRoi(Vec({0, 0}), Vec({6, 2}));
  EXPECT_EQ(MemOf(sized), (std::vector<int>{6, 8}));
  EXPECT_EQ(ThrownMessage([&] { sized.SetRoi(Roi2d<int>{0, 8, 6, 4}); }),
            Msg("Region size error"));
  sized.SetRoi(Roi2d<int>{0, 6, 6, 2});  // the last plane
  EXPECT_EQ(Values(sized.GetDims()), (std::vector<int>{6, 8}));
  EXPECT_EQ(sized.DataOffset(), 36);

  // A view of one plane rebuilds within what is left of the block from its origin.
  ProbeArray plane(ipp8u, Vec({1}));
  ProbeArray(ipp8u, Size2d<int>{6, 2}, P4).GetLogicalPlane(0, plane);
  plane.SetRoi(Vec({2}), Vec({0}));
  EXPECT_EQ(MemOf(plane), (std::vector<int>{6, 8}));

  // Built from extents, the planes are not in dims yet and still stack.
  ProbeArray extents(ipp8u, Vec({6, 2}), P4);
  extents.SetRoi(Vec({1, 1}), Vec({2, 1}));
  EXPECT_EQ(MemOf(extents), (std::vector<int>{6, 8}));
}

TEST(ArrayNRoi, ShortVectorsChangeLeadingDimensionsOnly) {
  ProbeArray a(ipp8u, Vec({6, 5, 4}));
  a.SetRoi(Vec({2}), Vec({3}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(RoiOf(a), (std::vector<int>{2, 0, 3, 20}));
  EXPECT_EQ(a.GetNumRoiEl(), 60);
  // Starts of higher dimensions move the pointer but not the 2-D rectangle.
  a.SetRoi(Vec({0, 1, 2}), Vec({3, 2, 1}));
  EXPECT_EQ(a.DataOffset(), 2 + 6 * 1 + 30 * 2);
  EXPECT_EQ(RoiOf(a), (std::vector<int>{2, 1, 3, 2}));
}

TEST(ArrayNRoi, RefusedRoiLeavesTheArrayUnchanged) {
  struct {
    const char* name;
    std::vector<int> starts, sizes;
  } const kCases[] = {
      {"start moved below 0", {-3, 0}, {2, 2}},
      {"start plus size beyond", {1, 1}, {8, 2}},
      {"beyond in the last dimension only", {0, 1}, {2, 5}},
      {"negative size", {0, 0}, {-1, 2}},
      {"longer than the dimensions", {0, 0, 0}, {1, 1, 1}},
      {"lengths differ", {0, 0}, {1}},
      {"sizes longer than dimensions", {0}, {1, 1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp16u, Vec({10, 8}));
    a.SetRoi(Vec({2, 3}), Vec({4, 5}));
    const Snapshot before = Snap(a);
    const CVector2<int> starts = Vec(c.starts), sizes = Vec(c.sizes);
    EXPECT_EQ(ThrownMessage([&] { a.SetRoi(starts, sizes); }), Msg("Dimension mismatch"));
    EXPECT_EQ(Snap(a), before);
  }
}

TEST(ArrayNRoi, MarginInitPlacesTheRoiAfterTheLeadingMargins) {
  ProbeArray a(ipp8u, Vec({2}));
  a.Init(ipp32s, Vec({4, 4}), Vec({1, 2}), Vec({1, 0}));
  EXPECT_EQ(a.GetChannelType(), C1);
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{6, 6}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{4, 4}));
  EXPECT_EQ(RoiOf(a), (std::vector<int>{1, 2, 4, 4}));
  EXPECT_EQ(a.DataOffset(), 13 * 4);

  // Dimensions beyond the margins get none.
  a.Init(ipp8u, Vec({3, 2, 2}), Vec({1}), Vec({2}));
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{6, 2, 2}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 0, 0}));
}

TEST(ArrayNRoi, MarginInitRefusalsComeBeforeAnyChange) {
  struct {
    const char* name;
    std::vector<int> extents, leading, trailing;
    const char* text;
  } const kCases[] = {
      {"margins of different lengths", {4, 4}, {1}, {1, 1}, "Sizes mismatch"},
      {"margins longer than the extents", {4}, {1, 1}, {1, 1}, "Sizes mismatch"},
      {"negative leading margin", {4, 4}, {-1, 0}, {0, 0}, "Dimension mismatch"},
      {"negative trailing margin", {4, 4}, {0, 0}, {0, -1}, "Dimension mismatch"},
      {"negative extent", {4, -4}, {0, 0}, {0, 0}, "Illegal input value"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp16u, Vec({3, 3}));
    const Snapshot before = Snap(a);
    EXPECT_EQ(ThrownMessage([&] {
                a.Init(ipp8u, Vec(c.extents), Vec(c.leading), Vec(c.trailing));
              }),
              Msg(c.text));
    EXPECT_EQ(Snap(a), before);
  }
}

TEST(ArrayNRoi, TwoDimensionalRoiRebuildsTheArrayAsTwoDimensional) {
  ProbeArray a(ipp16s, Vec({4, 3, 2}));  // memory 4 x 6
  a.SetRoi(Roi2d<int>{1, 4, 2, 2});
  EXPECT_EQ(a.GetDimsNum(), 2);
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{4, 6}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 4}));
  EXPECT_EQ(Values(a.GetSteps()), (std::vector<int>{1, 4}));
  EXPECT_EQ(a.DataOffset(), (1 + 4 * 4) * 2);
  EXPECT_EQ(a.GetPlaneStep(), 2 * 2 * 2);  // follows the ROI's area

  for (const Roi2d<int>& r : {Roi2d<int>{-1, 0, 1, 1}, Roi2d<int>{0, -1, 1, 1},
                              Roi2d<int>{3, 0, 2, 1}, Roi2d<int>{0, 5, 1, 2},
                              Roi2d<int>{0, 0, -1, 1}}) {
    const Snapshot before = Snap(a);
    EXPECT_EQ(ThrownMessage([&] { a.SetRoi(r); }), Msg("Region size error"))
        << r.x << "," << r.y << "," << r.width << "," << r.height;
    EXPECT_EQ(Snap(a), before);
  }
}

TEST(ArrayNRoi, TwoDimensionalRoiOfInterleavedExtentsAddressesWholePixels) {
  // Regression: the row step of an interleaved array built from extents counts pixels, so using
  // it put the pointer inside a pixel; the pointer must address the ROI's first element.
  ProbeArray a(ipp8u, Vec({5, 3}), C3);
  a.SetRoi(Roi2d<int>{2, 1, 2, 2});
  EXPECT_EQ(a.DataOffset(), 3 * 2 + 15 * 1);
  EXPECT_EQ(a.GetRowStep(), 15);
}

TEST(ArrayNRoi, Predicates) {
  ProbeArray a(ipp8u, Vec({10, 10}));
  a.SetRoi(Vec({1, 1}), Vec({8, 8}));
  ProbeArray corner(ipp8u, Vec({10, 10}));
  corner.SetRoi(Vec({0, 0}), Vec({8, 8}));
  ProbeArray wide(ipp8u, Vec({10, 10}));
  wide.SetRoi(Vec({1, 1}), Vec({9, 8}));
  const Size2d<int> box{3, 3};
  const Point2d<int> centre{1, 1};
  const CVector2<int> ext = Vec({3, 3}), anc = Vec({1, 1});

  EXPECT_TRUE(a.isFilterable(box, centre));
  EXPECT_TRUE(a.isFilterable(ext, anc));
  EXPECT_FALSE(corner.isFilterable(box, centre));
  EXPECT_FALSE(corner.isFilterable(ext, anc));
  EXPECT_FALSE(wide.isFilterable(box, centre));
  EXPECT_FALSE(wide.isFilterable(ext, anc));
  // Dimensions beyond the array's read as extent 1 with the ROI on it.
  EXPECT_TRUE(a.isFilterable(Vec({3, 3, 1}), Vec({1, 1, 0})));
  EXPECT_FALSE(a.isFilterable(Vec({3, 3, 3}), Vec({1, 1, 1})));
  EXPECT_TRUE(a.isFilterable(CVector2<int>(0), CVector2<int>(0)));
  EXPECT_EQ(ThrownMessage([&] { a.isFilterable(Vec({3, 3}), Vec({1})); }), Msg("Sizes mismatch"));

  // Points relative to the ROI, tested against the memory.
  EXPECT_TRUE(a.isInRoi(-1, 0));
  EXPECT_FALSE(corner.isInRoi(-1, 0));
  EXPECT_TRUE(a.isInRoi(8, 8));
  EXPECT_FALSE(a.isInRoi(9, 0));
  EXPECT_TRUE(a.isInRoi(Vec({1, 8})));
  EXPECT_FALSE(a.isInRoi(Vec({0, 4})));
  EXPECT_FALSE(a.isInRoi(Vec({4, 9})));
  EXPECT_TRUE(a.isInRoi(Vec({4, 4, 99})));  // entries beyond the dimensions are ignored

  EXPECT_TRUE(a.isLegalRoi(Roi2d<int>{-1, -1, 10, 10}));
  EXPECT_FALSE(a.isLegalRoi(Roi2d<int>{-2, 0, 1, 1}));
  EXPECT_FALSE(a.isLegalRoi(Roi2d<int>{0, 0, 10, 1}));
  EXPECT_TRUE(a.isLegalMemRoi(Roi2d<int>{9, 9, 10, 10}));
  EXPECT_FALSE(a.isLegalMemRoi(Roi2d<int>{0, -1, 1, 1}));
  EXPECT_FALSE(a.isLegalMemRoi(Roi2d<int>{0, 0, 11, 1}));
}

TEST(ArrayNRoi, ComparisonsAndRowContinuity) {
  ProbeArray a(ipp8u, Vec({4, 3}));
  ProbeArray b(ipp32f, Vec({4, 3}));
  ProbeArray c(ipp8u, Vec({4, 3, 1}));
  EXPECT_TRUE(a.isEqualDim(b));
  EXPECT_TRUE(a.isEqualRegion(b));
  EXPECT_FALSE(a.isEqualDim(c));
  b.SetRoi(Vec({1, 0}), Vec({3, 3}));
  EXPECT_FALSE(a.isEqualRegionSize(b));
  a.SetRoi(Vec({0, 0}), Vec({3, 3}));
  EXPECT_TRUE(a.isEqualRegionSize(b));
  EXPECT_FALSE(a.isEqualRegion(b));

  ProbeArray empty(ipp8u, CVector2<int>(0));
  ProbeArray empty2(ipp8u, CVector2<int>(0));
  EXPECT_TRUE(empty.isEqualDim(empty2));
  EXPECT_EQ(empty.GetNumRoiEl(), 0);

  EXPECT_TRUE(ProbeArray(ipp16u, Size2d<int>{5, 3}).isContinuousRowsMemory());
  EXPECT_FALSE(ProbeArray(ipp8u, Size2d<int>{5, 3}, C3).isContinuousRowsMemory());
  EXPECT_FALSE(a.isContinuousRowsMemory());  // ROI narrower than the memory
}

TEST(ArrayNLogicalPlane, ViewsOnePlaneAndSharesItsElements) {
  ArrayNT<float> a(Vec({4, 3, 5}));
  for (int i = 0; i < 60; ++i) a.GetOriginPtr()[i] = static_cast<float>(i);
  ArrayNT<float> dst(Vec({1}));
  a.GetLogicalPlane(2, dst);
  EXPECT_EQ(Bytes(a.GetOriginPtr(), dst.GetOriginPtr()), 96);
  EXPECT_EQ(dst.GetDataPtr(), dst.GetOriginPtr());
  EXPECT_EQ(dst.GetPlanesNum(), 1);
  EXPECT_EQ(dst.GetDimsNum(), 2);
  EXPECT_EQ(RoiOf(dst), (std::vector<int>{0, 0, 4, 3}));
  EXPECT_EQ(dst.GetMemSize().width, 4);
  EXPECT_EQ(dst.GetMemSize().height, 3);
  EXPECT_EQ(dst.GetReferenceNum(), 2);
  EXPECT_EQ(dst.GetDataPtr()[0], 24.0f);
  dst.GetDataPtr()[11] = -1.0f;
  EXPECT_EQ(a.GetOriginPtr()[35], -1.0f);

  // A plane's own ROI start lands the data pointer inside that plane.
  a.SetRoi(Vec({1, 2}), Vec({2, 1}));
  a.GetLogicalPlane(4, dst);
  EXPECT_EQ(Bytes(dst.GetOriginPtr(), dst.GetDataPtr()), (1 + 2 * 4) * 4);
  EXPECT_EQ(Bytes(a.GetOriginPtr(), dst.GetOriginPtr()), 4 * 48);

  ArrayNT<short> planar(Size2d<int>{5, 3}, P3);
  ArrayNT<short> plane(Vec({1}));
  planar.GetLogicalPlane(1, plane);
  EXPECT_EQ(plane.GetOriginPtr() - planar.GetOriginPtr(), 15);
}

TEST(ArrayNLogicalPlane, RefusalsLeaveTheDestinationUnchanged) {
  ProbeArray a(ipp32f, Vec({4, 3, 5}));
  ProbeArray dst(ipp8u, Vec({2, 2}));
  const Snapshot before = Snap(dst);
  for (int bad : {-1, 5}) {
    EXPECT_EQ(ThrownMessage([&] { a.GetLogicalPlane(bad, dst); }),
              Msg("plane index is out of range"));
    EXPECT_EQ(Snap(dst), before);
  }
  EXPECT_EQ(ThrownMessage([&] { a.GetLogicalPlane(0, a); }), Msg("Src and Dst are the same object"));
}

TEST(ArrayNLogicalPlane, PlaneWhoseRoiWouldEndPastTheBlockIsRefused) {
  // Regression (found by fuzzing): a planar array built from a 2-D size stacks its planes in its
  // 2-D memory; with a ROI in its last plane, the view of plane 2 started that ROI two planes
  // further on and walked past the end of the block. Such a view is refused before dst changes;
  // the views that fit are made as before.
  ProbeArray a(ipp8u, Size2d<int>{4, 2}, P3);  // 24 bytes, planes of 8
  a.SetRoi(Roi2d<int>{0, 4, 4, 2});
  ProbeArray dst(ipp16s, Vec({2, 2}));
  const Snapshot before = Snap(dst);
  for (int plane : {1, 2}) {
    EXPECT_EQ(ThrownMessage([&] { a.GetLogicalPlane(plane, dst); }),
              Msg("plane index is out of range"));
    EXPECT_EQ(Snap(dst), before);
  }
  a.GetLogicalPlane(0, dst);
  EXPECT_EQ(dst.DataOffset(), 16);
  EXPECT_EQ(Bytes(a.Origin(), dst.Data()), 16);

  ProbeArray b(ipp8u, Size2d<int>{4, 2}, P3);  // ROI in the first plane: every plane fits
  for (int plane : {0, 1, 2}) {
    b.GetLogicalPlane(plane, dst);
    EXPECT_EQ(Bytes(b.Origin(), dst.Origin()), 8 * plane);
  }
}

TEST(ArrayNLogicalPlane, ViewOfALaterStackedPlaneHoldsOnlyTheRowsLeftInTheBlock) {
  // Regression (found by fuzzing): the view of plane 3 of a planar array built from a 2-D size
  // took the source's whole stacked height (12 rows) from that plane's origin, 9 rows past the
  // block, and a 2-D ROI there was accepted. Its memory now ends with the block.
  ProbeArray a(ipp8u, Size2d<int>{8, 3}, P4);  // 96 bytes: dims (8, 12), planes of 24
  ProbeArray dst(ipp8u, Vec({1}));
  a.GetLogicalPlane(3, dst);
  EXPECT_EQ(MemOf(dst), (std::vector<int>{8, 3}));
  EXPECT_EQ(Values(dst.GetDims()), (std::vector<int>{8, 3}));
  EXPECT_EQ(ThrownMessage([&] { dst.SetRoi(Roi2d<int>{3, 3, 4, 4}); }), Msg("Region size error"));
  EXPECT_EQ(ThrownMessage([&] { dst.SetRoi(Vec({0, 1}), Vec({8, 3})); }), Msg("Dimension mismatch"));

  // Plane 0 keeps the whole memory, as before; a ROI in the last plane's rows has no later view.
  a.GetLogicalPlane(0, dst);
  EXPECT_EQ(MemOf(dst), (std::vector<int>{8, 12}));
  a.SetRoi(Roi2d<int>{0, 9, 8, 3});
  EXPECT_EQ(ThrownMessage([&] { a.GetLogicalPlane(1, dst); }), Msg("plane index is out of range"));
}

TEST(ArrayNLogicalPlane, PlaneOfAOneDimensionalArrayHasTwoDimensions) {
  // Regression: the view claimed two dimensions while its vectors held one entry, so reading
  // dimension 1 ran past the vectors.
  ProbeArray line(ipp16u, Vec({7}));
  line.SetRoi(Vec({2}), Vec({3}));
  ProbeArray dst(ipp8u, Vec({1}));
  line.GetLogicalPlane(0, dst);
  EXPECT_EQ(dst.GetDimsNum(), 2);
  EXPECT_EQ(Values(dst.GetDims()), (std::vector<int>{7, 1}));
  EXPECT_EQ(Values(dst.GetRoiStarts()), (std::vector<int>{2, 0}));
  EXPECT_EQ(Values(dst.GetRoiSizes()), (std::vector<int>{3, 1}));
  EXPECT_EQ(Values(dst.GetSteps()), (std::vector<int>{1, 7}));
  EXPECT_EQ(dst.GetNumRoiEl(), 3);
  EXPECT_EQ(dst.DataOffset(), 4);
}

TEST(ArrayNRoi, RoiOfAnArrayWithoutElementsLeavesNullPointers) {
  // Regression (found by fuzzing): an array with a zero extent has no block, and a ROI start
  // beside the zero extent offset its null pointer, which is undefined. Its pointers stay null,
  // through both ROI forms and plane views, and its walk visits nothing.
  ProbeArray a(ipp16s, Vec({3, 0}));
  a.SetRoi(Vec({2, 0}), Vec({1, 0}));
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.GetNumRoiEl(), 0);
  EXPECT_TRUE(a.GetStrider().isEnd());

  ProbeArray b(ipp32f, Vec({3, 0, 2}));
  b.SetRoi(Vec({2}), Vec({1}));
  ProbeArray plane(ipp8u, Vec({1}));
  b.GetLogicalPlane(1, plane);
  EXPECT_EQ(plane.Origin(), nullptr);
  EXPECT_EQ(plane.Data(), nullptr);

  ProbeArray c(ipp8u, Size2d<int>{4, 0}, C3);
  c.SetRoi(Roi2d<int>{3, 0, 1, 0});
  EXPECT_EQ(c.Data(), nullptr);
}
