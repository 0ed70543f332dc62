#include <ipprt/ipprt.h>
#include <ipprt/ipprt_testing.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool Aligned64(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

struct Malloc1dCase {
  const char* name;
  void* (*allocate)(int len);
  int elementBytes;
};

#define IPPRT_CASE_1D(t) \
  { "ippsMalloc_" #t, [](int len) -> void* { return ippsMalloc_##t(len); }, sizeof(*ippsMalloc_##t(0)) }
const Malloc1dCase kMalloc1d[] = {
    IPPRT_CASE_1D(8u),  IPPRT_CASE_1D(8s),  IPPRT_CASE_1D(8sc),  IPPRT_CASE_1D(16u),
    IPPRT_CASE_1D(16s), IPPRT_CASE_1D(16sc), IPPRT_CASE_1D(32u), IPPRT_CASE_1D(32s),
    IPPRT_CASE_1D(32sc), IPPRT_CASE_1D(32f), IPPRT_CASE_1D(32fc), IPPRT_CASE_1D(64s),
    IPPRT_CASE_1D(64sc), IPPRT_CASE_1D(64f), IPPRT_CASE_1D(64fc)};
#undef IPPRT_CASE_1D

struct Malloc2dCase {
  const char* name;
  void* (*allocate)(int width, int height, int* step);
  int pixelBytes;
};

#define IPPRT_CASE_2D(t, c, bytes) \
  { "ippiMalloc_" #t "_" #c, [](int w, int h, int* s) -> void* { return ippiMalloc_##t##_##c(w, h, s); }, bytes }
#define IPPRT_CASE_2D_C1234(t, bytes)                                         \
  IPPRT_CASE_2D(t, C1, bytes), IPPRT_CASE_2D(t, C2, 2 * (bytes)),             \
      IPPRT_CASE_2D(t, C3, 3 * (bytes)), IPPRT_CASE_2D(t, C4, 4 * (bytes))
const Malloc2dCase kMalloc2d[] = {
    IPPRT_CASE_2D_C1234(8u, 1),  IPPRT_CASE_2D_C1234(16u, 2), IPPRT_CASE_2D_C1234(16s, 2),
    IPPRT_CASE_2D_C1234(32s, 4), IPPRT_CASE_2D_C1234(32f, 4), IPPRT_CASE_2D_C1234(32sc, 8),
    IPPRT_CASE_2D(32sc, AC4, 32), IPPRT_CASE_2D_C1234(32fc, 8), IPPRT_CASE_2D(32fc, AC4, 32)};
#undef IPPRT_CASE_2D_C1234
#undef IPPRT_CASE_2D

TEST(IppsMalloc, BlocksAreAlignedAndHoldEveryElement) {
  for (const Malloc1dCase& c : kMalloc1d) {
    for (int len : {1, 3, 64, 1001}) {
      SCOPED_TRACE(std::string(c.name) + " len " + std::to_string(len));
      void* p = c.allocate(len);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(Aligned64(p));
      // Writing the whole block lets the address sanitizer catch a short block.
      std::memset(p, 0x5A, static_cast<std::size_t>(len) * c.elementBytes);
      ippsFree(p);
    }
  }
}

TEST(IppsMalloc, RefusesLengthsBelowOne) {
  const long long allocated = ipprtAllocatedBlocks();
  for (const Malloc1dCase& c : kMalloc1d) {
    for (int len : {0, -1, INT_MIN}) {
      EXPECT_EQ(c.allocate(len), nullptr) << c.name << " len " << len;
    }
  }
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
}

TEST(IppiMalloc, RowStepIsRowBytesRoundedUpTo64AndEveryRowAligned) {
  for (const Malloc2dCase& c : kMalloc2d) {
    for (int width : {1, 7, 16, 17, 64, 100, 1000}) {
      SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
      const int height = 5;
      int step = -1;
      unsigned char* p = static_cast<unsigned char*>(c.allocate(width, height, &step));
      ASSERT_NE(p, nullptr);
      const int rowBytes = width * c.pixelBytes;
      EXPECT_EQ(step, (rowBytes + 63) / 64 * 64);
      for (int y = 0; y < height; ++y) {
        EXPECT_TRUE(Aligned64(p + y * step)) << "row " << y;
        std::memset(p + y * step, 0x5A, static_cast<std::size_t>(step));
      }
      ippiFree(p);
    }
  }
}

TEST(IppiMalloc, RefusesBadSizesAndLeavesStepAlone) {
  struct {
    int width, height;
  } const kBad[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN},
                    // Rows of INT_MAX pixels of 4 or more bytes need a step beyond int.
                    {INT_MAX, 1}, {INT_MAX / 2, 1}};
  const long long allocated = ipprtAllocatedBlocks();
  for (const Malloc2dCase& c : kMalloc2d) {
    for (const auto& bad : kBad) {
      if (bad.width > 0 && bad.height > 0 &&
          static_cast<long long>(bad.width) * c.pixelBytes <= INT_MAX - 63) {
        continue;  // a legal row; not a refusal case for this pixel size
      }
      int step = -7;
      EXPECT_EQ(c.allocate(bad.width, bad.height, &step), nullptr)
          << c.name << " " << bad.width << " x " << bad.height;
      EXPECT_EQ(step, -7) << c.name;
    }
    EXPECT_EQ(c.allocate(4, 4, nullptr), nullptr) << c.name << " without a step out-argument";
  }
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
}

TEST(IppiMalloc, LargestRowFittingAnIntStepIsServed) {
  // 8u C1 rows of INT_MAX - 63 bytes round up to a step that still fits an int.
  int step = 0;
  Ipp8u* p = ippiMalloc_8u_C1(INT_MAX - 63, 1, &step);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(step, INT_MAX - 63);
  ippiFree(p);
  EXPECT_EQ(ippiMalloc_8u_C1(INT_MAX - 62, 1, &step), nullptr);
}

TEST(IppsFree, NullIsIgnoredAndNotCounted) {
  const long long freed = ipprtFreedBlocks();
  ippsFree(nullptr);
  ippiFree(nullptr);
  EXPECT_EQ(ipprtFreedBlocks(), freed);
}

}  // namespace

