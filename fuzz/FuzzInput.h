#ifndef NDARRAY_FUZZ_FUZZINPUT_H
#define NDARRAY_FUZZ_FUZZINPUT_H

// Shared by the fuzz targets: a reader that turns the fuzzer's bytes into small numbers, and the
// checks that stop the run on any difference from the target's reference.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ndarray/CVector2.h>
#include <ndarray/Exception.h>

namespace fuzz {

// Reads the input front to back; once it is used up every read returns the low end of its range,
// so that a short input still describes a whole, small case.
class FuzzInput {
public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Empty() const { return pos_ >= size_; }

  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }

  // A value in lo .. hi (inclusive); hi - lo below 2^32.
  int Int(int lo, int hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t raw = span <= 256 ? Byte() : U32();
    return static_cast<int>(lo + static_cast<std::int64_t>(raw % span));
  }

  bool Bool() { return (Byte() & 1) != 0; }

  // Mostly small values, now and then one from the edges of 32 bits.
  int Extent(int smallMax) {
    const std::uint8_t kind = Byte();
    if (kind < 240) return kind % (smallMax + 1);
    switch (kind % 6) {
      case 0: return -1;
      case 1: return 1 << 16;
      case 2: return 46341;  // its square just exceeds 2^31
      case 3: return 0x7fffffff;
      case 4: return static_cast<int>(0x80000000u);
      default: return Int(0, 0x7fffffff);
    }
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: difference from the reference: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

#define FUZZ_CHECK(cond)                                          \
  do {                                                            \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond);         \
  } while (0)

// Runs the call; true when it raised the library's Exception, false when it returned. Without
// `code` the exception must be a failed check (code 0, "Error Message: " and the text, which goes
// to *message); with it, the code is stored and the message kept whole. Any other exception
// escapes and ends the run.
template <typename F>
bool Throws(F&& call, std::string* message = nullptr, int* code = nullptr) {
  try {
    call();
  } catch (const Exception& e) {
    if (code != nullptr) {
      *code = e.GetErrCode();
      if (message != nullptr) *message = e.GetErrMessage();
      return true;
    }
    FUZZ_CHECK(e.GetErrCode() == 0);
    FUZZ_CHECK(e.GetErrMessage().rfind("Error Message: ", 0) == 0);
    if (message != nullptr) *message = e.GetErrMessage().substr(15);
    return true;
  }
  return false;
}

// The call must raise exactly this text.
template <typename F>
void ExpectThrow(F&& call, const char* text, const char* file, int line) {
  std::string message;
  if (!Throws(call, &message)) Fail(file, line, std::string("no exception, expected ") + text);
  if (message != text) Fail(file, line, "\"" + message + "\" instead of \"" + text + "\"");
}

#define FUZZ_EXPECT_THROW(text, ...) \
  ::fuzz::ExpectThrow([&] { __VA_ARGS__; }, text, __FILE__, __LINE__)

inline CVector2<int> Vec(const std::vector<int>& values) {
  CVector2<int> v(static_cast<int>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) v[static_cast<int>(k)] = values[k];
  return v;
}

inline std::vector<int> Values(const CVector2<int>& v) {
  std::vector<int> out;
  for (int k = 0; k < v.GetSize(); ++k) out.push_back(v[k]);
  return out;
}

}  // namespace fuzz

#endif
