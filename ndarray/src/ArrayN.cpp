#include <ndarray/ArrayN.h>

#include <ndarray/Exception.h>
#include <ndarray/Memalloc.h>

#include "ArrayNDetail.h"

using arrayn_detail::GetLayoutCounts;
using arrayn_detail::LayoutCounts;
using arrayn_detail::MultiplyExtents;

ArrayN::ArrayN(IppDataType type, const CVector2<int>& extents, eChannelsType layout)
    : VectorN(0, ipp32f) {
  Init(type, extents, layout);
}

ArrayN::ArrayN(IppDataType type, const Size2d<int>& size, eChannelsType layout)
    : VectorN(0, ipp32f) {
  Init(type, size, layout);
}

ArrayN::ArrayN(const ArrayN& other)
    : VectorN(other) {
  CopyData(other);
}

ArrayN::~ArrayN() = default;

eChannelsType ArrayN::GetChannelType() const { return channelType; }

ArrayN& ArrayN::operator=(const ArrayN& other) {
  if (&other == this) return *this;
  // Through the virtual VectorN assignment: lets go of this array's memory, shares the source's.
  static_cast<VectorN&>(*this) = static_cast<const VectorN&>(other);
  CopyData(other);
  return *this;
}

int ArrayN::GetPixelChannelsNum(eChannelsType layout) { return GetLayoutCounts(layout).channels; }

int ArrayN::GetLayoutPlanesNum(eChannelsType layout) { return GetLayoutCounts(layout).planes; }

int ArrayN::GetLayoutChannelsNum(eChannelsType layout) {
  const LayoutCounts c = GetLayoutCounts(layout);
  return c.channels * c.planes;
}

void ArrayN::Init(IppDataType type, const Size2d<int>& size, eChannelsType layout) {
  const LayoutCounts c = GetLayoutCounts(layout);
  // Checked before anything changes: sizes, element count and every derived byte distance.
  Exception::Verify(size.width >= 0 && size.height >= 0, "Illegal input value", __FILE__, __LINE__,
                    0);
  VerifyCount(arrayn_detail::SizeBound(size, c), type);
  const int count = size.width * size.height * c.channels * c.planes;

  VectorN::Init(count, type);
  roi = Roi2d<int>{0, 0, size.width, size.height};
  memSize = Size2d<int>{size.width, size.height * c.planes};
  channelType = layout;
  Set2dData();
}

void ArrayN::Init(IppDataType type, const CVector2<int>& extents, eChannelsType layout) {
  const LayoutCounts c = GetLayoutCounts(layout);
  const arrayn_detail::ExtentProducts p = MultiplyExtents(extents, c);
  VerifyCount(p.bound, type);

  dimsNum = extents.GetSize();
  channelType = layout;
  VectorN::Init(static_cast<int>(p.elements), type);
  SetFullExtents(extents);
}

void ArrayN::InitData(const void* data, const Size2d<int>& size, IppDataType type,
                      eChannelsType layout) {
  const LayoutCounts c = GetLayoutCounts(layout);
  Exception::Verify(type == dataType, "Data type mismatch", __FILE__, __LINE__, 0);
  Exception::Verify(size.width >= 0 && size.height >= 0, "Illegal input value", __FILE__, __LINE__,
                    0);
  VerifyCount(arrayn_detail::SizeBound(size, c), type);

  VectorN::InitData(data, size.width * size.height, type);
  roi = Roi2d<int>{0, 0, size.width, size.height};
  memSize = Size2d<int>{size.width, size.height};
  channelType = layout;
  Set2dData();
  // Steps count pixels here, while rowStep keeps the channels from Set2dData.
  ComputeFullSteps();
}

void ArrayN::InitData(const void* data, const CVector2<int>& extents, IppDataType type) {
  Exception::Verify(type == dataType, "Data type mismatch", __FILE__, __LINE__, 0);
  const arrayn_detail::ExtentProducts p = MultiplyExtents(extents, LayoutCounts{1, 1});
  VerifyCount(p.bound, type);

  VectorN::InitData(data, static_cast<int>(p.elements), type);
  SetFullExtents(extents);
}

void ArrayN::SetFullExtents(const CVector2<int>& extents) {
  const int n = extents.GetSize();
  dimsNum = n;
  // Copies first: the extents may be one of this array's own vectors.
  dims.CopyFrom(extents);
  roiSizes.CopyFrom(extents);
  roiStarts.Resize(n);
  for (int k = 0; k < n; ++k) roiStarts[k] = 0;
  steps.Resize(n);
  ComputeFullSteps();
  NDim2d();
}

