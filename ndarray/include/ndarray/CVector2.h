#ifndef NDARRAY_CVECTOR2_H
#define NDARRAY_CVECTOR2_H

#include <cstring>

#include <ndarray/CRefCounter.h>
#include <ndarray/Exception.h>
#include <ndarray/Memalloc.h>
#include <ndarray/ndarray_export.h>

/// A reference-counted vector of small integers: extents, steps, ROI starts and sizes, subscripts.
///
/// Copies share the elements (one atomic increment, no allocation); CopyFrom copies values;
/// Resize gives the vector fresh, uninitialised elements of its own and detaches it from its
/// former partners, which keep the old ones. Elements come from the runtime's aligned 1-D
/// allocation and are freed by their last holder. operator[] is a plain indexed load with no check.
///
///     CVector2<int> steps(3);
///     steps[0] = 1; steps[1] = w; steps[2] = w * h;
///     CVector2<int> shared = steps;        // same elements, GetReferenceNum() == 2
template <typename T>
class CVector2 : public CRefCounter {
public:
  explicit CVector2(int n = 0) : data(nullptr), size(0), isExternal(false) { Resize(n); }

  CVector2(const CVector2& other)
      : CRefCounter(other), data(other.data), size(other.GetSize()), isExternal(other.isExternal) {}

  CVector2& operator=(const CVector2& other) {
    if (&other == this) return *this;
    LetGo();
    CRefCounter::CopyLogical(other);
    data = other.data;
    size = other.GetSize();
    isExternal = other.isExternal;
    return *this;
  }

  ~CVector2() override { LetGo(); }

  /// Gives the vector n fresh, uninitialised elements (none for 0), discarding the old contents.
  /// A negative n is refused before anything changes; a failed allocation leaves it empty.
  virtual void Resize(int n) {
    Exception::Verify(n >= 0, "Illegal input value", __FILE__, __LINE__, 0);
    if (GetReferenceNum() == 1) {
      FreeOwnElements();  // sole holder: keeps its counter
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

  virtual int GetSize() const { return size; }

  /// Copies the source's values, resizing this vector first only when the sizes differ; with equal
  /// sizes the values land in the storage this vector already has (and its sharers see them).
  void CopyFrom(const CVector2& other) {
    if (GetSize() != other.GetSize()) Resize(other.GetSize());
    // Vectors that already share the elements (or a vector copied onto itself) have nothing to
    // move, and memcpy must not be given one block as both source and destination.
    if (size != 0 && data != other.data)
      std::memcpy(data, other.data, sizeof(T) * static_cast<std::size_t>(size));
  }

  T& operator[](int i) const { return data[i]; }
  T* GetData() const { return data; }

protected:
  T* data;
  int size;
  bool isExternal;

private:
  void FreeOwnElements() {
    if (!isExternal && data != nullptr) IppsFree(data);
  }
  // Lets go of the elements and the counter; the last holder frees the elements it owns.
  void LetGo() {
    T* const old = data;
    const bool owned = !isExternal;
    data = nullptr;
    size = 0;
    if (CRefCounter::Leave() && owned && old != nullptr) IppsFree(old);
  }
};

/// CVector2 with a bounds-checked operator[]: an index outside 0 .. size - 1 raises
/// "index is out of range". The check is one unsigned comparison inline; the throw is out of line.
template <typename T>
class CSafeVector : public CVector2<T> {
public:
  explicit CSafeVector(int n = 0) : CVector2<T>(n) {}

  T& operator[](int i) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(this->size))
      Exception::Verify(false, "index is out of range", __FILE__, __LINE__, 0);
    return this->data[i];
  }
};

extern template class NDARRAY_API CVector2<int>;
extern template class NDARRAY_API CSafeVector<int>;

#endif
