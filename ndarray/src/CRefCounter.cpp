/*
 * Shares one heap-allocated atomic count among copies of a holder. Copying joins the other's
 * count, and Leave detaches and reports whether this holder was the last, which CVector2 uses to
 * decide whether to free its elements.
 */
#include <ndarray/CRefCounter.h>

namespace {
int LoadCount(const std::atomic<int>* counter) { return counter->load(std::memory_order_acquire); }
void Increment(std::atomic<int>* counter) { counter->fetch_add(1, std::memory_order_relaxed); }
int Decrement(std::atomic<int>* counter) {
  // fetch_sub returns the count before the subtraction, so a former count of 1 yields 0.
  return counter->fetch_sub(1, std::memory_order_acq_rel) - 1;
}
}  // namespace

CRefCounter::CRefCounter() : counter_(new std::atomic<int>(1)) {}

CRefCounter::CRefCounter(const CRefCounter& other) : counter_(other.counter_) {
  if (counter_ != nullptr) Increment(counter_);
}

CRefCounter& CRefCounter::operator=(const CRefCounter& other) {
  if (&other != this) CopyLogical(other);
  return *this;
}

CRefCounter::~CRefCounter() { Leave(); }

void CRefCounter::CopyLogical(const CRefCounter& other) {
  if (&other == this) return;
  Leave();
  counter_ = other.counter_;
  if (counter_ != nullptr) Increment(counter_);
}

void CRefCounter::Init() {
  // A sole holder keeps its counter; a shared or absent one is replaced by a new count of 1.
  if (counter_ != nullptr && LoadCount(counter_) == 1) return;
  Leave();
  counter_ = new std::atomic<int>(1);
}

int CRefCounter::GetReferenceNum() const {
  return counter_ != nullptr ? LoadCount(counter_) : 0;
}

void CRefCounter::Clear() { Leave(); }

bool CRefCounter::Leave() {
  if (counter_ == nullptr) return false;
  // Exactly one of the holders that let go concurrently sees the count reach zero.
  const bool last = Decrement(counter_) == 0;
  if (last) delete counter_;
  counter_ = nullptr;
  return last;
}
