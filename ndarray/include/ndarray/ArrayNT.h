#ifndef NDARRAY_ARRAYNT_H
#define NDARRAY_ARRAYNT_H

#include <ndarray/ArrayN.h>
#include <ndarray/VectorNT.h>

/// An ArrayN of elements of type T: typed pointers, wrapping of caller memory, and the 2-D ROI and
/// deep copy made public.
///
///     ArrayNT<float> image(Size2d<int>{w, h});
///     float* first = image.GetDataPtr();    // first ROI element
///     // element (row r, column j) of the 2-D view: first + r * GetRowStep() / sizeof(float) + j
///
/// Cost: the pointer accessors are field reads; everything else is ArrayN's.
template <typename T>
class ArrayNT : public ArrayN {
public:
  /// An array of T of the extents (one per dimension) and layout.
  explicit ArrayNT(const CVector2<int>& extents, eChannelsType layout = C1)
      : ArrayN(IppDataTypeOf<T>::value, extents, layout) {}
  /// A 2-D array of T of size.width x size.height pixels of the layout.
  explicit ArrayNT(const Size2d<int>& size, eChannelsType layout = C1)
      : ArrayN(IppDataTypeOf<T>::value, size, layout) {}

  /// The first ROI element.
  T* GetDataPtr() const { return static_cast<T*>(dataPtr); }
  /// The element from which ROI starts and linear indices count.
  T* GetOriginPtr() const { return static_cast<T*>(originPtr); }

  /// Views caller memory of the extents; the array and its copies never free it.
  void Wrap(T* data, const CVector2<int>& extents) {
    InitData(data, extents, IppDataTypeOf<T>::value);
  }
  /// Views caller memory of size.width x size.height elements; never freed by the array.
  void Wrap(T* data, const Size2d<int>& size, eChannelsType layout = C1) {
    InitData(data, size, IppDataTypeOf<T>::value, layout);
  }

  using ArrayN::operator=;
  using ArrayN::CloneFrom;
  using ArrayN::SetRoi;
};

#endif
