#include <ndarray/ArrayN.h>

#include <algorithm>
#include <cstddef>

#include <ndarray/Exception.h>

#include "ArrayNDetail.h"

using arrayn_detail::Advance;
using arrayn_detail::GetLayoutCounts;

void ArrayN::SetRoi(const CVector2<int>& starts, const CVector2<int>& sizes) {
  const int n = dimsNum;
  const int m = starts.GetSize();
  Exception::Verify(m <= n, "Dimension mismatch", __FILE__, __LINE__, 0);
  Exception::Verify(sizes.GetSize() <= n, "Dimension mismatch", __FILE__, __LINE__, 0);
  Exception::Verify(sizes.GetSize() == m, "Dimension mismatch", __FILE__, __LINE__, 0);
  // Every dimension is checked before the first one changes, so a refused ROI leaves the array
  // as it was.
  for (int k = 0; k < m; ++k) {
    const long long start = static_cast<long long>(roiStarts[k]) + starts[k];
    Exception::Verify(start >= 0, "Dimension mismatch", __FILE__, __LINE__, 0);
    Exception::Verify(sizes[k] >= 0 && start + sizes[k] <= dims[k], "Dimension mismatch", __FILE__,
                      __LINE__, 0);
  }
  for (int k = 0; k < m; ++k) {
    roiStarts[k] += starts[k];
    roiSizes[k] = sizes[k];
  }
  PlaceDataPtr();
  NDim2d();
}

void ArrayN::PlaceDataPtr() {
  const int ch = GetLayoutCounts(channelType).channels;
  // After a rebuild from the 2-D view an interleaved array's steps[1] already counts elements
  // (ch * dims[0]); the channel factor then belongs to dimension 0 alone.
  const bool stepsCountElements = ch > 1 && dimsNum >= 2 && steps[1] != dims[0];
  long long offset = 0;
  for (int k = 0; k < dimsNum; ++k) {
    const long long factor = (k == 0 || !stepsCountElements) ? ch : 1;
    offset += factor * steps[k] * roiStarts[k];
  }
  dataPtr = Advance(originPtr, offset * pixelSize);
}

void ArrayN::Init(IppDataType type, const CVector2<int>& roiExtents, const CVector2<int>& leading,
                  const CVector2<int>& trailing) {
  const int n = roiExtents.GetSize();
  const int l = leading.GetSize();
  Exception::Verify(l == trailing.GetSize(), "Sizes mismatch", __FILE__, __LINE__, 0);
  Exception::Verify(l <= n, "Sizes mismatch", __FILE__, __LINE__, 0);
  // A negative margin would put the ROI outside the memory: refused before anything changes.
  for (int k = 0; k < l; ++k)
    Exception::Verify(leading[k] >= 0 && trailing[k] >= 0, "Dimension mismatch", __FILE__,
                      __LINE__, 0);
  CVector2<int> full(n);
  CVector2<int> starts(n);
  CVector2<int> sizes(n);
  for (int k = 0; k < n; ++k) {
    const long long margins = k < l ? static_cast<long long>(leading[k]) + trailing[k] : 0;
    const long long extent = roiExtents[k] + margins;
    // An extent beyond 32 bits is refused like any other oversized request.
    Exception::Verify(extent <= INT_MAX, "Illegal input value", __FILE__, __LINE__, 0);
    full[k] = static_cast<int>(roiExtents[k] < 0 ? roiExtents[k] : extent);
    starts[k] = k < l ? leading[k] : 0;
    sizes[k] = roiExtents[k];
  }
  Init(type, full, C1);
  SetRoi(starts, sizes);
}

void ArrayN::SetRoi(const Roi2d<int>& r) {
  Exception::Verify(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
                        static_cast<long long>(r.x) + r.width <= memSize.width &&
                        static_cast<long long>(r.y) + r.height <= memSize.height,
                    "Region size error", __FILE__, __LINE__, 0);
  const int ch = GetLayoutCounts(channelType).channels;
  roi = r;
  // The row step of the view being built (ch pixels' elements per memory column); it equals the
  // current rowStep except for an interleaved array built from extents, whose rowStep counts
  // pixels and would put the pointer inside a pixel.
  const long long viewRowStep = static_cast<long long>(ch) * memSize.width * pixelSize;
  const long long offset =
      static_cast<long long>(r.y) * viewRowStep + static_cast<long long>(ch) * r.x * pixelSize;
  dataPtr = Advance(originPtr, offset);
  Set2dData();
}

