/*
 * Checks which runtime entry each allocation, copy, fill and release wrapper reaches for a given
 * element type and channel layout, with which arguments, and how refusals come back as Exceptions.
 * The MemallocTrace fixture installs Record as the runtime's trace hook; Record appends to the
 * global g_calls, and Served() reads that log and empties it. Typed overloads are wrapped in plain
 * function pointers or std::function, so one table of cases can cover many types. Since Served()
 * empties the log, each check sees just the calls made since the last one, and the order of calls
 * and checks in a test matters.
 */
#include <ndarray/Memalloc.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <ipprt/ipprt.h>
#include <ipprt/ipprt_testing.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

// One runtime entry as the trace hook saw it.
struct Call {
  std::string entry;
  // The numbers the runtime reports with the entry. The tables expect the element count and 0 for
  // 1-D entries, and width and height for 2-D ones.
  long long a, b;
  bool operator==(const Call& o) const { return entry == o.entry && a == o.a && b == o.b; }
};

// Lets a failed comparison of call lists print readable entries. It has to stay in the namespace
// of Call, where googletest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.entry << "(" << c.a << ", " << c.b << ")";
}

// Global because Record is a free function with no fixture object to write to. Tests that check
// calls start from an empty log, through SetUp(), Served() or an explicit clear.
std::vector<Call> g_calls;

void Record(const char* entry, long long a, long long b) { g_calls.push_back({entry, a, b}); }

// Builds the expected text from the runtime's own status string, so the tests do not repeat its
// wording. This lookup is itself a runtime entry, which is one reason Served() leaves
// ippGetStatusString out.
std::string StatusMessage(IppStatus status) {
  return std::string("Error Message: ") + ippGetStatusString(status);
}

// Records the runtime entries called during a test; Served() leaves out releases and status texts.
class MemallocTrace : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls.clear();
    ipprtSetTrace(Record);
  }
  // Runs even when an ASSERT ends a test early, so neither the hook nor a pending allocation
  // failure leaks into the next test.
  void TearDown() override {
    ipprtSetTrace(nullptr);
    ipprtFailAllocations(0);
  }
  // Returns the logged calls in order and empties the log, so a second call straight after the
  // first gives an empty list. Tests that care about releases must read g_calls directly.
  static std::vector<Call> Served() {
    std::vector<Call> served;
    for (const Call& c : g_calls)
      if (c.entry != "ippsFree" && c.entry != "ippiFree" && c.entry != "ippGetStatusString")
        served.push_back(c);
    g_calls.clear();
    return served;
  }
};

// Type-erased fronts of the typed overloads, so that the tables below can hold every type.
template <typename T>
void* Alloc1d(int n) {
  // The null pointer carries only the type T that selects the overload; the count is the one real
  // argument.
  return ippsMalloc(static_cast<T*>(nullptr), n);
}
// The step is passed on by reference, so a caller can see both the value written on success and
// that a refused or empty request left it alone.
template <typename T>
void* Alloc2d(int width, int height, int& step, eChannelsType layout) {
  return ippiMalloc(static_cast<T*>(nullptr), width, height, step, layout);
}
// Source and destination keep separate byte steps, as the two images may have different row
// padding.
template <typename T>
void Copy2d(const void* source, int sourceStep, void* destination, int destinationStep,
            IppiSize size, eChannelsType layout) {
  ippiCopy(static_cast<const T*>(source), sourceStep, static_cast<T*>(destination),
           destinationStep, size, layout);
}

// Writes seed + 37 * i modulo 256, for example 5, 42, 79 for seed 5. As 37 is odd, the values
// repeat only after 256 bytes, so data shifted by fewer bytes does not match. It also serves to
// touch every byte of a fresh block.
void FillPattern(void* block, std::size_t bytes, unsigned seed) {
  auto* p = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(seed + i * 37u);
}

}  // namespace

// ---- 1-D allocation ---------------------------------------------------------------------------

