// Differential fuzzing of the typed memory facade for every element type: 2-D copies (ippiCopy
// and ippiCopyType) in every layout, with random sizes and row steps, against a plain row loop;
// 1-D copies and fills against a plain element loop; 2-D and run-time typed allocations, whose
// every row is written so that AddressSanitizer checks the block. Guard bytes around every
// destination must survive, refusals must carry their texts (or the runtime's status code) and
// leave the destination as it was.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <ipprt/ipprt.h>
#include <ndarray/Memalloc.h>

#include "FuzzInput.h"

using fuzz::FuzzInput;

namespace {

constexpr int kGuard = 32;
constexpr std::uint8_t kGuardByte = 0xA5;

enum class Path { Narrow, Rows, Never };  // one runtime call, row by row, "unsupported function"

// A byte buffer with guard bytes on both sides; Bytes() is the usable part.
struct Guarded {
  std::vector<std::uint8_t> all;
  explicit Guarded(std::size_t n) : all(n + 2 * kGuard, kGuardByte) {}
  std::uint8_t* Bytes() { return all.data() + kGuard; }
  std::size_t Size() const { return all.size() - 2 * kGuard; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (all[i] != kGuardByte || all[all.size() - 1 - i] != kGuardByte) return false;
    return true;
  }
};

void Fill(FuzzInput& in, std::uint8_t* p, std::size_t n) {
  const std::uint8_t seed = in.Byte();
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(seed + i * 37);
}

// Channels a 2-D copy moves per pixel (AC4: 4 in the row, 3 copied); 0 for a refused layout.
int CopyChannels(Path path, eChannelsType layout) {
  if (path == Path::Rows) return layout == C1 ? 1 : 0;
  switch (layout) {
    case C1: return 1;
    case C3: return 3;
    case C4:
    case AC4: return 4;
    default: return 0;
  }
}

template <typename T>
void Copy2d(FuzzInput& in, Path path, int typeCode) {
  const auto layout = static_cast<eChannelsType>(in.Int(0, 15));
  const IppiSize size{in.Int(-1, 9), in.Int(-1, 6)};
  const int channels = CopyChannels(path, layout);
  const int pixelBytes = (channels > 0 ? channels : 1) * static_cast<int>(sizeof(T));
  const int rowBytes = (size.width > 0 ? size.width : 0) * pixelBytes;
  // Row steps: whole elements, at times shorter than a row (refused by one runtime call,
  // overlapping rows in a row-by-row copy).
  auto pickStep = [&] {
    const int step = rowBytes + static_cast<int>(sizeof(T)) * in.Int(path == Path::Rows ? -2 : -1, 4);
    return path == Path::Rows && step < 0 ? 0 : step;  // a row-by-row copy never steps backwards
  };
  const int srcStep = pickStep();
  const int dstStep = pickStep();
  const int rows = size.height > 0 ? size.height : 0;
  auto span = [&](int step) {
    const long long s = step > 0 ? step : 0;
    return static_cast<std::size_t>(rows > 0 ? (rows - 1) * s + rowBytes : 0) + 64;
  };
  Guarded src(span(srcStep)), dst(span(dstStep));
  Fill(in, src.Bytes(), src.Size());
  Fill(in, dst.Bytes(), dst.Size());
  std::vector<std::uint8_t> expected(dst.Bytes(), dst.Bytes() + dst.Size());

  // What must happen, in the facade's order of checks.
  const char* text = nullptr;  // a failed check
  bool status = false;         // a runtime status
  const bool empty = size.width == 0 || size.height == 0;
  const bool viaType = typeCode >= 0 && in.Bool();
  if (path == Path::Never) {
    text = "unsupported function";
  } else if (!empty) {
    if (channels == 0) {
      text = "unsupported channels number";
    } else if (path == Path::Narrow) {
      status = size.width < 0 || size.height < 0 || srcStep < rowBytes || dstStep < rowBytes;
    } else {
      status = size.width < 0 && size.height > 0;
    }
  }
  if (text == nullptr && !status && !empty && size.height > 0 && size.width > 0) {
    const int copied = layout == AC4 ? 3 : channels;
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < size.width; ++x)
        std::memmove(expected.data() + static_cast<long long>(r) * dstStep + x * pixelBytes,
                     src.Bytes() + static_cast<long long>(r) * srcStep + x * pixelBytes,
                     static_cast<std::size_t>(copied) * sizeof(T));
  }
  // (Overlapping destination rows of a row-by-row copy: later rows win, as in the loop above.)

