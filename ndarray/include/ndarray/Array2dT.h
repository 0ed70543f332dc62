#ifndef NDARRAY_ARRAY2DT_H
#define NDARRAY_ARRAY2DT_H

#include <algorithm>
#include <cstddef>

#include <ndarray/ArrayNT.h>

/// An ArrayNT used as a two-dimensional table: (row, column) access in the 2-D view, a reset that
/// drops the elements and a fill of the ROI.
///
///     Array2dT<int> table;                       // 0 x 0
///     table.Init(ipp32s, Size2d<int>{cols, rows});
///     table.Fill(0);
///     table(r, c) = 1;
///
/// Cost: element access is one multiply-add on the row step, unchecked; Fill touches each ROI
/// element once.
template <typename T>
class Array2dT : public ArrayNT<T> {
public:
  Array2dT() : ArrayNT<T>(Size2d<int>{0, 0}) {}

  using ArrayNT<T>::operator=;

  /// Lets go of the elements: the table becomes an empty 0 x 0 single-channel table.
  virtual void Reset() { this->Init(IppDataTypeOf<T>::value, Size2d<int>{0, 0}, C1); }

  /// Sets every element of the 2-D ROI (all channels of each ROI pixel) to the value.
  virtual void Fill(T value) {
    const int rowElements = this->roi.width * ArrayN::GetPixelChannelsNum(this->channelType);
    char* row = static_cast<char*>(this->dataPtr);
    for (int r = 0; r < this->roi.height; ++r, row += this->rowStep) {
      T* first = reinterpret_cast<T*>(row);
      std::fill(first, first + rowElements, value);
    }
  }

  /// The element at dataPtr + row * rowStep + col * sizeof(T).
  T& operator()(int row, int col) const {
    return *reinterpret_cast<T*>(static_cast<char*>(this->dataPtr) +
                                 static_cast<std::ptrdiff_t>(row) * this->rowStep +
                                 static_cast<std::ptrdiff_t>(col) * static_cast<std::ptrdiff_t>(sizeof(T)));
  }
};

#endif