TEST_F(MemallocTrace, OneDimensionalAllocationRouting) {
  struct Case {
    const char* type;
    void* (*alloc)(int);
    std::size_t elementBytes;
    const char* entry;
  };
  // The entry need not carry the name of the type: Ipp64u is expected to be served by the 64s
  // entry, which has the same element width.
  const Case cases[] = {
      {"Ipp8u", Alloc1d<Ipp8u>, 1, "ippsMalloc_8u"},
      {"Ipp8s", Alloc1d<Ipp8s>, 1, "ippsMalloc_8s"},
      {"Ipp16u", Alloc1d<Ipp16u>, 2, "ippsMalloc_16u"},
      {"Ipp16s", Alloc1d<Ipp16s>, 2, "ippsMalloc_16s"},
      {"Ipp32u", Alloc1d<Ipp32u>, 4, "ippsMalloc_32u"},
      {"Ipp32s", Alloc1d<Ipp32s>, 4, "ippsMalloc_32s"},
      {"Ipp32f", Alloc1d<Ipp32f>, 4, "ippsMalloc_32f"},
      {"Ipp64u", Alloc1d<Ipp64u>, 8, "ippsMalloc_64s"},
      {"Ipp64s", Alloc1d<Ipp64s>, 8, "ippsMalloc_64s"},
      {"Ipp64f", Alloc1d<Ipp64f>, 8, "ippsMalloc_64f"},
      {"Ipp8sc", Alloc1d<Ipp8sc>, 2, "ippsMalloc_8sc"},
      {"Ipp16sc", Alloc1d<Ipp16sc>, 4, "ippsMalloc_16sc"},
      {"Ipp32sc", Alloc1d<Ipp32sc>, 8, "ippsMalloc_32sc"},
      {"Ipp32fc", Alloc1d<Ipp32fc>, 8, "ippsMalloc_32fc"},
      {"Ipp64sc", Alloc1d<Ipp64sc>, 16, "ippsMalloc_64sc"},
      {"Ipp64fc", Alloc1d<Ipp64fc>, 16, "ippsMalloc_64fc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The failure checks at the end of a row are not drained by Served(), so what they logged must
    // be dropped before the next row.
    g_calls.clear();
    const long long freed = ipprtFreedBlocks();
    void* block = c.alloc(5);
    ASSERT_NE(block, nullptr);
    // The runtime must be given the element count, not a byte count: 5 for every type, even where
    // an element has 16 bytes.
    EXPECT_EQ(Served(), (std::vector<Call>{{c.entry, 5, 0}}));
    FillPattern(block, 5 * c.elementBytes, 1);  // the whole block is writable
    IppsFree(block);
    EXPECT_EQ(ipprtFreedBlocks(), freed + 1);

    // A zero count never reaches the runtime.
    EXPECT_EQ(c.alloc(0), nullptr);
    EXPECT_TRUE(Served().empty());

    // Taken before both refused requests below; the unchanged counter at the end shows that
    // neither left a block behind.
    const long long allocated = ipprtAllocatedBlocks();
    EXPECT_EQ(BareThrownMessage([&] { c.alloc(-1); }), "Error Message: Illegal input value");
    EXPECT_TRUE(Served().empty());
    // Starts at a value other than the expected 0, so the check below proves that the thrown code
    // was stored.
    int code = -1;
    // Makes the next runtime allocation fail. The request below uses this up, as the following row
    // expects its first allocation to succeed.
    ipprtFailAllocations(1);
    EXPECT_EQ(BareThrownMessage([&] { c.alloc(5); }, &code),
              "Error Message: Memory allocation failed");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
  }
}

// ---- 2-D allocation ---------------------------------------------------------------------------

namespace {
using Alloc2dFn = void* (*)(int, int, int&, eChannelsType);

// One route of a 2-D allocation. The runtime is expected to see width * widthFactor and height *
// rowFactor: a 10 x 4 image of Ipp64fc is requested as 40 x 4 pixels of 32f, and a 10 x 4 image of
// Ipp8u in layout P3 as 10 x 12 pixels of one channel.
struct Alloc2dCase {
  const char* type;
  Alloc2dFn alloc;
  std::size_t elementBytes;
  eChannelsType layout;
  const char* entry;
  int widthFactor;  // runtime pixels per element
  int rowFactor;    // runtime rows per image row (planes)
};

// Gives the elements that lie side by side for one pixel. Planar layouts fall under the default of
// 1, since a row of one plane holds a single element per pixel; their further planes are counted
// as rows through rowFactor.
int ChannelsPerPixel(eChannelsType layout) {
  switch (layout) {
    case C2: return 2;
    case C3: return 3;
    case C4:
    case AC4: return 4;
    default: return 1;
  }
}
}  // namespace

TEST_F(MemallocTrace, TwoDimensionalAllocationRouting) {
  // Types without an entry of their own borrow one of equal pixel size: Ipp8s uses 8u, Ipp32u and
  // Ipp16sc use 32s. AC4 allocates through the C4 entry, except for Ipp32sc and Ipp32fc, which
  // have AC4 entries. Element types of 8 and 16 bytes listed with 32f are served for C1 only.
  const Alloc2dCase cases[] = {
      {"Ipp8u", Alloc2d<Ipp8u>, 1, C1, "ippiMalloc_8u_C1", 1, 1},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, C2, "ippiMalloc_8u_C2", 1, 1},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, C3, "ippiMalloc_8u_C3", 1, 1},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, C4, "ippiMalloc_8u_C4", 1, 1},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, AC4, "ippiMalloc_8u_C4", 1, 1},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, P3, "ippiMalloc_8u_C1", 1, 3},
      {"Ipp8u", Alloc2d<Ipp8u>, 1, P4, "ippiMalloc_8u_C1", 1, 4},
      {"Ipp8s", Alloc2d<Ipp8s>, 1, C1, "ippiMalloc_8u_C1", 1, 1},
      {"Ipp8s", Alloc2d<Ipp8s>, 1, AC4, "ippiMalloc_8u_C4", 1, 1},
      {"Ipp16u", Alloc2d<Ipp16u>, 2, C1, "ippiMalloc_16u_C1", 1, 1},
      {"Ipp16u", Alloc2d<Ipp16u>, 2, C2, "ippiMalloc_16u_C2", 1, 1},
      {"Ipp16u", Alloc2d<Ipp16u>, 2, AC4, "ippiMalloc_16u_C4", 1, 1},
      {"Ipp16u", Alloc2d<Ipp16u>, 2, P3, "ippiMalloc_16u_C1", 1, 3},
      {"Ipp16s", Alloc2d<Ipp16s>, 2, C3, "ippiMalloc_16s_C3", 1, 1},
      {"Ipp16s", Alloc2d<Ipp16s>, 2, AC4, "ippiMalloc_16s_C4", 1, 1},
      {"Ipp16s", Alloc2d<Ipp16s>, 2, P4, "ippiMalloc_16s_C1", 1, 4},
      {"Ipp32u", Alloc2d<Ipp32u>, 4, C1, "ippiMalloc_32s_C1", 1, 1},
      {"Ipp32u", Alloc2d<Ipp32u>, 4, AC4, "ippiMalloc_32s_C4", 1, 1},
      {"Ipp32u", Alloc2d<Ipp32u>, 4, P3, "ippiMalloc_32s_C1", 1, 3},
      {"Ipp32s", Alloc2d<Ipp32s>, 4, C2, "ippiMalloc_32s_C2", 1, 1},
      {"Ipp32s", Alloc2d<Ipp32s>, 4, AC4, "ippiMalloc_32s_C4", 1, 1},
      {"Ipp32f", Alloc2d<Ipp32f>, 4, C1, "ippiMalloc_32f_C1", 1, 1},
      {"Ipp32f", Alloc2d<Ipp32f>, 4, C4, "ippiMalloc_32f_C4", 1, 1},
      {"Ipp32f", Alloc2d<Ipp32f>, 4, AC4, "ippiMalloc_32f_C4", 1, 1},
      {"Ipp32f", Alloc2d<Ipp32f>, 4, P3, "ippiMalloc_32f_C1", 1, 3},
      {"Ipp32f", Alloc2d<Ipp32f>, 4, P4, "ippiMalloc_32f_C1", 1, 4},
      {"Ipp16sc", Alloc2d<Ipp16sc>, 4, C1, "ippiMalloc_32s_C1", 1, 1},
      {"Ipp16sc", Alloc2d<Ipp16sc>, 4, C4, "ippiMalloc_32s_C4", 1, 1},
      {"Ipp16sc", Alloc2d<Ipp16sc>, 4, P4, "ippiMalloc_32s_C1", 1, 4},
      {"Ipp32sc", Alloc2d<Ipp32sc>, 8, C1, "ippiMalloc_32sc_C1", 1, 1},
      {"Ipp32sc", Alloc2d<Ipp32sc>, 8, C3, "ippiMalloc_32sc_C3", 1, 1},
      {"Ipp32sc", Alloc2d<Ipp32sc>, 8, AC4, "ippiMalloc_32sc_AC4", 1, 1},
      {"Ipp32sc", Alloc2d<Ipp32sc>, 8, P3, "ippiMalloc_32sc_C1", 1, 3},
      {"Ipp32fc", Alloc2d<Ipp32fc>, 8, C2, "ippiMalloc_32fc_C2", 1, 1},
      {"Ipp32fc", Alloc2d<Ipp32fc>, 8, AC4, "ippiMalloc_32fc_AC4", 1, 1},
      {"Ipp32fc", Alloc2d<Ipp32fc>, 8, P4, "ippiMalloc_32fc_C1", 1, 4},
      {"Ipp64u", Alloc2d<Ipp64u>, 8, C1, "ippiMalloc_32f_C1", 2, 1},
      {"Ipp64s", Alloc2d<Ipp64s>, 8, C1, "ippiMalloc_32f_C1", 2, 1},
      {"Ipp64f", Alloc2d<Ipp64f>, 8, C1, "ippiMalloc_32f_C1", 2, 1},
      {"Ipp64sc", Alloc2d<Ipp64sc>, 16, C1, "ippiMalloc_32f_C1", 4, 1},
      {"Ipp64fc", Alloc2d<Ipp64fc>, 16, C1, "ippiMalloc_32f_C1", 4, 1},
  };
  const int width = 10, height = 4;
  for (const Alloc2dCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " layout " + std::to_string(c.layout));
    g_calls.clear();
    const long long freed = ipprtFreedBlocks();
    int step = -1;
    void* block = c.alloc(width, height, step, c.layout);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Served(), (std::vector<Call>{{c.entry, width * c.widthFactor, height * c.rowFactor}}));
    // Every row of every plane holds a whole row of pixels at the reported step.
    const std::size_t rowBytes = width * c.elementBytes * ChannelsPerPixel(c.layout);
    // Must stop the test here: with a step shorter than a row, the writes below could run past the
    // end of the last row.
    ASSERT_GE(static_cast<std::size_t>(step), rowBytes);
    // Walks the planes as further rows of the same block, so P3 with height 4 touches 12 rows. The
    // cast keeps the byte offset from being computed in int.
    for (int row = 0; row < height * c.rowFactor; ++row)
      FillPattern(static_cast<char*>(block) + static_cast<std::ptrdiff_t>(row) * step, rowBytes,
                  row);
    IppiFree(block);
    EXPECT_EQ(ipprtFreedBlocks(), freed + 1);

    // Failure of the runtime allocation, on every route.
    const long long allocated = ipprtAllocatedBlocks();
    // Armed only now, after the successful request, so that the same route is checked again with a
    // runtime that returns no memory.
    ipprtFailAllocations(1);
    int code = -1;
    EXPECT_EQ(BareThrownMessage([&] { c.alloc(width, height, step, c.layout); }, &code),
              "Error Message: Memory allocation failed");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
  }
}

