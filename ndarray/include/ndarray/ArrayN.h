#ifndef NDARRAY_ARRAYN_H
#define NDARRAY_ARRAYN_H

#include <ipprt/ippTypes.h>
#include <ndarray/CVector2.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/Geometry2d.h>
#include <ndarray/Strider.h>
#include <ndarray/VectorN.h>
#include <ndarray/ndarray_export.h>

/// An N-dimensional array of one element type with a channel layout and a region of interest.
///
/// Dimension 0 varies fastest: pixel (i0, i1, ...) sits at i0 * steps[0] + i1 * steps[1] + ...
/// positions from the origin. Besides the N-dimensional description (dims, steps, roiStarts,
/// roiSizes) the array keeps a 2-D view of the same memory for two-dimensional image functions:
/// ROI rectangle, memory size, row and plane steps in bytes, number of planes. Every operation that
/// changes one description rebuilds the other (NDim2d, Set2dData).
///
/// Copies share the element memory (VectorN) and own their geometry vectors; CloneFrom is the deep
/// copy. Memory lent through InitData is never freed by the array or any copy.
///
///     ArrayN image(ipp8u, Size2d<int>{640, 480}, C3);
///     image.SetRoi(starts, sizes);             // moves the data pointer, rebuilds the 2-D view
///     ArrayN view = image;                     // same elements, own ROI
///
/// Cost: accessors are plain field reads; copying allocates the four small vectors and no element;
/// ROI and shape operations touch only the description.
class NDARRAY_API ArrayN : public VectorN {
public:
  /// An array of the extents (one entry per dimension) and layout.
  ArrayN(IppDataType type, const CVector2<int>& extents, eChannelsType layout = C1);
  /// A 2-D array of size.width x size.height pixels of the layout.
  ArrayN(IppDataType type, const Size2d<int>& size, eChannelsType layout = C1);
  /// Shares the source's elements and copies its geometry into vectors of its own.
  ArrayN(const ArrayN& other);
  ~ArrayN() override;

  using VectorN::operator=;
  /// The channel layout given at construction or by SetChannelType.
  eChannelsType GetChannelType() const override;
  /// Shares the source's elements and copies its geometry; self-assignment does nothing.
  virtual ArrayN& operator=(const ArrayN& other);
  /// Number of pixels in the ROI (channels not counted); 0 for an array without dimensions.
  virtual int GetNumRoiEl() const;

  // Construction and initialisation.
  /// Re-initialises as a 2-D array; the layout is checked before anything changes.
  void Init(IppDataType type, const Size2d<int>& size, eChannelsType layout = C1);
  /// Re-initialises as an array of the extents; every argument is checked before anything changes.
  void Init(IppDataType type, const CVector2<int>& extents, eChannelsType layout = C1);
  /// Re-initialises as a single-channel array of roiExtents surrounded by the margins; the ROI
  /// covers the roiExtents part.
  void Init(IppDataType type, const CVector2<int>& roiExtents, const CVector2<int>& leading,
            const CVector2<int>& trailing);

  // Channel layouts: channels per pixel, planes, and both together. "Illegal input value" for a
  // code outside 0 to 13.
  /// Channels per pixel of the layout (1 for the planar layouts).
  static int GetPixelChannelsNum(eChannelsType layout);
  /// Planes of the layout (1 for the interleaved layouts).
  static int GetLayoutPlanesNum(eChannelsType layout);
  /// Channels of the layout in all: channels per pixel times planes.
  static int GetLayoutChannelsNum(eChannelsType layout);

