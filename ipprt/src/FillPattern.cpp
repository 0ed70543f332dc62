#include "FillPattern.h"

#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define IPPRT_FILL_AVX2 1
#include <immintrin.h>
#endif

namespace ipprt {
namespace detail {

namespace {

bool IsLittleEndian() {
  const std::uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// 16 bytes of the value repeated (every width divides 16), as two 64-bit halves in memory order:
// built and turned in registers, so that no store has to be read back at another width.
struct Lane {
  std::uint64_t lo;
  std::uint64_t hi;
};

Lane MakeLane(const unsigned char* value, std::size_t valueBytes) {
  Lane lane{};
  switch (valueBytes) {
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, value, 2);
      lane.lo = lane.hi = v * std::uint64_t{0x0001000100010001};
      break;
    }
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, value, 4);
      lane.lo = lane.hi = v * std::uint64_t{0x0000000100000001};
      break;
    }
    case 8:
      std::memcpy(&lane.lo, value, 8);
      lane.hi = lane.lo;
      break;
    default:
      std::memcpy(&lane.lo, value, 8);
      std::memcpy(&lane.hi, value + 8, 8);
      break;
  }
  return lane;
}

// The lane as seen from `shift` bytes further on: the value at offset k of the result is the
// value at offset shift + k of the lane.
Lane Turn(Lane lane, std::size_t shift) {
  shift &= 15u;
  if (shift >= 8) {
    lane = Lane{lane.hi, lane.lo};
    shift -= 8;
  }
  if (shift == 0) return lane;
  const unsigned bits = static_cast<unsigned>(shift) * 8u;
  if (IsLittleEndian()) {
    return Lane{(lane.lo >> bits) | (lane.hi << (64 - bits)), (lane.hi >> bits) | (lane.lo << (64 - bits))};
  }
  return Lane{(lane.lo << bits) | (lane.hi >> (64 - bits)), (lane.hi << bits) | (lane.lo >> (64 - bits))};
}

using FillFn = void (*)(unsigned char* dst, std::size_t bytes, Lane lane);

struct Block64 {
  std::uint64_t words[8];
};

Block64 MakeBlock(Lane lane) {
  Block64 block;
  for (int i = 0; i < 8; i += 2) {
    block.words[i] = lane.lo;
    block.words[i + 1] = lane.hi;
  }
  return block;
}

// Any CPU: a short head brings the destination to a 64-byte boundary, whole 64-byte blocks follow
// (the compiler emits them as the widest vector stores of the build's baseline), then the tail.
void FillPortable(unsigned char* dst, std::size_t bytes, Lane lane) {
  std::size_t head = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(dst)) & 63u;
  if (head > bytes) head = bytes;
  const Block64 first = MakeBlock(lane);
  std::memcpy(dst, &first, head);
  dst += head;
  bytes -= head;
  const Block64 block = MakeBlock(Turn(lane, head));
  for (; bytes >= sizeof(block); bytes -= sizeof(block), dst += sizeof(block)) {
    std::memcpy(dst, &block, sizeof(block));
  }
  std::memcpy(dst, &block, bytes);
}

#if defined(IPPRT_FILL_AVX2)

// Fills this large leave the caches behind: their stores bypass them, as the C library's do.
constexpr std::size_t kStreamingBytes = std::size_t{4} << 20;

__attribute__((target("avx2"))) inline __m256i Vector(Lane lane) {
  return _mm256_set_epi64x(static_cast<long long>(lane.hi), static_cast<long long>(lane.lo),
                           static_cast<long long>(lane.hi), static_cast<long long>(lane.lo));
}

// 32-byte stores: one unaligned store covers the head, aligned stores four at a time cover the
// body, one unaligned store ends exactly at the end.
__attribute__((target("avx2"))) void FillAvx2(unsigned char* dst, std::size_t bytes, Lane lane) {
  if (bytes < 32) {
    FillPortable(dst, bytes, lane);
    return;
  }
  unsigned char* const end = dst + bytes;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), Vector(lane));
  const std::size_t head = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(dst)) & 31u;
  const __m256i v = Vector(Turn(lane, head));
  unsigned char* p = dst + head;
  if (bytes >= kStreamingBytes) {
    for (; end - p >= 128; p += 128) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32), v);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 64), v);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 96), v);
    }
    _mm_sfence();
  } else {
    for (; end - p >= 128; p += 128) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 64), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 96), v);
    }
  }
  for (; end - p >= 32; p += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  if (p != end) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), Vector(Turn(lane, bytes - 32)));
  }
}

#endif

FillFn ChooseFill() {
#if defined(IPPRT_FILL_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return FillAvx2;
#endif
  return FillPortable;
}

}  // namespace

void FillPattern(unsigned char* dst, std::size_t bytes, const unsigned char* value,
                 std::size_t valueBytes) {
  if (valueBytes == 1) {
    std::memset(dst, value[0], bytes);
    return;
  }
  // One repeated byte, told from the lane with two compares rather than byte by byte: a small
  // fill pays for every step taken before its first store.
  const Lane lane = MakeLane(value, valueBytes);
  const std::uint64_t repeated = value[0] * std::uint64_t{0x0101010101010101};
  if (lane.lo == repeated && lane.hi == repeated) {
    std::memset(dst, value[0], bytes);
    return;
  }
  static const FillFn fill = ChooseFill();
  fill(dst, bytes, lane);
}

}  // namespace detail
}  // namespace ipprt
