#include <ndarray/CVector2.h>

#include <cstring>

#include <ndarray/Memalloc.h>

template <typename T>
CVector2<T>::CVector2(int n) : data(nullptr), size(0), isExternal(false) {
  // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall): its own Resize, by design
  Resize(n);
}

template <typename T>
CVector2<T>::CVector2(const CVector2& other)
    : CRefCounter(other), data(other.data), size(other.GetSize()), isExternal(other.isExternal) {}

template <typename T>
CVector2<T>& CVector2<T>::operator=(const CVector2& other) {
  if (&other == this) return *this;
  LetGo();
  CRefCounter::CopyLogical(other);
  data = other.data;
  size = other.GetSize();
  isExternal = other.isExternal;
  return *this;
}

template <typename T>
CVector2<T>::~CVector2() {
  LetGo();
}

template <typename T>
void CVector2<T>::Resize(int n) {
  Exception::Verify(n >= 0, "Illegal input value", __FILE__, __LINE__, 0);
  if (GetReferenceNum() == 1) {
    // Sole holder: frees its own elements and keeps its counter.
    if (!isExternal && data != nullptr) IppsFree(data);
  } else {
    LetGo();
  }
  data = nullptr;
  size = 0;
  CRefCounter::Init();
  isExternal = false;
  // The count is stored only once the elements exist: a failed allocation leaves an empty
  // vector (size 0, no data), never a count that promises elements it does not have.
  data = n != 0 ? ippsMalloc(static_cast<T*>(nullptr), n) : nullptr;
  size = n;
}

template <typename T>
void CVector2<T>::CopyFrom(const CVector2& other) {
  if (GetSize() != other.GetSize()) Resize(other.GetSize());
  // Vectors that already share the elements (or a vector copied onto itself) have nothing to
  // move, and memcpy must not be given one block as both source and destination.
  if (size != 0 && data != other.data)
    std::memcpy(data, other.data, sizeof(T) * static_cast<std::size_t>(size));
}

template <typename T>
void CVector2<T>::LetGo() {
  T* const old = data;
  const bool owned = !isExternal;
  data = nullptr;
  size = 0;
  if (CRefCounter::Leave() && owned && old != nullptr) IppsFree(old);
}

template <typename T>
CSafeVector<T>::CSafeVector(int n) : CVector2<T>(n) {}

// The one instantiation the library uses and exports. GCC and Clang take the export from the
// declarations in the header; MSVC wants it on the definition as well.
#if defined(_MSC_VER)
template class NDARRAY_API CVector2<int>;
template class NDARRAY_API CSafeVector<int>;
#else
template class CVector2<int>;
template class CSafeVector<int>;
#endif