  // Accessors. The indexed forms answer as if further dimensions of extent 1 with ROI start 0
  // followed the last one; the index must not be negative.
  /// Number of dimensions.
  int GetDimsNum() const { return dimsNum; }
  /// The extents, one per dimension (the vector itself, not a copy).
  const CVector2<int>& GetDims() const { return dims; }
  /// Extent of dimension i; 1 beyond the last dimension.
  int GetDim(int i) const { return i < dimsNum ? dims[i] : 1; }
  /// The steps in elements, one per dimension: step 0 is 1 for a single-channel array.
  const CVector2<int>& GetSteps() const { return steps; }
  /// Step of dimension i in elements; 1 beyond the last dimension.
  int GetStep(int i) const { return i < dimsNum ? steps[i] : 1; }
  /// The ROI's first subscripts (0-based), one per dimension.
  const CVector2<int>& GetRoiStarts() const { return roiStarts; }
  /// The same vector as GetRoiStarts.
  const CVector2<int>& GetStartingPoints() const { return roiStarts; }
  /// The ROI's first subscript in dimension i; 0 beyond the last dimension.
  int GetStartingPoint(int i) const { return i < dimsNum ? roiStarts[i] : 0; }
  /// The ROI's extents, one per dimension.
  const CVector2<int>& GetRoiSizes() const { return roiSizes; }
  /// The ROI's extent in dimension i; 1 beyond the last dimension.
  int GetRoiSize(int i) const { return i < dimsNum ? roiSizes[i] : 1; }
  /// The 2-D view's ROI size.
  Size2d<int> GetRoiSize() const { return Size2d<int>{roi.width, roi.height}; }
  /// The 2-D view's ROI width (along dimension 0).
  int GetWidth() const { return roi.width; }
  /// The 2-D view's ROI height (along dimension 1).
  int GetHeight() const { return roi.height; }
  /// The 2-D view's ROI rectangle, in memory coordinates.
  Roi2d<int> GetRoi() const { return roi; }
  /// The extents of dimensions 0 and 1.
  Size2d<int> GetMemSize() const { return Size2d<int>{GetDim(0), GetDim(1)}; }
  /// Bytes from one row of the 2-D view to the next.
  int GetRowStep() const { return rowStep; }
  /// Bytes from one plane of the 2-D view to the next.
  int GetPlaneStep() const { return planeStep; }
  /// Number of planes of the 2-D view.
  int GetPlanesNum() const { return planesNum; }
  /// Stores the code only; no count, step or size is recomputed.
  void SetChannelType(eChannelsType layout) { channelType = layout; }

  // Regions of interest.
  /// Moves the ROI relative to itself. In each dimension k below m = starts.GetSize(), the new
  /// start is the current start plus starts[k] (so the starts count from the current ROI's first
  /// element, and may be negative) and the new size is sizes[k]; dimensions m and up keep their
  /// start and size (on a fresh array, their whole extent). Each new start must be >= 0 and start
  /// + size at most the dimension's extent: the bound is the array, not the current ROI, and a
  /// size of 0 is allowed. Then moves the data pointer to the first ROI element and rebuilds the
  /// 2-D view. "Dimension mismatch", the array unchanged, when sizes.GetSize() != m, when m
  /// exceeds GetDimsNum(), or when a new ROI leaves the array.
  ///
  ///     image.SetRoi(starts, sizes);   // on a fresh array: starts are subscripts
  ///     image.SetRoi(shift, sizes2);   // again: shift counts from the first call's starts
  void SetRoi(const CVector2<int>& starts, const CVector2<int>& sizes);

  // Predicates; they never change the array.
  /// Whether the subscripts (at least GetDimsNum() entries) lie in the ROI.
  bool isInRoi(const CVector2<int>& point) const;
  /// Whether the point, relative to the ROI's first pixel, lies in the 2-D memory.
  bool isInRoi(int x, int y) const;
  /// Whether the rectangle, relative to the ROI's first pixel, lies in the 2-D memory.
  bool isLegalRoi(const Roi2d<int>& r) const;
  /// Whether the rectangle, in memory coordinates, starts inside and is no larger than the memory.
  bool isLegalMemRoi(const Roi2d<int>& r) const;
  /// Whether a footprint of the extents anchored at `anchor` stays in memory on every ROI pixel.
  bool isFilterable(const CVector2<int>& extents, const CVector2<int>& anchor) const;
  /// The 2-D form of isFilterable: a footprint of `extent` anchored at `anchor`.
  bool isFilterable(const Size2d<int>& extent, const Point2d<int>& anchor) const;
  /// Whether both ROIs have the same extents in every dimension.
  bool isEqualRegionSize(const ArrayN& other) const;
  /// Whether both ROIs have the same starts and extents in every dimension.
  bool isEqualRegion(const ArrayN& other) const;
  /// Whether both arrays have the same extents in every dimension.
  bool isEqualDim(const ArrayN& other) const;
  /// Whether the ROI's rows follow each other without gaps (ROI width in bytes == row step).
  bool isContinuousRowsMemory() const;