void ArrayN::ComputeFullSteps() {
  if (dimsNum == 0) return;
  steps[0] = 1;
  for (int k = 1; k < dimsNum; ++k) steps[k] = dims[k - 1] * steps[k - 1];
}

void ArrayN::Set2dData() {
  const LayoutCounts c = GetLayoutCounts(channelType);
  dimsNum = 2;
  planesNum = c.planes;
  dims.Resize(2);
  dims[0] = memSize.width;
  dims[1] = memSize.height;
  roiStarts.Resize(2);
  roiStarts[0] = roi.x;
  roiStarts[1] = roi.y;
  roiSizes.Resize(2);
  roiSizes[0] = roi.width;
  roiSizes[1] = roi.height;
  steps.Resize(2);
  steps[0] = 1;
  steps[1] = c.channels * memSize.width;
  rowStep = steps[1] * pixelSize;
  // The ROI's area, not the memory's: one plane only while the ROI covers it.
  planeStep = roi.width * roi.height * c.channels * pixelSize;
}

void ArrayN::NDim2d() {
  const int n = dimsNum;
  const int pl = GetLayoutCounts(channelType).planes;
  if (n == 0) {
    // A single element: a 1 x 1 view of each plane, with no rows or planes to step over.
    memSize = Size2d<int>{1, pl};
    roi = Roi2d<int>{0, 0, 1, 1};
    planesNum = pl;
    rowStep = 0;
    planeStep = 0;
    return;
  }
  int rows = 1;
  int roiRows = 1;
  int higher = 1;
  for (int k = 1; k < n; ++k) {
    rows *= dims[k];
    roiRows *= roiSizes[k];
    if (k >= 2) higher *= dims[k];
  }
  // The planes of a planar layout stack below each other, unless dims[1] already counts them: a
  // planar array built from a 2-D size (or given a 2-D ROI) has the whole stacked height there.
  // Stacking them again would describe memory past the end of the block, so the height counts the
  // planes only while they fit in the elements from the origin on.
  memSize = Size2d<int>{dims[0], PlanesFit(rows, pl) ? pl * rows : rows};
  roi = Roi2d<int>{roiStarts[0], n >= 2 ? roiStarts[1] : 0, roiSizes[0], roiRows};
  planesNum = higher != 1 ? higher : pl;
  if (n == 1) {
    rowStep = 0;
    planeStep = pixelSize * dims[0];
  } else if (n == 2) {
    rowStep = steps[1] * pixelSize;
    planeStep = steps[1] * dims[1] * pixelSize;
  } else {
    rowStep = steps[1] * pixelSize;
    planeStep = steps[2] * pixelSize;
  }
}

bool ArrayN::PlanesFit(int rows, int pl) const {
  if (pl == 1 || allocPtr == nullptr) return true;
  const long long ch = GetLayoutCounts(channelType).channels;
  const long long before =
      (static_cast<const char*>(originPtr) - static_cast<const char*>(allocPtr)) / pixelSize;
  return static_cast<long long>(dims[0]) * rows * ch * pl <= numEl - before;
}

void ArrayN::CopyGeometry(const ArrayN& other) {
  dimsNum = other.dimsNum;
  planesNum = other.planesNum;
  rowStep = other.rowStep;
  planeStep = other.planeStep;
  roi = other.roi;
  memSize = other.memSize;
  channelType = other.channelType;
  dims.CopyFrom(other.dims);
  steps.CopyFrom(other.steps);
  roiStarts.CopyFrom(other.roiStarts);
  roiSizes.CopyFrom(other.roiSizes);
}

void ArrayN::CopyData(const ArrayN& other) {
  VectorN::CopyData(other);
  CopyGeometry(other);
}

void ArrayN::CloneFrom(const ArrayN& other) {
  if (&other == this) return;
  // The whole block is copied from its start, and the clone's origin and data pointers keep the
  // source's offsets into it, so that ROIs and plane views clone without reading past the end.
  const char* const sourceBlock = static_cast<const char*>(other.allocPtr);
  const std::ptrdiff_t originOffset =
      sourceBlock != nullptr ? static_cast<const char*>(other.originPtr) - sourceBlock : 0;
  const std::ptrdiff_t dataOffset =
      sourceBlock != nullptr ? static_cast<const char*>(other.dataPtr) - sourceBlock : 0;
  VectorN::Init(other.GetLength(), other.dataType);
  const int bytes = numEl * pixelSize;
  if (bytes != 0) {
    ippsCopy(reinterpret_cast<const Ipp8u*>(sourceBlock), static_cast<Ipp8u*>(allocPtr), bytes);
    originPtr = static_cast<char*>(allocPtr) + originOffset;
    dataPtr = static_cast<char*>(allocPtr) + dataOffset;
  }
  CopyGeometry(other);
}