  std::string message;
  int code = 0;
  const bool refused = fuzz::Throws(
      [&] {
        const T* from = reinterpret_cast<const T*>(src.Bytes());
        T* to = reinterpret_cast<T*>(dst.Bytes());
        if (viaType)
          ippiCopyType(static_cast<IppDataType>(typeCode), from, srcStep, to, dstStep, size, layout);
        else
          ippiCopy(from, srcStep, to, dstStep, size, layout);
      },
      &message, &code);
  FUZZ_CHECK(refused == (text != nullptr || status));
  if (text != nullptr) FUZZ_CHECK(code == 0 && message == std::string("Error Message: ") + text);
  if (status) FUZZ_CHECK(code > 100000 - 100 && code < 100000);
  FUZZ_CHECK(dst.GuardsIntact() && src.GuardsIntact());
  FUZZ_CHECK(std::memcmp(dst.Bytes(), expected.data(), expected.size()) == 0);
}

// Element counts: mostly short, some past several cache lines. (Fills past the runtime's 4 MiB
// streaming threshold are the runtime tests' business: at that size each execution would take
// milliseconds.)
int Count1d(FuzzInput& in) {
  return in.Byte() < 224 ? in.Int(-1, 40) : in.Int(41, 1024);
}

template <typename T>
void CopyAndSet1d(FuzzInput& in) {
  const int n = Count1d(in);
  const std::size_t bytes = static_cast<std::size_t>(n > 0 ? n : 0) * sizeof(T);
  // The destination starts at any element boundary within a cache line (the fills align their
  // stores themselves); the guards sit right before and after the used bytes.
  const std::size_t shift = sizeof(T) * static_cast<std::size_t>(in.Int(0, 63)) % 64;
  Guarded src(bytes), dstBlock(bytes + shift);
  Fill(in, src.Bytes(), bytes);
  Fill(in, dstBlock.Bytes(), bytes + shift);
  struct View {
    Guarded& block;
    std::size_t shift;
    std::uint8_t* Bytes() { return block.Bytes() + shift; }
    bool GuardsIntact() const { return block.GuardsIntact(); }
  } dst{dstBlock, shift};
  const std::vector<std::uint8_t> lead(dstBlock.Bytes(), dstBlock.Bytes() + shift);
  std::vector<std::uint8_t> expected(dst.Bytes(), dst.Bytes() + bytes);
  const bool copy = in.Bool();
  T value;
  std::uint8_t* v = reinterpret_cast<std::uint8_t*>(&value);
  for (std::size_t i = 0; i < sizeof(T); ++i) v[i] = in.Byte();
  for (std::size_t i = 0; i < bytes; ++i)
    expected[i] = copy ? src.Bytes()[i] : v[i % sizeof(T)];
  if (n < 0) expected.assign(dst.Bytes(), dst.Bytes() + bytes);
  int code = 0;
  const bool refused = fuzz::Throws(
      [&] {
        if (copy) ippsCopy(reinterpret_cast<const T*>(src.Bytes()), reinterpret_cast<T*>(dst.Bytes()), n);
        else ippsSet(reinterpret_cast<T*>(dst.Bytes()), value, n);
      },
      nullptr, &code);
  FUZZ_CHECK(refused == (n < 0));
  if (refused) FUZZ_CHECK(code == 100000 + ippStsSizeErr);
  FUZZ_CHECK(dst.GuardsIntact());
  FUZZ_CHECK(shift == 0 || std::memcmp(dstBlock.Bytes(), lead.data(), shift) == 0);
  FUZZ_CHECK(bytes == 0 || std::memcmp(dst.Bytes(), expected.data(), bytes) == 0);
}

// Which layouts a 2-D allocation serves: 0 standard, 1 no AC4 (Ipp16sc), 2 C1 only (wide types).
template <typename T>
void Malloc2d(FuzzInput& in, int family) {
  const auto layout = static_cast<eChannelsType>(in.Int(0, 15));
  const int width = in.Int(-1, 20), height = in.Int(-1, 8);
  bool served = false;
  int channels = 1, planes = 1;
  switch (layout) {
    case C1: served = true; break;
    case C2: served = family != 2; channels = 2; break;
    case C3: served = family != 2; channels = 3; break;
    case C4: served = family != 2; channels = 4; break;
    case AC4: served = family == 0; channels = 4; break;
    case P3: served = family != 2; planes = 3; break;
    case P4: served = family != 2; planes = 4; break;
    default: break;
  }
  int step = -7;
  T* block = nullptr;
  std::string message;
  const bool refused = fuzz::Throws(
      [&] { block = ippiMalloc(static_cast<T*>(nullptr), width, height, step, layout); }, &message);
  if (width < 0 || height < 0) {
    FUZZ_CHECK(refused);
    return;
  }
  if (width == 0 || height == 0) {
    FUZZ_CHECK(!refused && block == nullptr && step == -7);
    return;
  }
  FUZZ_CHECK(refused == !served);
  if (refused) {
    FUZZ_CHECK(message == "unsupported channels number");
    return;
  }
  const long long rowBytes = static_cast<long long>(width) * channels * sizeof(T);
  FUZZ_CHECK(block != nullptr && step >= rowBytes && step % 64 == 0);
  FUZZ_CHECK(reinterpret_cast<std::uintptr_t>(block) % 64 == 0);
  auto* bytes = reinterpret_cast<std::uint8_t*>(block);
  for (int r = 0; r < height * planes; ++r)
    std::memset(bytes + static_cast<long long>(r) * step, r & 0xff, static_cast<std::size_t>(rowBytes));
  IppiFree(block);
}