TEST_F(MemallocTrace, TwoDimensionalAllocationRefusesUnservedLayouts) {
  struct Case {
    const char* type;
    Alloc2dFn alloc;
    eChannelsType layout;
  };
  // Covers layouts that no type here is served for, layouts that only certain types lack, such as
  // C3 for Ipp64f, and numbers cast to the enumeration, which must be refused like any other
  // layout.
  const Case cases[] = {
      {"Ipp16sc", Alloc2d<Ipp16sc>, AC4},  {"Ipp64f", Alloc2d<Ipp64f>, C3},
      {"Ipp64f", Alloc2d<Ipp64f>, P3},     {"Ipp64u", Alloc2d<Ipp64u>, C2},
      {"Ipp64s", Alloc2d<Ipp64s>, AC4},    {"Ipp64fc", Alloc2d<Ipp64fc>, P4},
      {"Ipp64sc", Alloc2d<Ipp64sc>, C4},   {"Ipp8u", Alloc2d<Ipp8u>, C2B},
      {"Ipp8u", Alloc2d<Ipp8u>, C1B},      {"Ipp16s", Alloc2d<Ipp16s>, P2},
      {"Ipp32f", Alloc2d<Ipp32f>, P5},     {"Ipp32f", Alloc2d<Ipp32f>, P3B},
      {"Ipp32fc", Alloc2d<Ipp32fc>, P2B},  {"Ipp32s", Alloc2d<Ipp32s>, P4B},
      {"Ipp32f", Alloc2d<Ipp32f>, static_cast<eChannelsType>(14)},
      {"Ipp8u", Alloc2d<Ipp8u>, static_cast<eChannelsType>(15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " layout " + std::to_string(c.layout));
    g_calls.clear();
    int step = -1;
    int code = -1;
    EXPECT_EQ(BareThrownMessage([&] { c.alloc(3, 2, step, c.layout); }, &code),
              "Error Message: unsupported channels number");
    EXPECT_EQ(code, 0);
    // The layout has to be refused before any runtime allocation; otherwise a block could be
    // allocated and then lost when the exception is thrown.
    EXPECT_TRUE(Served().empty());
  }
}

TEST_F(MemallocTrace, TwoDimensionalAllocationSizeChecks) {
  // Zero extents give null without touching the runtime or the step.
  for (auto [width, height] : {std::pair<int, int>{0, 4}, {4, 0}, {0, 0}}) {
    // An unlikely step value, so that a write of 0 or of a real step would be noticed.
    int step = -7;
    EXPECT_EQ(ippiMalloc(static_cast<Ipp32f*>(nullptr), width, height, step, C1), nullptr);
    // Repeats the check on a type whose width is multiplied by four, as it takes a different route
    // from Ipp32f.
    EXPECT_EQ(ippiMalloc(static_cast<Ipp64fc*>(nullptr), width, height, step, C1), nullptr);
    EXPECT_EQ(step, -7);
  }
  EXPECT_TRUE(Served().empty());

  // Negative extents, and extents whose runtime width, row count or row step overflows 32 bits.
  struct Case {
    const char* what;
    Alloc2dFn alloc;
    int width, height;
    eChannelsType layout;
  };
  // The large extents are chosen just past the limit: 4 * 2^29 is 2^31, 2 * (2^30 + 1) is 2^31 +
  // 2, a row of 2^28 pixels with four 4-byte channels has 2^32 bytes, and 3 * 715827883 rows make
  // 2147483649. Each product has to be checked before it is narrowed to int, or the runtime would
  // be asked for a wrong size.
  const Case cases[] = {
      {"negative width", Alloc2d<Ipp8u>, -1, 4, C1},
      {"negative height", Alloc2d<Ipp32f>, 4, -1, C1},
      {"negative width of a wide type", Alloc2d<Ipp64f>, INT_MIN, 4, C1},
      {"four times the width", Alloc2d<Ipp64fc>, 1 << 29, 1, C1},
      {"twice the width", Alloc2d<Ipp64f>, (1 << 30) + 1, 1, C1},
      {"row step", Alloc2d<Ipp32f>, 1 << 28, 1, C4},
      {"planes as rows", Alloc2d<Ipp8u>, 4, INT_MAX / 3 + 1, P3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int step = 0;
    EXPECT_EQ(BareThrownMessage([&] { c.alloc(c.width, c.height, step, c.layout); }),
              "Error Message: Illegal input value");
    // An empty log shows that the wrapper itself refuses these sizes and does not leave them to
    // the runtime.
    EXPECT_TRUE(Served().empty());
  }
}

// ---- Run-time typed allocation ----------------------------------------------------------------

TEST_F(MemallocTrace, MemAllocTypeRouting) {
  struct Case {
    int code;
    const char* entry;
    std::size_t elementBytes;
  };
  // The type is chosen by its numeric code at run time, so the table fixes the numbers themselves
  // and not the enumerator names.
  const Case cases[] = {
      {1, "ippsMalloc_8u", 1},     {3, "ippsMalloc_8s", 1},    {5, "ippsMalloc_16u", 2},
      {7, "ippsMalloc_16s", 2},    {8, "ippsMalloc_16sc", 4},  {9, "ippsMalloc_32u", 4},
      {11, "ippsMalloc_32s", 4},   {12, "ippsMalloc_32sc", 8}, {13, "ippsMalloc_32f", 4},
      {14, "ippsMalloc_32fc", 8},  {19, "ippsMalloc_64f", 8},  {20, "ippsMalloc_64fc", 16},
  };
  // Its address is a known non-null pointer. It tells a block that was set to null from one that
  // was left as it was.
  int sentinel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    g_calls.clear();
    const IppDataType type = static_cast<IppDataType>(c.code);
    void* block = nullptr;
    MemAllocType(block, type, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Served(), (std::vector<Call>{{c.entry, 8, 0}}));
    FillPattern(block, 8 * c.elementBytes, 3);
    IppsFree(block);

    // A zero count must overwrite the old pointer with null; leaving it would let the caller take
    // a stale address for a new block.
    block = &sentinel;
    MemAllocType(block, type, 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_TRUE(Served().empty());

    // The count is unsigned here but the runtime entries take an int: 2147483648 and 4294967295 do
    // not fit and would turn negative, so they must be refused before the conversion.
    for (unsigned int huge : {static_cast<unsigned int>(INT_MAX) + 1u, UINT_MAX}) {
      EXPECT_EQ(BareThrownMessage([&] { MemAllocType(block, type, huge); }),
                "Error Message: Illegal input value");
    }
    EXPECT_TRUE(Served().empty());

    ipprtFailAllocations(1);
    block = &sentinel;
    EXPECT_EQ(BareThrownMessage([&] { MemAllocType(block, type, 8); }),
              "Error Message: Memory allocation failed");
    // A failed allocation leaves the caller's pointer unchanged, unlike a zero count, which sets
    // it to null.
    EXPECT_EQ(block, &sentinel);
  }
}

// The text starts with a capital letter here, while ippiCopyType throws "unknown type". The two
// messages differ on purpose of the checks and must be kept apart.
TEST_F(MemallocTrace, MemAllocTypeRefusesUnservedCodesWithCapitalU) {
  // Up to 21 these are exactly the codes missing from the routing table above, so a newly served
  // code has to move from this list to that one.
  for (int code : {0, 2, 4, 6, 10, 15, 16, 17, 18, 21, 31}) {
    SCOPED_TRACE(code);
    void* block = nullptr;
    EXPECT_EQ(BareThrownMessage([&] { MemAllocType(block, static_cast<IppDataType>(code), 8); }),
              "Error Message: Unknown type");
    EXPECT_EQ(block, nullptr);
  }
  EXPECT_TRUE(Served().empty());
}

// ---- 1-D copies and fills ---------------------------------------------------------------------

namespace {
// Holds the copy and the fill of one type behind untyped pointers, together with the runtime entry
// each is expected to reach.
struct CopySetCase {
  const char* type;
  const char* copyEntry;
  const char* setEntry;
  std::function<void(const void*, void*, int)> copy;
  std::function<void(void*, const void*, int)> set;  // value given by its bytes
  std::size_t elementBytes;
};

// Builds a table row for T. The lambdas capture nothing and restore the type from the template
// argument, so size, copy and fill of a row cannot disagree about it.
template <typename T>
CopySetCase MakeCopySetCase(const char* type, const char* copyEntry, const char* setEntry) {
  return {type,
          copyEntry,
          setEntry,
          [](const void* s, void* d, int n) {
            ippsCopy(static_cast<const T*>(s), static_cast<T*>(d), n);
          },
          [](void* d, const void* value, int n) {
            T v;
            // The value arrives as raw bytes in a buffer that is not a T, so it is copied into a
            // real T before being passed by value.
            std::memcpy(&v, value, sizeof v);
            ippsSet(static_cast<T*>(d), v, n);
          },
          sizeof(T)};
}
}  // namespace

TEST_F(MemallocTrace, CopyAndSetRouteByWidth) {
  // Unsigned types, and Ipp8s, are expected to go through the entry of equal width and other
  // signedness. This works because a copy or a fill only moves bits.
  const CopySetCase cases[] = {
      MakeCopySetCase<Ipp8u>("Ipp8u", "ippsCopy_8u", "ippsSet_8u"),
      MakeCopySetCase<Ipp8s>("Ipp8s", "ippsCopy_8u", "ippsSet_8u"),
      MakeCopySetCase<Ipp16u>("Ipp16u", "ippsCopy_16s", "ippsSet_16s"),
      MakeCopySetCase<Ipp16s>("Ipp16s", "ippsCopy_16s", "ippsSet_16s"),
      MakeCopySetCase<Ipp32u>("Ipp32u", "ippsCopy_32s", "ippsSet_32s"),
      MakeCopySetCase<Ipp32s>("Ipp32s", "ippsCopy_32s", "ippsSet_32s"),
      MakeCopySetCase<Ipp32f>("Ipp32f", "ippsCopy_32f", "ippsSet_32f"),
      MakeCopySetCase<Ipp64u>("Ipp64u", "ippsCopy_64s", "ippsSet_64s"),
      MakeCopySetCase<Ipp64s>("Ipp64s", "ippsCopy_64s", "ippsSet_64s"),
      MakeCopySetCase<Ipp64f>("Ipp64f", "ippsCopy_64f", "ippsSet_64f"),
      MakeCopySetCase<Ipp16sc>("Ipp16sc", "ippsCopy_16sc", "ippsSet_16sc"),
      MakeCopySetCase<Ipp32sc>("Ipp32sc", "ippsCopy_32sc", "ippsSet_32sc"),
      MakeCopySetCase<Ipp32fc>("Ipp32fc", "ippsCopy_32fc", "ippsSet_32fc"),
      MakeCopySetCase<Ipp64fc>("Ipp64fc", "ippsCopy_64fc", "ippsSet_64fc"),
  };
  const int n = 6;
  for (const CopySetCase& c : cases) {
    SCOPED_TRACE(c.type);
    g_calls.clear();
    const std::size_t bytes = n * c.elementBytes;
    // Both buffers have 16 spare bytes. The source pattern goes on into them, so copying one
    // element too many would change destination[bytes]: for Ipp8u that is byte 6, where the source
    // holds 5 + 6 * 37 = 227 and the destination must keep 0.
    std::vector<unsigned char> source(bytes + 16), destination(bytes + 16, 0);
    FillPattern(source.data(), source.size(), 5);

    // Copies move the bits of exactly n elements (unsigned extremes included).
    c.copy(source.data(), destination.data(), n);
    EXPECT_EQ(Served(), (std::vector<Call>{{c.copyEntry, n, 0}}));
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), bytes), 0);
    EXPECT_EQ(destination[bytes], 0);

    // Fills write the value's bit pattern into each of n elements.
    std::vector<unsigned char> value(c.elementBytes, 0xFF);
    // Gives the bytes 80 FF FF ..., or just 80 for one-byte types. On a little-endian machine this
    // is a NaN for Ipp32f, so the results are compared with memcmp, as a NaN is unequal even to
    // itself.
    value[0] = 0x80;
    c.set(destination.data(), value.data(), n);
    EXPECT_EQ(Served(), (std::vector<Call>{{c.setEntry, n, 0}}));
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(std::memcmp(destination.data() + i * c.elementBytes, value.data(), c.elementBytes),
                0);
    EXPECT_EQ(destination[bytes], 0);

    // The count passes unchanged and the runtime's refusal comes back as its status.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { c.copy(source.data(), destination.data(), -1); },
             [&] { c.set(destination.data(), value.data(), -1); }}) {
      int code = 0;
      EXPECT_EQ(BareThrownMessage(call, &code), StatusMessage(ippStsSizeErr));
      // The code is the status plus 100000, which tells a runtime refusal from the wrappers' own
      // refusals, whose code is 0 in these tests.
      EXPECT_EQ(code, 100000 + ippStsSizeErr);
    }
    int code = 0;
    EXPECT_EQ(BareThrownMessage([&] { c.copy(nullptr, destination.data(), n); }, &code),
              StatusMessage(ippStsNullPtrErr));
    EXPECT_EQ(code, 100000 + ippStsNullPtrErr);
  }
}

