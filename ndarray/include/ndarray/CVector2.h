#ifndef NDARRAY_CVECTOR2_H
#define NDARRAY_CVECTOR2_H

#include <ndarray/CRefCounter.h>
#include <ndarray/Exception.h>
#include <ndarray/ndarray_export.h>

/// A reference-counted vector of small integers: extents, steps, ROI starts and sizes, subscripts.
///
/// Copies share the elements (one atomic increment, no allocation); CopyFrom copies values;
/// Resize gives the vector fresh, uninitialised elements of its own and detaches it from its
/// former partners, which keep the old ones. Elements come from the runtime's aligned 1-D
/// allocation and are freed by their last holder. operator[] is a plain indexed load with no check.
/// The library instantiates it for int.
///
///     CVector2<int> steps(3);
///     steps[0] = 1; steps[1] = w; steps[2] = w * h;
///     CVector2<int> shared = steps;        // same elements, GetReferenceNum() == 2
template <typename T>
class NDARRAY_API CVector2 : public CRefCounter {
public:
  /// n uninitialised elements (none for 0), owned by a fresh counter.
  explicit CVector2(int n = 0);
  /// Shares the source's elements and counter; no element is copied.
  CVector2(const CVector2& other);
  /// Lets go of this vector's elements (freed by their last holder), then shares the source's.
  CVector2& operator=(const CVector2& other);
  ~CVector2() override;

  /// Gives the vector n fresh, uninitialised elements (none for 0), discarding the old contents.
  /// A negative n is refused before anything changes; a failed allocation leaves it empty.
  virtual void Resize(int n);
  /// Number of elements.
  virtual int GetSize() const { return size; }

  /// Copies the source's values, resizing this vector first only when the sizes differ; with equal
  /// sizes the values land in the storage this vector already has (and its sharers see them).
  void CopyFrom(const CVector2& other);

  /// Element i, unchecked: i lies in 0 .. GetSize() - 1.
  T& operator[](int i) const { return data[i]; }
  /// The first element (null when empty).
  T* GetData() const { return data; }

protected:
  /// The elements.
  T* data;
  /// Number of elements.
  int size;
  /// Whether the elements are lent by the caller (never freed here).
  bool isExternal;

private:
  // Lets go of the elements and the counter; the last holder frees the elements it owns.
  void LetGo();
};

/// CVector2 with a bounds-checked operator[]: an index outside 0 .. size - 1 raises
/// "index is out of range". The check is one unsigned comparison inline; the throw is out of line.
template <typename T>
class NDARRAY_API CSafeVector : public CVector2<T> {
public:
  /// n uninitialised elements (none for 0), owned by a fresh counter.
  explicit CSafeVector(int n = 0);

  /// Element i; "index is out of range" unless 0 <= i < GetSize().
  T& operator[](int i) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(this->size))
      Exception::Verify(false, "index is out of range", __FILE__, __LINE__, 0);
    return this->data[i];
  }
};

// The members that are not inline above are defined, and exported, for int only. MinGW exports
// no inline member of an instantiation, so there a caller instantiates those itself and imports
// the rest through the class's dllimport.
#if !defined(__MINGW32__) || defined(NDARRAY_BUILDING)
extern template class NDARRAY_API CVector2<int>;
extern template class NDARRAY_API CSafeVector<int>;
#endif

#endif