int ArrayN::GetNumRoiEl() const {
  if (dimsNum == 0) return 0;
  int count = 1;
  for (int k = 0; k < dimsNum; ++k) count *= roiSizes[k];
  return count;
}

bool ArrayN::isInRoi(const CVector2<int>& point) const {
  for (int k = 0; k < dimsNum; ++k)
    if (point[k] < roiStarts[k] || point[k] >= roiStarts[k] + roiSizes[k]) return false;
  return true;
}

bool ArrayN::isInRoi(int x, int y) const {
  const long long px = static_cast<long long>(roi.x) + x;
  const long long py = static_cast<long long>(roi.y) + y;
  return px >= 0 && px < memSize.width && py >= 0 && py < memSize.height;
}

bool ArrayN::isLegalRoi(const Roi2d<int>& r) const {
  const long long x = static_cast<long long>(roi.x) + r.x;
  const long long y = static_cast<long long>(roi.y) + r.y;
  return x >= 0 && y >= 0 && x + r.width <= memSize.width && y + r.height <= memSize.height;
}

bool ArrayN::isLegalMemRoi(const Roi2d<int>& r) const {
  return r.x >= 0 && r.y >= 0 && r.width <= memSize.width && r.height <= memSize.height;
}

bool ArrayN::isFilterable(const CVector2<int>& extents, const CVector2<int>& anchor) const {
  Exception::Verify(extents.GetSize() == anchor.GetSize(), "Sizes mismatch", __FILE__, __LINE__, 0);
  for (int k = 0; k < extents.GetSize(); ++k) {
    const long long start = k < dimsNum ? roiStarts[k] : 0;
    const long long size = k < dimsNum ? roiSizes[k] : 1;
    const long long extent = k < dimsNum ? dims[k] : 1;
    if (start < anchor[k]) return false;
    if (extent - size - start < static_cast<long long>(extents[k]) - anchor[k] - 1) return false;
  }
  return true;
}

bool ArrayN::isFilterable(const Size2d<int>& extent, const Point2d<int>& anchor) const {
  const long long roomRight = static_cast<long long>(memSize.width) - roi.width - roi.x;
  const long long roomBelow = static_cast<long long>(memSize.height) - roi.height - roi.y;
  return roi.x >= anchor.x && roi.y >= anchor.y &&
         roomRight >= static_cast<long long>(extent.width) - anchor.x - 1 &&
         roomBelow >= static_cast<long long>(extent.height) - anchor.y - 1;
}