// ---- 2-D copies -------------------------------------------------------------------------------

namespace {
using Copy2dFn = void (*)(const void*, int, void*, int, IppiSize, eChannelsType);

// One route of a 2-D copy. Where code is not -1, the same row is run a second time through
// ippiCopyType, which must behave the same as the typed overload.
struct Copy2dCase {
  const char* type;
  Copy2dFn copy;
  int code;  // type code for ippiCopyType, -1 where it has none
  std::size_t elementBytes;
  eChannelsType layout;
  const char* entry;
  bool byRows;  // one 1-D copy per row instead of one 2-D copy
};
}  // namespace

TEST_F(MemallocTrace, TwoDimensionalCopyRouting) {
  // The 32-bit integer types are copied by the 32f entries, so the byte comparison below also
  // proves that no bits change on the way. Types marked as copied by rows are served for C1 only.
  const Copy2dCase cases[] = {
      {"Ipp8u", Copy2d<Ipp8u>, 1, 1, C1, "ippiCopy_8u_C1R", false},
      {"Ipp8u", Copy2d<Ipp8u>, 1, 1, C3, "ippiCopy_8u_C3R", false},
      {"Ipp8u", Copy2d<Ipp8u>, 1, 1, C4, "ippiCopy_8u_C4R", false},
      {"Ipp8u", Copy2d<Ipp8u>, 1, 1, AC4, "ippiCopy_8u_AC4R", false},
      {"Ipp8s", Copy2d<Ipp8s>, 3, 1, C1, "ippiCopy_8u_C1R", false},
      {"Ipp8s", Copy2d<Ipp8s>, 3, 1, AC4, "ippiCopy_8u_AC4R", false},
      {"Ipp16u", Copy2d<Ipp16u>, 5, 2, C1, "ippiCopy_16s_C1R", false},
      {"Ipp16u", Copy2d<Ipp16u>, 5, 2, C4, "ippiCopy_16s_C4R", false},
      {"Ipp16s", Copy2d<Ipp16s>, 7, 2, C3, "ippiCopy_16s_C3R", false},
      {"Ipp16s", Copy2d<Ipp16s>, 7, 2, AC4, "ippiCopy_16s_AC4R", false},
      {"Ipp32u", Copy2d<Ipp32u>, 9, 4, C1, "ippiCopy_32f_C1R", false},
      {"Ipp32u", Copy2d<Ipp32u>, 9, 4, AC4, "ippiCopy_32f_AC4R", false},
      {"Ipp32s", Copy2d<Ipp32s>, 11, 4, C3, "ippiCopy_32f_C3R", false},
      {"Ipp32f", Copy2d<Ipp32f>, 13, 4, C1, "ippiCopy_32f_C1R", false},
      {"Ipp32f", Copy2d<Ipp32f>, 13, 4, C4, "ippiCopy_32f_C4R", false},
      {"Ipp32f", Copy2d<Ipp32f>, 13, 4, AC4, "ippiCopy_32f_AC4R", false},
      {"Ipp16sc", Copy2d<Ipp16sc>, 8, 4, C1, "ippsCopy_16sc", true},
      {"Ipp32sc", Copy2d<Ipp32sc>, 12, 8, C1, "ippsCopy_32sc", true},
      {"Ipp32fc", Copy2d<Ipp32fc>, 14, 8, C1, "ippsCopy_32fc", true},
      {"Ipp64u", Copy2d<Ipp64u>, -1, 8, C1, "ippsCopy_64s", true},
      {"Ipp64s", Copy2d<Ipp64s>, -1, 8, C1, "ippsCopy_64s", true},
      {"Ipp64f", Copy2d<Ipp64f>, 19, 8, C1, "ippsCopy_64f", true},
      {"Ipp64fc", Copy2d<Ipp64fc>, 20, 16, C1, "ippsCopy_64fc", true},
  };
  const int width = 3, height = 4;
  for (const Copy2dCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " layout " + std::to_string(c.layout));
    g_calls.clear();
    const int channels = ChannelsPerPixel(c.layout);
    const std::size_t pixelBytes = c.elementBytes * channels;
    const std::size_t rowBytes = width * pixelBytes;
    // Different steps on both sides, each with padding that must stay untouched.
    const int sourceStep = static_cast<int>(rowBytes + 8);
    // Unequal steps catch a mix-up of the two sides: for Ipp8u in C1 a row has 3 bytes, the source
    // step is 11 and the destination step 27.
    const int destinationStep = static_cast<int>(rowBytes + 24);
    std::vector<Call> expected;
    if (c.byRows) {
      // Four rows give four calls with count 3 each, where a true 2-D entry gives one call with 3
      // and 4.
      expected.assign(height, Call{c.entry, width, 0});
    } else {
      expected.push_back({c.entry, width, height});
    }
    // AC4 copies the three colour channels of each pixel and leaves alpha alone.
    const std::size_t copiedPerPixel = c.layout == AC4 ? 3 * c.elementBytes : pixelBytes;

    // Runs one copy on fresh buffers and checks its calls, pixels and padding. The buffers are
    // made anew each time, so bytes left by the typed copy cannot make the ippiCopyType run pass.
    const auto run = [&](const std::function<void(const void*, void*)>& copy) {
      std::vector<unsigned char> source(sourceStep * height);
      std::vector<unsigned char> destination(destinationStep * height, 0xEE);
      FillPattern(source.data(), source.size(), 11);
      copy(source.data(), destination.data());
      EXPECT_EQ(Served(), expected);
      for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
          const unsigned char* from = source.data() + row * sourceStep + x * pixelBytes;
          const unsigned char* to = destination.data() + row * destinationStep + x * pixelBytes;
          EXPECT_EQ(std::memcmp(from, to, copiedPerPixel), 0) << "row " << row << " x " << x;
          // The loop has work only for AC4, where the fourth element of each destination pixel
          // must keep its filler; for other layouts copiedPerPixel equals pixelBytes.
          for (std::size_t k = copiedPerPixel; k < pixelBytes; ++k) EXPECT_EQ(to[k], 0xEE);
        }
        // The fatal check is allowed because the lambda returns nothing. It leaves only the
        // lambda, so one overrun does not report every padding byte.
        for (std::size_t k = rowBytes; k < static_cast<std::size_t>(destinationStep); ++k)
          ASSERT_EQ(destination[row * destinationStep + k], 0xEE) << "padding of row " << row;
      }
    };
    run([&](const void* s, void* d) {
      c.copy(s, sourceStep, d, destinationStep, IppiSize{width, height}, c.layout);
    });
    if (c.code >= 0) {
      SCOPED_TRACE("ippiCopyType");
      run([&](const void* s, void* d) {
        ippiCopyType(static_cast<IppDataType>(c.code), s, sourceStep, d, destinationStep,
                     IppiSize{width, height}, c.layout);
      });
    }

    // Zero extents copy nothing and never reach the runtime.
    for (IppiSize empty : {IppiSize{0, height}, IppiSize{width, 0}}) {
      // Null pointers are passed on purpose: an empty size must be noticed before the pointers
      // matter, or the null source would be reported.
      c.copy(nullptr, sourceStep, nullptr, destinationStep, empty, c.layout);
    }
    EXPECT_TRUE(Served().empty());

    // Runtime statuses come back as exceptions: a null source, and a negative width.
    unsigned char buffer[64] = {};
    int code = 0;
    // One pixel with a step of 16 is enough for every row of the table, as the widest pixel,
    // Ipp64fc or a four-channel 32-bit one, has 16 bytes.
    EXPECT_EQ(BareThrownMessage([&] { c.copy(nullptr, 16, buffer, 16, IppiSize{1, 1}, c.layout); },
                                &code),
              StatusMessage(ippStsNullPtrErr));
    EXPECT_EQ(code, 100000 + ippStsNullPtrErr);
    // The width is the negative extent, since a row-by-row copy passes it to the runtime as a
    // count. A negative height behaves differently there and has its own test below.
    EXPECT_EQ(BareThrownMessage(
                  [&] { c.copy(buffer, 16, buffer + 32, 16, IppiSize{-1, 1}, c.layout); }, &code),
              StatusMessage(ippStsSizeErr));
    EXPECT_EQ(code, 100000 + ippStsSizeErr);
  }
}

