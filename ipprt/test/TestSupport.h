#ifndef IPPRT_TEST_TESTSUPPORT_H
#define IPPRT_TEST_TESTSUPPORT_H

// Helpers shared by the runtime's tests: a byte buffer with guard zones around a region at a
// chosen offset from a 64-byte boundary, and a recorder for the trace hook.

#include <ipprt/ipprt_testing.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ipprt_test {

constexpr unsigned char kGuardByte = 0xA5;

// `bytes` bytes starting `offset` bytes (< 64) past a 64-byte boundary, with at least 64 guard
// bytes on each side; everything starts as kGuardByte.
class GuardedBuffer {
 public:
  GuardedBuffer(std::size_t bytes, std::size_t offset)
      : storage_(bytes + 4 * 64, kGuardByte), bytes_(bytes) {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(storage_.data());
    const std::size_t toBoundary = (64 - base % 64) % 64;
    begin_ = storage_.data() + toBoundary + 64 + offset;
  }
  unsigned char* begin() { return begin_; }
  template <class T>
  T* as() { return reinterpret_cast<T*>(begin_); }
  // True when no byte outside the region changed.
  bool GuardsIntact() const {
    for (const unsigned char* p = storage_.data(); p != storage_.data() + storage_.size(); ++p) {
      if ((p < begin_ || p >= begin_ + bytes_) && *p != kGuardByte) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<unsigned char> storage_;
  std::size_t bytes_;
  unsigned char* begin_;
};

struct TraceCall {
  std::string entry;
  long long a;
  long long b;
};

// Installs a trace hook for its lifetime and keeps the calls it saw (one test thread only).
class TraceRecorder {
 public:
  TraceRecorder() {
    Calls().clear();
    ipprtSetTrace(&Record);
  }
  ~TraceRecorder() { ipprtSetTrace(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  const std::vector<TraceCall>& calls() const { return Calls(); }
  void clear() { Calls().clear(); }

 private:
  static std::vector<TraceCall>& Calls() {
    static std::vector<TraceCall> calls;
    return calls;
  }
  static void Record(const char* entry, long long a, long long b) {
    Calls().push_back({entry, a, b});
  }
};

// A value of type T whose bytes are seed, seed + 1, ... (no two bytes alike).
template <class T>
T DistinctBytes(unsigned char seed) {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<unsigned char>(seed + 17 * i);
  }
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace ipprt_test

#endif
