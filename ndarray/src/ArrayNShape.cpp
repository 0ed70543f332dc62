#include <ndarray/ArrayN.h>

#include <climits>

#include <ndarray/Exception.h>

#include "ArrayNDetail.h"

using arrayn_detail::GetLayoutCounts;
using arrayn_detail::LayoutCounts;

void ArrayN::ExtendDimension(int n) {
  const int d = dimsNum;
  if (n <= d) return;
  CVector2<int> extents(n);
  CVector2<int> starts(n);
  CVector2<int> sizes(n);
  for (int k = 0; k < n; ++k) {
    extents[k] = k < d ? dims[k] : 1;
    starts[k] = k < d ? roiStarts[k] : 0;
    sizes[k] = k < d ? roiSizes[k] : 1;
  }
  dimsNum = n;
  steps.Resize(n);
  // Shared with the temporaries, which let go at the end and leave each member the sole holder.
  dims = extents;
  roiStarts = starts;
  roiSizes = sizes;
  ComputeFullSteps();
}

void ArrayN::Squeeze() {
  const int n = dimsNum;
  if (n == 2 || n < 1) return;
  int ones = 0;
  // A removed dimension normally has ROI start 0, so the data pointer stays on the first ROI
  // element. An empty ROI may start at 1 there; the pointer then follows the new ROI start.
  bool movesData = false;
  for (int k = 0; k < n; ++k) {
    if (dims[k] != 1) continue;
    ++ones;
    movesData = movesData || roiStarts[k] != 0;
  }
  if (ones == 0) return;
  if (ones == n) {
    dimsNum = 2;
    dims.Resize(2);
    steps.Resize(2);
    roiStarts.Resize(2);
    roiSizes.Resize(2);
    dims[0] = dims[1] = 1;
    steps[0] = steps[1] = 1;
    roiStarts[0] = roiStarts[1] = 0;
    roiSizes[0] = roiSizes[1] = 1;
    if (movesData) PlaceDataPtr();
    return;
  }
  const int m = n - ones;
  CVector2<int> extents(m);
  CVector2<int> starts(m);
  CVector2<int> sizes(m);
  for (int k = 0, j = 0; k < n; ++k) {
    if (dims[k] == 1) continue;
    extents[j] = dims[k];
    starts[j] = roiStarts[k];
    sizes[j] = roiSizes[k];
    ++j;
  }
  dimsNum = m;
  dims.CopyFrom(extents);
  steps.Resize(m);
  roiStarts.CopyFrom(starts);
  roiSizes.CopyFrom(sizes);
  ComputeFullSteps();
  if (movesData) PlaceDataPtr();
  NDim2d();
}

void ArrayN::Reshape(const CVector2<int>& extents, eChannelsType layout) {
  const LayoutCounts c = GetLayoutCounts(layout);
  const arrayn_detail::ExtentProducts p = arrayn_detail::MultiplyExtents(extents, c);
  Exception::Verify(p.elements == numEl, "Reshape must preserve the number of elements", __FILE__,
                    __LINE__, 0);
  // A plane view's origin lies inside its block while its count is the whole block's: it does not
  // hold numEl elements from its origin, and the reshaped array would end past the block.
  Exception::Verify(originPtr == allocPtr, "Reshape must preserve the number of elements", __FILE__,
                    __LINE__, 0);
  // Zero extents beside huge ones still must not overflow the steps derived from them.
  VerifyCount(p.bound, dataType);

  channelType = layout;
  SetFullExtents(extents);
  // The ROI is now the whole array; its first element is the origin.
  dataPtr = originPtr;
}

void ArrayN::Reshape(const CVector2<int>& extents) { Reshape(extents, C1); }

void ArrayN::SetRows2Channels() {
  Exception::Verify(planesNum == 1, "number of planes must be 1", __FILE__, __LINE__, 0);
  GetLayoutCounts(channelType);
  static constexpr eChannelsType kLayouts[5] = {C1, C1, P2, P3, P4};
  const int rows = GetDim(1);
  Exception::Verify(rows >= 1 && rows <= 4, "Illegal input value", __FILE__, __LINE__, 0);
  const int width = GetDim(0);
  CVector2<int> extents(3);
  extents[0] = width;
  extents[1] = 1;
  extents[2] = 1;
  channelType = kLayouts[rows];
  dims = extents;
  roi.width = width;
  roi.height = 1;
  // Each former row of the 2-D view becomes one plane of a single-row image.
  planeStep = rowStep;
}

void ArrayN::SetChannels2Planes() {
  const int pl = GetLayoutCounts(channelType).planes;
  planesNum = pl;
  roi.height *= pl;
  channelType = C1;
}
