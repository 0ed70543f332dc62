#ifndef NDARRAY_CREFCOUNTER_H
#define NDARRAY_CREFCOUNTER_H

#include <atomic>

#include <ndarray/ndarray_export.h>

/// Base of every object that shares a payload with its copies: it holds a pointer to one heap
/// counter that all sharers hold, and the counter says how many they are.
///
/// CRefCounter never sees the payload. A derived class lets go of the counter with Leave(), which
/// tells it whether it was the last holder, and then frees its payload if so and if the payload is
/// its own (not lent by a caller); before allocating a new payload it calls Init() to detach from
/// its former partners, which keep the old payload.
///
/// Cost: copying is one atomic increment; letting go is one atomic decrement, and the holder whose
/// decrement reaches zero frees the counter, so copies may be made and dropped on several threads.
class NDARRAY_API CRefCounter {
public:
  /// The sole holder of a fresh counter.
  CRefCounter();
  /// One more holder of the source's counter.
  CRefCounter(const CRefCounter& other);
  /// Lets go of this object's counter, then holds the source's (CopyLogical).
  CRefCounter& operator=(const CRefCounter& other);
  virtual ~CRefCounter();

  /// Makes this object one more holder of the source's counter (nothing when it is this object).
  void CopyLogical(const CRefCounter& other);
  /// Makes this object the sole holder of a counter: a sole holder keeps its own, a sharer detaches.
  void Init();
  /// Number of holders of this object's counter, 0 when it holds none.
  int GetReferenceNum() const;

protected:
  /// Lets go of the counter; afterwards the object holds none.
  void Clear();
  /// Lets go of the counter and returns true when this object was its last holder, so that the
  /// shared payload is now this object's to free. The test and the decrement are one atomic step.
  bool Leave();

private:
  std::atomic<int>* counter_;  // one 32-bit count on the heap, shared by all holders
};

#endif