TEST_F(MemallocTrace, TwoDimensionalCopyRefusals) {
  struct Case {
    const char* type;
    Copy2dFn copy;
    eChannelsType layout;
    const char* message;
  };
  // Ipp64sc has its own message whatever the layout, because no copy exists for it at all; the
  // other types fail only for the layout given.
  const Case cases[] = {
      {"Ipp8u", Copy2d<Ipp8u>, C2, "Error Message: unsupported channels number"},
      {"Ipp8s", Copy2d<Ipp8s>, P3, "Error Message: unsupported channels number"},
      {"Ipp16u", Copy2d<Ipp16u>, C1B, "Error Message: unsupported channels number"},
      {"Ipp16s", Copy2d<Ipp16s>, C2B, "Error Message: unsupported channels number"},
      {"Ipp32u", Copy2d<Ipp32u>, P4, "Error Message: unsupported channels number"},
      {"Ipp32s", Copy2d<Ipp32s>, P2, "Error Message: unsupported channels number"},
      {"Ipp32f", Copy2d<Ipp32f>, P5, "Error Message: unsupported channels number"},
      {"Ipp32f", Copy2d<Ipp32f>, static_cast<eChannelsType>(14),
       "Error Message: unsupported channels number"},
      {"Ipp64f", Copy2d<Ipp64f>, C3, "Error Message: unsupported channels number"},
      {"Ipp64u", Copy2d<Ipp64u>, AC4, "Error Message: unsupported channels number"},
      {"Ipp16sc", Copy2d<Ipp16sc>, C4, "Error Message: unsupported channels number"},
      {"Ipp32sc", Copy2d<Ipp32sc>, C2, "Error Message: unsupported channels number"},
      {"Ipp32fc", Copy2d<Ipp32fc>, P3, "Error Message: unsupported channels number"},
      {"Ipp64fc", Copy2d<Ipp64fc>, C1B, "Error Message: unsupported channels number"},
      {"Ipp64sc", Copy2d<Ipp64sc>, C1, "Error Message: unsupported function"},
      {"Ipp64sc", Copy2d<Ipp64sc>, C3, "Error Message: unsupported function"},
  };
  // The first source byte is 1 and the destination is zero, so destination[0] shows whether a
  // refused copy wrote anything.
  unsigned char source[256] = {1}, destination[256] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " layout " + std::to_string(c.layout));
    g_calls.clear();
    int code = -1;
    EXPECT_EQ(BareThrownMessage(
                  [&] { c.copy(source, 64, destination, 64, IppiSize{2, 2}, c.layout); }, &code),
              c.message);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Served().empty());
    EXPECT_EQ(destination[0], 0);
  }
  // The 16-byte signed complex copy fails whatever its arguments.
  EXPECT_EQ(BareThrownMessage([] { Copy2d<Ipp64sc>(nullptr, 0, nullptr, 0, IppiSize{0, 0}, C1); }),
            "Error Message: unsupported function");
}