namespace {
bool EqualEntries(const CVector2<int>& a, const CVector2<int>& b, int n) {
  for (int k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}
}  // namespace

bool ArrayN::isEqualRegionSize(const ArrayN& other) const {
  return dimsNum == other.dimsNum && EqualEntries(roiSizes, other.roiSizes, dimsNum);
}

bool ArrayN::isEqualRegion(const ArrayN& other) const {
  return dimsNum == other.dimsNum && EqualEntries(roiStarts, other.roiStarts, dimsNum) &&
         EqualEntries(roiSizes, other.roiSizes, dimsNum);
}

bool ArrayN::isEqualDim(const ArrayN& other) const {
  return dimsNum == other.dimsNum && EqualEntries(dims, other.dims, dimsNum);
}

bool ArrayN::isContinuousRowsMemory() const { return roi.width * pixelSize == rowStep; }

void ArrayN::GetLogicalPlane(int i, ArrayN& dst) const {
  Exception::Verify(i >= 0 && i < planesNum, "plane index is out of range", __FILE__, __LINE__, 0);
  Exception::Verify(&dst != this, "Src and Dst are the same object", __FILE__, __LINE__, 0);
  const int ch = GetLayoutCounts(channelType).channels;
  // The view must lie in the block: its ROI, reached through its 2-D view and through its walk,
  // ends inside. Plane i of an array whose 2-D memory stacks its planes (a planar array built
  // from a 2-D size) with a ROI rows below the first plane would end past the block.
  const long long x = GetStartingPoint(0), y = GetStartingPoint(1);
  const long long w = GetRoiSize(0), h = GetRoiSize(1);
  if (allocPtr != nullptr && w > 0 && h > 0) {
    const long long s = pixelSize;
    const long long block = static_cast<long long>(numEl) * s;
    const long long origin =
        (static_cast<const char*>(originPtr) - static_cast<const char*>(allocPtr)) +
        static_cast<long long>(i) * planeStep;
    const long long first = origin + y * rowStep + ch * s * x;
    const long long end2d = first + (h - 1) * rowStep + ch * s * w;
    // The walk's units: channels count in dimension 0, and in dimension 1 unless steps[1] already
    // counts elements (as PlaceDataPtr reads them); a 1-D array's view steps rows of dims[0].
    const bool stepsCountElements = ch > 1 && dimsNum >= 2 && steps[1] != dims[0];
    const long long rowUnits = dimsNum >= 2 ? steps[1] : GetDim(0);
    const long long endNd =
        origin + (ch * (x + w) + (stepsCountElements ? 1 : ch) * (y + h - 1) * rowUnits) * s;
    Exception::Verify(first >= 0 && end2d <= block && endNd <= block, "plane index is out of range",
                      __FILE__, __LINE__, 0);
  }
  // The view's memory is the source's first two extents from the plane's origin on, cut to the
  // whole rows that lie in the block: where dims[1] counts stacked planes, the rows of the planes
  // after this one would otherwise reach past its end. A ROI in rows that were cut is refused.
  int viewRows = GetDim(1);
  if (allocPtr != nullptr) {
    const long long s = pixelSize;
    const long long rowBytes = std::max<long long>(rowStep, ch * s * GetDim(0));
    const long long block = static_cast<long long>(numEl) * s;
    const long long origin =
        (static_cast<const char*>(originPtr) - static_cast<const char*>(allocPtr)) +
        static_cast<long long>(i) * planeStep;
    if (rowBytes > 0) {
      const long long fit = origin < block ? (block - origin) / rowBytes : 0;
      if (fit < viewRows) viewRows = static_cast<int>(fit);
    }
    Exception::Verify(static_cast<long long>(GetStartingPoint(1)) + GetRoiSize(1) <= viewRows,
                      "plane index is out of range", __FILE__, __LINE__, 0);
  }
  dst = *this;
  if (dimsNum >= 2 && viewRows != GetDim(1)) {
    CVector2<int> d(dimsNum);
    for (int k = 0; k < dimsNum; ++k) d[k] = dims[k];
    d[1] = viewRows;
    dst.dims = d;
  }
  // A plane view is two-dimensional: an array of fewer dimensions gets the missing entries of
  // extent 1 (start 0), so that the view's vectors hold the two entries it reads.
  if (dimsNum < 2) {
    CVector2<int> d(2), st(2), rs(2), rz(2);
    d[0] = GetDim(0);
    d[1] = 1;
    st[0] = 1;
    st[1] = GetDim(0);
    rs[0] = GetStartingPoint(0);
    rs[1] = 0;
    rz[0] = GetRoiSize(0);
    rz[1] = 1;
    dst.dims = d;
    dst.steps = st;
    dst.roiStarts = rs;
    dst.roiSizes = rz;
  }
  dst.roi = Roi2d<int>{GetStartingPoint(0), GetStartingPoint(1), GetRoiSize(0), GetRoiSize(1)};
  dst.memSize = Size2d<int>{GetDim(0), viewRows};
  dst.originPtr = Advance(originPtr, static_cast<long long>(i) * planeStep);
  dst.dataPtr = Advance(dst.originPtr, static_cast<long long>(dst.roi.y) * rowStep +
                                           static_cast<long long>(ch) * pixelSize * dst.roi.x);
  dst.planesNum = 1;
  dst.dimsNum = 2;
}