namespace {

// Small blocks sit inside larger heap blocks at the alignment: held together, at every offset the
// heap gives them, none overlaps another (each is filled, then checked), each is aligned, and
// each goes back whole (the address sanitizer checks what is freed).
TEST(IppsMalloc, SmallBlocksHeldTogetherAreAlignedDistinctAndFreed) {
  const long long before = ipprtAllocatedBlocks() - ipprtFreedBlocks();
  std::vector<Ipp8u*> blocks;
  for (int len = 1; len <= 300; len += 7) {
    Ipp8u* p = ippsMalloc_8u(len);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Aligned64(p)) << "len " << len;
    std::memset(p, len & 0xFF, static_cast<std::size_t>(len));
    blocks.push_back(p);
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const int len = 1 + 7 * static_cast<int>(k);
    for (int i = 0; i < len; ++i) ASSERT_EQ(blocks[k][i], len & 0xFF) << "len " << len;
  }
  for (std::size_t k = 0; k < blocks.size(); k += 2) ippsFree(blocks[k]);
  for (std::size_t k = 1; k < blocks.size(); k += 2) ippsFree(blocks[k]);
  EXPECT_EQ(ipprtAllocatedBlocks() - ipprtFreedBlocks(), before);
}

// Blocks of 2 MiB and more start on a 2 MiB boundary (where the kernel can back them with huge
// pages); smaller ones keep the 64-byte alignment. Both kinds go back through the free entries.
TEST(IppsMalloc, LargeBlocksStartOnHugePageBoundaries) {
  const std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const long long before = ipprtAllocatedBlocks() - ipprtFreedBlocks();
  Ipp8u* large = ippsMalloc_8u(static_cast<int>(kHuge) + 100);
  Ipp8u* exact = ippsMalloc_8u(static_cast<int>(kHuge));
  Ipp8u* small = ippsMalloc_8u(static_cast<int>(kHuge) - 64);
  int step = 0;
  Ipp32f* image = ippiMalloc_32f_C1(1024, 1024, &step);
  ASSERT_TRUE(large != nullptr && exact != nullptr && small != nullptr && image != nullptr);
#if defined(__linux__)
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % kHuge, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(exact) % kHuge, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image) % kHuge, 0u);
#endif
  EXPECT_TRUE(Aligned64(small));
  std::memset(large, 1, kHuge + 100);
  std::memset(exact, 2, kHuge);
  std::memset(small, 3, kHuge - 64);
  std::memset(image, 4, static_cast<std::size_t>(step) * 1024);
  ippsFree(large);
  ippsFree(exact);
  ippsFree(small);
  ippiFree(image);
  EXPECT_EQ(ipprtAllocatedBlocks() - ipprtFreedBlocks(), before);
}

}  // namespace
