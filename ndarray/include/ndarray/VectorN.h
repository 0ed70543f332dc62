#ifndef NDARRAY_VECTORN_H
#define NDARRAY_VECTORN_H

#include <ipprt/ippTypes.h>
#include <ndarray/CRefCounter.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/ndarray_export.h>

/// A one-dimensional buffer of elements whose type is chosen at run time by an IppDataType code.
///
/// The buffer owns a block from the runtime's aligned 1-D allocator, or wraps memory lent by the
/// caller (InitData), which it never frees. Copies share the block through the CRefCounter base:
/// the last holder of an owned block frees it. VectorN is abstract (GetChannelType is supplied by
/// ArrayN); it keeps three element pointers that ArrayN moves for its ROI and planes, which are
/// equal in a plain buffer.
///
/// Cost: copy construction and assignment copy seven fields and touch one atomic counter; only
/// Init allocates and only CloneFrom copies elements (one runtime call over the whole byte range).
class NDARRAY_API VectorN : public CRefCounter {
public:
  /// n fresh, uninitialised elements of the type (none for 0).
  VectorN(int n = 0, IppDataType type = ipp32f);
  /// Shares the source's block and counter; no element is copied.
  VectorN(const VectorN& other);
  ~VectorN() override;

  /// Lets go of this buffer's block (freed when it was the sole owner), then shares the source's.
  virtual VectorN& operator=(const VectorN& other);
  /// The channel layout of the elements (supplied by the derived array).
  virtual eChannelsType GetChannelType() const = 0;
  /// Number of elements.
  virtual int GetLength() const;

  /// Gives the buffer n fresh, uninitialised elements of the type and a counter of its own; the
  /// old block is let go (freed only by its last owner). A negative n, or n elements whose bytes
  /// do not fit a 32-bit signed integer, are refused before anything changes.
  void Init(int n, IppDataType type);

  /// Number of elements.
  int GetNumEl() const { return numEl; }
  /// Start of the element block (allocated or lent); GetNumEl() elements lie from here on.
  const void* GetBlockPtr() const { return allocPtr; }
  /// Bytes per element.
  int GetPixelSize() const { return pixelSize; }
  /// The element type code.
  IppDataType GetDataType() const { return dataType; }
  /// Whether the buffer may share elements with the other one; buffers cannot tell, so always true.
  bool isRoiOverlap(const VectorN& other) const;

protected:
  /// A new block of n elements of the type; null for 0, without calling the runtime.
  virtual void* MemAlloc(int n, IppDataType type);
  /// Releases a block obtained from MemAlloc.
  virtual void MemFree(void* block);

  /// Wraps n elements of caller memory of the buffer's current type; they are never freed.
  void InitData(const void* data, int n, IppDataType type);
  /// Makes this buffer a deep copy of the source: own block, equal bytes.
  void CloneFrom(const VectorN& other);
  /// Copies the seven buffer fields from the source; neither counter is touched.
  void CopyData(const VectorN& other);

  /// Refuses, with "Illegal input value", a negative element count or one whose bytes (at the
  /// allocation size of the type) do not fit a 32-bit signed integer; returns the count.
  static int VerifyCount(long long n, IppDataType type);

private:
  /// Lets go of the block (freed by its last owner) and zeroes the pointers, count and size.
  virtual void Clear();
  // Frees the block when this buffer is its last owner; afterwards it holds no counter unless it
  // was the sole holder, which keeps its counter for reuse.
  void ReleaseBlock(bool keepSoleCounter);

protected:
  /// Bytes per element.
  int pixelSize;
  /// The element type code.
  IppDataType dataType;
  /// The first element in use (moved by an array's ROI).
  void* dataPtr;
  /// The element subscripts count from (moved by an array's planes).
  void* originPtr;
  /// Start of the block, allocated or lent.
  void* allocPtr;
  /// Number of elements of the block.
  int numEl;
  /// Whether the block is lent by the caller (never freed here).
  bool isExternal;
};

#endif