TEST_F(MemallocTrace, RowByRowCopySkipsNonPositiveHeights) {
  Ipp64f source[4] = {1, 2, 3, 4};
  Ipp64f destination[4] = {};
  // With height -2 there is no row to copy, so the call must return without an exception. The step
  // of 32 bytes is exactly four Ipp64f elements.
  ippiCopy(source, 32, destination, 32, IppiSize{4, -2}, C1);
  EXPECT_TRUE(Served().empty());
  EXPECT_EQ(destination[0], 0.0);
}

TEST_F(MemallocTrace, CopyTypeRefusesUnservedCodesWithLowerCaseU) {
  unsigned char source[64] = {}, destination[64] = {};
  // The same codes that MemAllocType refuses, so allocation and copy are held to one set of served
  // types.
  for (int code : {0, 2, 4, 6, 10, 15, 16, 17, 18, 21, 31}) {
    SCOPED_TRACE(code);
    int thrownCode = -1;
    EXPECT_EQ(BareThrownMessage(
                  [&] {
                    ippiCopyType(static_cast<IppDataType>(code), source, 16, destination, 16,
                                 IppiSize{1, 1}, C1);
                  },
                  &thrownCode),
              "Error Message: unknown type");
    // These refusals come from the wrapper and carry code 0, not a runtime status with the 100000
    // offset.
    EXPECT_EQ(thrownCode, 0);
  }
  EXPECT_TRUE(Served().empty());
}