// kHas1d: the type has 1-D copies and fills (all but Ipp64sc).
template <typename T, bool kHas1d = true>
void RunType(FuzzInput& in, Path path, int typeCode, int mallocFamily) {
  switch (in.Int(0, 2)) {
    case 0: Copy2d<T>(in, path, typeCode); break;
    case 1:
      if constexpr (kHas1d) CopyAndSet1d<T>(in);
      break;
    default: Malloc2d<T>(in, mallocFamily); break;
  }
}

// Element sizes of the type codes MemAllocType and ippiCopyType serve; 0 for the others.
constexpr int kServedBytes[22] = {0, 1, 0, 1, 0, 2, 0, 2, 4, 4, 0, 4, 8, 4, 8, 0, 0, 0, 0, 8, 16, 0};

void MemAllocTypeCase(FuzzInput& in) {
  const int code = in.Int(0, 21);
  const unsigned n = static_cast<unsigned>(in.Int(0, 40));
  void* block = reinterpret_cast<void*>(std::uintptr_t{64});
  std::string message;
  const bool refused = fuzz::Throws(
      [&] { MemAllocType(block, static_cast<IppDataType>(code), n); }, &message);
  FUZZ_CHECK(refused == (kServedBytes[code] == 0));
  if (refused) {
    FUZZ_CHECK(message == "Unknown type");
    return;
  }
  if (n == 0) {
    FUZZ_CHECK(block == nullptr);
    return;
  }
  FUZZ_CHECK(block != nullptr);
  std::memset(block, 0x5a, n * static_cast<unsigned>(kServedBytes[code]));
  IppsFree(block);
}

void UnservedCopyTypeCase(FuzzInput& in) {
  static constexpr int kUnserved[] = {0, 2, 4, 6, 10, 15, 16, 17, 18, 21};
  const int code = kUnserved[in.Int(0, 9)];
  std::uint8_t a[16] = {}, b[16] = {};
  FUZZ_EXPECT_THROW("unknown type", ippiCopyType(static_cast<IppDataType>(code), a, 16, b, 16,
                                                 IppiSize{1, 1}, C1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  for (int round = 0; round < 6 && !in.Empty(); ++round) {
    switch (in.Int(0, 16)) {
      case 0: RunType<Ipp8u>(in, Path::Narrow, ipp8u, 0); break;
      case 1: RunType<Ipp8s>(in, Path::Narrow, ipp8s, 0); break;
      case 2: RunType<Ipp16u>(in, Path::Narrow, ipp16u, 0); break;
      case 3: RunType<Ipp16s>(in, Path::Narrow, ipp16s, 0); break;
      case 4: RunType<Ipp32u>(in, Path::Narrow, ipp32u, 0); break;
      case 5: RunType<Ipp32s>(in, Path::Narrow, ipp32s, 0); break;
      case 6: RunType<Ipp32f>(in, Path::Narrow, ipp32f, 0); break;
      case 7: RunType<Ipp64u>(in, Path::Rows, -1, 2); break;
      case 8: RunType<Ipp64s>(in, Path::Rows, -1, 2); break;
      case 9: RunType<Ipp64f>(in, Path::Rows, ipp64f, 2); break;
      case 10: RunType<Ipp16sc>(in, Path::Rows, ipp16sc, 1); break;
      case 11: RunType<Ipp32sc>(in, Path::Rows, ipp32sc, 0); break;
      case 12: RunType<Ipp32fc>(in, Path::Rows, ipp32fc, 0); break;
      case 13: RunType<Ipp64fc>(in, Path::Rows, ipp64fc, 2); break;
      case 14: RunType<Ipp64sc, false>(in, Path::Never, -1, 2); break;
      case 15: MemAllocTypeCase(in); break;
      default: UnservedCopyTypeCase(in); break;
    }
  }
  return 0;
}
