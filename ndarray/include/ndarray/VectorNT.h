#ifndef NDARRAY_VECTORNT_H
#define NDARRAY_VECTORNT_H

#include <ipprt/ippTypes.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/VectorN.h>

/// The element type code of a C++ element type: IppDataTypeOf<T>::value. Defined for the runtime's
/// element types and complex records; any other T does not compile.
template <typename T>
struct IppDataTypeOf;

#define NDARRAY_ELEMENT_TYPE(T, code) \
  template <>                         \
  struct IppDataTypeOf<T> {           \
    static constexpr IppDataType value = code; \
  };
NDARRAY_ELEMENT_TYPE(unsigned char, ipp8u)
NDARRAY_ELEMENT_TYPE(signed char, ipp8s)
NDARRAY_ELEMENT_TYPE(unsigned short, ipp16u)
NDARRAY_ELEMENT_TYPE(short, ipp16s)
NDARRAY_ELEMENT_TYPE(unsigned int, ipp32u)
NDARRAY_ELEMENT_TYPE(int, ipp32s)
NDARRAY_ELEMENT_TYPE(float, ipp32f)
NDARRAY_ELEMENT_TYPE(Ipp64u, ipp64u)
NDARRAY_ELEMENT_TYPE(Ipp64s, ipp64s)
NDARRAY_ELEMENT_TYPE(double, ipp64f)
NDARRAY_ELEMENT_TYPE(Ipp8sc, ipp8sc)
NDARRAY_ELEMENT_TYPE(Ipp16sc, ipp16sc)
NDARRAY_ELEMENT_TYPE(Ipp32sc, ipp32sc)
NDARRAY_ELEMENT_TYPE(Ipp32fc, ipp32fc)
NDARRAY_ELEMENT_TYPE(Ipp64sc, ipp64sc)
NDARRAY_ELEMENT_TYPE(Ipp64fc, ipp64fc)
#undef NDARRAY_ELEMENT_TYPE

/// A VectorN of elements of type T, with typed element access.
///
///     VectorNT<int> v(8);
///     for (int i = 0; i < v.GetLength(); ++i) v[i] = i;
///
/// Cost: element access is one indexed load, unchecked; the rest is VectorN's.
template <typename T>
class VectorNT : public VectorN {
public:
  /// n fresh, uninitialised elements of T (none for 0).
  explicit VectorNT(int n = 0) : VectorN(n, IppDataTypeOf<T>::value) {}

  using VectorN::operator=;
  /// Always C1: a buffer has one channel.
  eChannelsType GetChannelType() const override { return C1; }

  /// The first element (null when the buffer is empty).
  T* GetData() const { return static_cast<T*>(dataPtr); }
  /// Element i; i must lie in 0 .. GetLength() - 1.
  T& operator[](int i) const { return static_cast<T*>(dataPtr)[i]; }
};

#endif