// ---- Release ----------------------------------------------------------------------------------

TEST_F(MemallocTrace, FreesReleaseEachBlockOnceThroughItsKind) {
  // Only the difference from this count is compared, because earlier tests in the same process
  // have freed blocks as well.
  const long long freed = ipprtFreedBlocks();
  int step = 0;
  void* image = ippiMalloc(static_cast<Ipp8u*>(nullptr), 4, 4, step, C1);
  void* signal = ippsMalloc(static_cast<Ipp8u*>(nullptr), 4);
  // Drops the two allocation calls, so that the whole log can be compared with the releases alone.
  g_calls.clear();
  IppiFree(image);
  IppsFree(signal);
  // Null is still handed to the runtime, which logs the call but does not count a freed block:
  // four calls, but only two blocks more.
  IppsFree(nullptr);
  IppiFree(nullptr);
  EXPECT_EQ(ipprtFreedBlocks(), freed + 2);
  // Reads g_calls itself, since Served() would filter out these very entries. The order also shows
  // that image and signal blocks each go to the release entry of their own kind.
  EXPECT_EQ(g_calls, (std::vector<Call>{
                         {"ippiFree", 0, 0}, {"ippsFree", 0, 0}, {"ippsFree", 0, 0},
                         {"ippiFree", 0, 0}}));
}