  /// Makes dst a 2-D view of plane i of this array, sharing its elements.
  void GetLogicalPlane(int i, ArrayN& dst) const;

  /// An iterator over the ROI's subscripts and linear indices.
  NDARRAY_INLINE_API inline Strider GetStrider() const;

  // Shape transformations: they rewrite the description only, never moving an element.
  /// Appends dimensions of extent 1 up to n dimensions.
  void ExtendDimension(int n);
  /// Removes dimensions of extent 1 (a 2-D array is left alone).
  void Squeeze();
  /// New extents and layout for the same elements; the ROI becomes the whole array.
  void Reshape(const CVector2<int>& extents, eChannelsType layout);
  /// Reshape keeping the current layout.
  void Reshape(const CVector2<int>& extents);
  /// Reads the extent of dimension 1 (1 to 4) as a number of planes of a single-row image.
  void SetRows2Channels();
  /// Stacks the planes of a planar layout into one tall single-channel image.
  void SetChannels2Planes();

protected:
  /// Wraps size.width x size.height elements of caller memory of the array's current type.
  void InitData(const void* data, const Size2d<int>& size, IppDataType type, eChannelsType layout);
  /// Wraps the product of the extents elements of caller memory of the array's current type.
  void InitData(const void* data, const CVector2<int>& extents, IppDataType type);
  /// Sets the 2-D ROI, in memory coordinates; the array becomes two-dimensional.
  void SetRoi(const Roi2d<int>& r);
  /// Copies every field except the counter.
  void CopyData(const ArrayN& other);
  /// Makes this array an independent deep copy of the source (own memory, equal bytes and geometry).
  void CloneFrom(const ArrayN& other);

private:
  void ComputeFullSteps();
  void Set2dData();
  void NDim2d();
  // Whether `pl` planes of `rows` rows of dims[0] pixels fit in the elements from the origin on.
  bool PlanesFit(int rows, int pl) const;
  // Copies the scalar geometry fields and the four vectors from the source.
  void CopyGeometry(const ArrayN& other);
  // Moves dataPtr to the first element of the N-dimensional ROI.
  void PlaceDataPtr();
  // Gives the array the extents, a ROI over all of them, full steps and the 2-D view of that.
  void SetFullExtents(const CVector2<int>& extents);

protected:
  // The state every constructor starts from, before its Init or copy.
  /// Number of dimensions.
  int dimsNum = 0;
  /// Planes of the 2-D view.
  int planesNum = 0;
  /// Bytes from row to row in the 2-D view.
  int rowStep = 0;
  /// Bytes from plane to plane in the 2-D view.
  int planeStep = 0;
  /// The 2-D view's ROI, in memory coordinates.
  Roi2d<int> roi{0, 0, 0, 0};
  /// The 2-D view's memory size.
  Size2d<int> memSize{0, 0};
  /// The channel layout.
  eChannelsType channelType = C1;
  /// Extents, one per dimension.
  CVector2<int> dims;
  /// Steps in elements, one per dimension.
  CVector2<int> steps;
  /// The ROI's first subscripts.
  CVector2<int> roiStarts;
  /// The ROI's extents.
  CVector2<int> roiSizes;
};

// Inline, so that the Strider is built in the caller, where its walk can stay in registers.
inline Strider ArrayN::GetStrider() const { return Strider(Strider::BuildForRoi(*this)); }

#endif
