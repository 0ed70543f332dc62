// End to end through our host layer: arrays of every kind are created, queried, filled, duplicated
// and destroyed through the bridge's exports alone; the host's test controls only register
// functions, read warnings and count live arrays.

#include <mxbridge/mxbridge.h>
#include <mxhost/HostTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The C linkage keeps the name unmangled, so that it matches the definition compiled as C.
extern "C" int mxbridge_c_round_trip(void);

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every test must leave the host as it found it: no array leaked, no function or warning left.
class BridgeHost : public ::testing::Test {
protected:
  // Taken before the test body runs, so arrays that were already alive do not count against the
  // test.
  void SetUp() override { liveAtStart_ = mxhost::LiveArrays(); }
  void TearDown() override {
    // A leak raises the count and a second destroy lowers it. The check is an EXPECT, so the two
    // clean-up calls below run even when it fails and nothing carries over into the next test.
    EXPECT_EQ(mxhost::LiveArrays(), liveAtStart_) << "arrays leaked or destroyed twice";
    mxhost::ClearFunctions();
    mxhost::ClearWarnings();
  }

private:
  std::size_t liveAtStart_ = 0;
};

// Copies the extents out of the host's storage, so the result stays valid after the array is
// destroyed.
std::vector<mwSize> Dims(const mxArray* a) {
  const mwSize* d = _mx2nd_GetDimensions(a);
  return {d, d + _mx2nd_GetNumberOfDimensions(a)};
}

// For char arrays of at most 63 characters, since the buffer also needs room for the terminating
// zero. A longer text gives status 1 and is reported as a test failure.
std::string Text(const mxArray* a) {
  char buffer[64];
  EXPECT_EQ(_mx2nd_GetString(a, buffer, sizeof buffer), 0);
  return buffer;
}

// Makes a 1 x 1 real double (class 6). The caller owns it until it is destroyed or handed to a
// cell or a field.
mxArray* Scalar(double value) {
  const mwSize dims[2] = {1, 1};
  mxArray* a = _mx2nd_CreateNumericArray(2, dims, 6, false);
  *_mx2nd_GetPr(a) = value;
  return a;
}

// Byte i becomes seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, no
// value recurs within 256 bytes, and two different seeds below 256 differ at every position; a
// shifted block or swapped real and imaginary parts would therefore show.
void FillBytes(void* p, std::size_t bytes, unsigned seed) {
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(seed + 7 * i);
}

// Takes each class through creation, queries, a byte-wise fill and duplication, first as a real
// array and then, for numeric classes, as a complex one.
TEST_F(BridgeHost, NumericArraysOfEveryClassHoldRealAndImaginaryParts) {
  struct ClassCase {
    int classId;
    std::size_t elementSize;
    bool numeric, logical, isChar;
  };
  // Class number, bytes per element, then the expected answers of the three predicates. Classes 0,
  // 1, 2, 5 and 16 are absent because the host refuses to make numeric arrays of them, as a later
  // test checks.
  const ClassCase classes[] = {
      {3, 1, false, true, false},  {4, 2, false, false, true},  {6, 8, true, false, false},
      {7, 4, true, false, false},  {8, 1, true, false, false},  {9, 1, true, false, false},
      {10, 2, true, false, false}, {11, 2, true, false, false}, {12, 4, true, false, false},
      {13, 4, true, false, false}, {14, 8, true, false, false}, {15, 8, true, false, false}};
  // Three different extents, so that a swapped or dropped dimension cannot go unnoticed.
  const mwSize dims[3] = {2, 3, 4};
  const std::size_t count = 2 * 3 * 4;
  for (const ClassCase& c : classes) {
    for (const bool isComplex : {false, true}) {
      // The host raises an error for complex logical and complex char arrays, so these pairs are
      // skipped.
      if (isComplex && !c.numeric) continue;
      SCOPED_TRACE(::testing::Message() << "class " << c.classId << " complex " << isComplex);
      mxArray* a = _mx2nd_CreateNumericArray(3, dims, c.classId, isComplex);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(_mx2nd_GetClassID(a), c.classId);
      EXPECT_EQ(_mx2nd_GetM(a), 2u);
      // N is the product of every extent after the first: 3 * 4 = 12.
      EXPECT_EQ(_mx2nd_GetN(a), 12u);
      EXPECT_THAT(Dims(a), ElementsAre(2u, 3u, 4u));
      EXPECT_EQ(_mx2nd_IsNumeric(a), c.numeric);
      EXPECT_EQ(_mx2nd_IsLogical(a), c.logical);
      EXPECT_EQ(_mx2nd_IsChar(a), c.isChar);
      EXPECT_EQ(_mx2nd_IsComplex(a), isComplex);
      EXPECT_FALSE(_mx2nd_IsEmpty(a) || _mx2nd_IsSparse(a) || _mx2nd_IsCell(a) ||
                   _mx2nd_IsStruct(a) || _mx2nd_IsFunctionHandle(a));
      // Row indices and column starts exist for sparse arrays only, so a full array answers null.
      EXPECT_EQ(_mx2nd_GetIr(a), nullptr);
      EXPECT_EQ(_mx2nd_GetJc(a), nullptr);
      EXPECT_EQ(_mx2nd_GetPi(a) != nullptr, isComplex);

      // Elements start at zero and take the whole block; the parts are separate blocks.
      const std::size_t bytes = count * c.elementSize;
      // The block is 24 elements long: 24 bytes for int8, 192 for double. Even the largest stays
      // below the 256 bytes after which the fill pattern would repeat.
      std::vector<unsigned char> zero(bytes, 0), real(bytes), imag(bytes);
      ASSERT_EQ(std::memcmp(_mx2nd_GetPr(a), zero.data(), bytes), 0);
      FillBytes(real.data(), bytes, 1);
      FillBytes(imag.data(), bytes, 100);
      // GetPr returns a double pointer whatever the class, so the contents are copied as bytes
      // rather than through the element type.
      std::memcpy(_mx2nd_GetPr(a), real.data(), bytes);
      if (isComplex) std::memcpy(_mx2nd_GetPi(a), imag.data(), bytes);

      mxArray* copy = _mx2nd_DuplicateArray(a);
      EXPECT_EQ(_mx2nd_GetClassID(copy), c.classId);
      EXPECT_EQ(_mx2nd_IsComplex(copy), isComplex);
      EXPECT_THAT(Dims(copy), ElementsAre(2u, 3u, 4u));
      // Equal contents alone would also hold for shared storage, so the addresses are compared
      // too.
      EXPECT_NE(_mx2nd_GetPr(copy), _mx2nd_GetPr(a));
      EXPECT_EQ(std::memcmp(_mx2nd_GetPr(copy), real.data(), bytes), 0);
      if (isComplex) {
        EXPECT_EQ(std::memcmp(_mx2nd_GetPi(copy), imag.data(), bytes), 0);
      }
      // The copy is deep: writing it leaves the original alone.
      std::memset(_mx2nd_GetPr(copy), 0, bytes);
      EXPECT_EQ(std::memcmp(_mx2nd_GetPr(a), real.data(), bytes), 0);
      _mx2nd_DestroyArray(copy);
      _mx2nd_DestroyArray(a);
    }
  }
}

// The host keeps at least two extents. Missing ones are filled in, so {5} becomes {5, 1}, and
// trailing ones past the second are dropped, so {2, 3, 1, 1} becomes {2, 3}. An inner one stays,
// as in {2, 1, 3}.
TEST_F(BridgeHost, DimensionsAreNormalisedAsTheHostKeepsThem) {
  struct DimsCase {
    std::vector<mwSize> given;
    std::vector<mwSize> kept;
    // Expected row count, and the product of the remaining extents: {2, 1, 3} gives n = 1 * 3 = 3,
    // and {2, 0, 3} gives n = 0 * 3 = 0.
    std::size_t m, n;
    bool empty;
  };
  // 2^33 has only zeros in its low 32 bits, so an extent cut to 32 bits anywhere on the way would
  // come back as 0.
  const mwSize big = mwSize(1) << 33;
  const DimsCase cases[] = {
      {{}, {0, 0}, 0, 0, true},
      {{5}, {5, 1}, 5, 1, false},
      {{2, 3, 1, 1}, {2, 3}, 2, 3, false},
      {{1, 1, 1}, {1, 1}, 1, 1, false},
      {{2, 1, 3}, {2, 1, 3}, 2, 3, false},
      {{2, 0, 3}, {2, 0, 3}, 2, 0, true},
      // An empty array may have extents above 2^32.
      {{0, big}, {0, big}, 0, big, true},
  };
  for (const DimsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    // Numeric, cell and struct arrays must follow the same rule. The struct is made with no
    // fields, which is why its name list may be null.
    for (int kind = 0; kind < 3; ++kind) {
      mxArray* a = kind == 0   ? _mx2nd_CreateNumericArray(c.given.size(), c.given.data(), 6, false)
                   : kind == 1 ? _mx2nd_CreateCellArray(c.given.size(), c.given.data())
                               : _mx2nd_CreateStructArray(c.given.size(), c.given.data(), 0, nullptr);
      EXPECT_THAT(Dims(a), ElementsAreArray(c.kept));
      EXPECT_EQ(_mx2nd_GetM(a), c.m);
      EXPECT_EQ(_mx2nd_GetN(a), c.n);
      EXPECT_EQ(_mx2nd_IsEmpty(a), c.empty);
      _mx2nd_DestroyArray(a);
    }
  }
}

// Each request must end in the host's exception, so no result is kept to destroy. The fixture's
// live count then also shows that a refused request leaves no half-built array behind.
TEST_F(BridgeHost, HostRaisesItsErrorForRequestsItCannotServe) {
  const mwSize huge = mwSize(1) << 33;
  // The product is 2^66, which wraps to 0 in 64 bits; an unchecked count would pass for an empty
  // array.
  const mwSize overflowing[2] = {huge, huge};
  // This count fits in 64 bits, as do its 2^53 bytes per part, so the refusal has to come from the
  // size of the block and not from the overflow check.
  const mwSize tooLarge[3] = {1 << 20, 1 << 20, 1 << 10};  // 2^50 doubles
  const mwSize small[2] = {2, 2};
  const char* duplicateNames[2] = {"a", "a"};
  const char* nullName[2] = {"a", nullptr};
  // Each request is wrapped in a callable so that it runs, and throws, inside the EXPECT_THROW
  // below. In the column starts case there are 2^64 - 1 columns, and the columns + 1 starts would
  // wrap to 0.
  const struct {
    const char* what;
    std::function<void()> request;
  } cases[] = {
      {"unknown class", [&] { _mx2nd_CreateNumericArray(2, small, 0, false); }},
      {"cell class", [&] { _mx2nd_CreateNumericArray(2, small, 1, false); }},
      {"struct class", [&] { _mx2nd_CreateNumericArray(2, small, 2, false); }},
      {"void class", [&] { _mx2nd_CreateNumericArray(2, small, 5, false); }},
      {"function class", [&] { _mx2nd_CreateNumericArray(2, small, 16, false); }},
      {"class beyond the last", [&] { _mx2nd_CreateNumericArray(2, small, 17, false); }},
      {"complex logical", [&] { _mx2nd_CreateNumericArray(2, small, 3, true); }},
      {"complex char", [&] { _mx2nd_CreateNumericArray(2, small, 4, true); }},
      {"element count overflow", [&] { _mx2nd_CreateNumericArray(2, overflowing, 6, false); }},
      {"block too large", [&] { _mx2nd_CreateNumericArray(3, tooLarge, 6, true); }},
      {"null dimensions", [&] { _mx2nd_CreateNumericArray(2, nullptr, 6, false); }},
      {"cell count overflow", [&] { _mx2nd_CreateCellArray(2, overflowing); }},
      {"sparse too large", [&] { _mx2nd_CreateSparse(huge, huge, huge, false); }},
      {"sparse column starts overflow", [&] { _mx2nd_CreateSparse(0, ~mwSize(0), 1, false); }},
      {"duplicate field names", [&] { _mx2nd_CreateStructArray(2, small, 2, duplicateNames); }},
      {"null field name", [&] { _mx2nd_CreateStructArray(2, small, 2, nullName); }},
      {"null field list", [&] { _mx2nd_CreateStructArray(2, small, 1, nullptr); }},
      {"negative field count", [&] { _mx2nd_CreateStructArray(2, small, -1, nullptr); }},
      {"null text", [&] { _mx2nd_CreateString(nullptr); }},
      {"query of a null array", [&] { _mx2nd_GetM(nullptr); }},
      {"duplicate of a null array", [&] { _mx2nd_DuplicateArray(nullptr); }},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(c.request(), mxhost::HostError) << c.what;
  }
}

TEST_F(BridgeHost, GetStringCopiesAtMostLengthMinusOneCharactersAndATerminatingZero) {
  mxArray* s = _mx2nd_CreateString("hello");
  EXPECT_EQ(_mx2nd_GetClassID(s), 4);
  EXPECT_TRUE(_mx2nd_IsChar(s));
  EXPECT_THAT(Dims(s), ElementsAre(1u, 5u));

  // The five letters need a length of 6 to fit with their terminating zero. Length 5 keeps "hell"
  // and reports 1, and length 1 has room for the zero alone.
  const struct {
    mwSize length;
    const char* copied;
    int status;
  } cases[] = {{16, "hello", 0}, {6, "hello", 0}, {5, "hell", 1}, {2, "h", 1}, {1, "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Filled with a marker beforehand, so that a write past the terminating zero can be seen.
    char buffer[17];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(_mx2nd_GetString(s, buffer, c.length), c.status);
    EXPECT_STREQ(buffer, c.copied);
    // Nothing after the terminating zero is written.
    EXPECT_EQ(buffer[std::strlen(c.copied) + 1], 'x');
  }

  // A zero length or a null buffer gets nothing; a non-char array gives 1.
  char untouched[4] = {'x', 'x', 'x', 'x'};
  // With length 0 there is no room even for the terminating zero, so the buffer must stay as it
  // was.
  EXPECT_EQ(_mx2nd_GetString(s, untouched, 0), 1);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(_mx2nd_GetString(s, nullptr, 4), 1);
  // 65 is the character code of 'A'; the host must refuse the number and not turn it into text.
  mxArray* number = Scalar(65);
  EXPECT_EQ(_mx2nd_GetString(number, untouched, 4), 1);
  EXPECT_EQ(untouched[0], 'x');

  // The empty text and 8-bit characters survive the round trip.
  mxArray* empty = _mx2nd_CreateString("");
  EXPECT_TRUE(_mx2nd_IsEmpty(empty));
  EXPECT_THAT(Dims(empty), ElementsAre(1u, 0u));
  EXPECT_EQ(Text(empty), "");
  // The last byte is above 127, where a mistake in widening or narrowing a signed char would show.
  mxArray* accented = _mx2nd_CreateString("caf\xe9");
  EXPECT_EQ(Text(accented), "caf\xe9");

  for (mxArray* a : {s, number, empty, accented}) _mx2nd_DestroyArray(a);
}

TEST_F(BridgeHost, CellArraysOwnTheirCellsAndDuplicateDeeply) {
  const mwSize dims[2] = {2, 3};
  mxArray* cell = _mx2nd_CreateCellArray(2, dims);
  EXPECT_TRUE(_mx2nd_IsCell(cell));
  EXPECT_EQ(_mx2nd_GetClassID(cell), 1);
  // A cell array holds arrays, not numbers, so it has no real part to point to.
  EXPECT_EQ(_mx2nd_GetPr(cell), nullptr);
  for (mwIndex i = 0; i < 6; ++i) EXPECT_EQ(_mx2nd_GetCell(cell, i), nullptr);

  // A cell inside a cell, so that duplication and destruction have to recurse.
  const mwSize innerDims[2] = {1, 1};
  mxArray* inner = _mx2nd_CreateCellArray(2, innerDims);
  // Setting a cell passes ownership to the cell array, so the new string is not destroyed
  // separately.
  _mx2nd_SetCell(inner, 0, _mx2nd_CreateString("deep"));
  mxArray* first = _mx2nd_CreateString("first");
  _mx2nd_SetCell(cell, 0, first);
  // Linear indices are zero-based and column-major: in a 2 x 3 array, index 3 is row 1, column 1,
  // because 3 = 1 + 1 * 2.
  _mx2nd_SetCell(cell, 3, inner);
  _mx2nd_SetCell(cell, 5, Scalar(2.5));
  EXPECT_EQ(_mx2nd_GetCell(cell, 0), first);
  EXPECT_EQ(_mx2nd_GetCell(cell, 3), inner);

  // Replacing a cell hands the displaced value back to the caller, who frees it.
  _mx2nd_SetCell(cell, 0, _mx2nd_CreateString("second"));
  _mx2nd_DestroyArray(first);
  EXPECT_EQ(Text(_mx2nd_GetCell(cell, 0)), "second");

  // Linear indices past the last cell: no cell to get, none to set.
  EXPECT_EQ(_mx2nd_GetCell(cell, 6), nullptr);
  // 2^32 cut to 32 bits would be index 0, which holds a value; null shows that the full index
  // arrived.
  EXPECT_EQ(_mx2nd_GetCell(cell, mwIndex(1) << 32), nullptr);
  mxArray* spare = Scalar(1);
  // A refused set does not take the value over, so spare still belongs to the test and is
  // destroyed below. The second attempt fails because spare is not a cell array.
  EXPECT_THROW(_mx2nd_SetCell(cell, 6, spare), mxhost::HostError);
  EXPECT_THROW(_mx2nd_SetCell(spare, 0, spare), mxhost::HostError);
  _mx2nd_DestroyArray(spare);

  mxArray* copy = _mx2nd_DuplicateArray(cell);
  EXPECT_THAT(Dims(copy), ElementsAre(2u, 3u));
  mxArray* copiedInner = _mx2nd_GetCell(copy, 3);
  ASSERT_NE(copiedInner, nullptr);
  EXPECT_NE(copiedInner, inner);
  // The nested string must be a new array as well; a copy of the outer level alone would share it.
  EXPECT_NE(_mx2nd_GetCell(copiedInner, 0), _mx2nd_GetCell(inner, 0));
  EXPECT_EQ(Text(_mx2nd_GetCell(copiedInner, 0)), "deep");
  EXPECT_EQ(*_mx2nd_GetPr(_mx2nd_GetCell(copy, 5)), 2.5);
  // A cell that was never set stays null in the copy.
  EXPECT_EQ(_mx2nd_GetCell(copy, 1), nullptr);

  // Destroying the original frees its cells and leaves the copy's intact.
  _mx2nd_DestroyArray(cell);
  EXPECT_EQ(Text(_mx2nd_GetCell(copy, 0)), "second");
  _mx2nd_DestroyArray(copy);
}

// Covers field names, separate slots for each element and field, refusal of positions outside the
// array, and a copy that outlives its original.
TEST_F(BridgeHost, StructArraysHoldFieldsByNumber) {
  const mwSize dims[2] = {1, 2};
  const char* names[2] = {"alpha", "beta"};
  mxArray* s = _mx2nd_CreateStructArray(2, dims, 2, names);
  EXPECT_TRUE(_mx2nd_IsStruct(s));
  EXPECT_EQ(_mx2nd_GetClassID(s), 2);
  EXPECT_EQ(_mx2nd_GetNumberOfFields(s), 2);
  EXPECT_STREQ(_mx2nd_GetFieldNameByNumber(s, 0), "alpha");
  EXPECT_STREQ(_mx2nd_GetFieldNameByNumber(s, 1), "beta");
  EXPECT_EQ(_mx2nd_GetFieldNameByNumber(s, 2), nullptr);
  EXPECT_EQ(_mx2nd_GetFieldNameByNumber(s, -1), nullptr);

  // Each (element, field) pair is its own slot.
  _mx2nd_SetFieldByNumber(s, 0, 1, Scalar(10));
  _mx2nd_SetFieldByNumber(s, 1, 0, Scalar(20));
  _mx2nd_SetFieldByNumber(s, 1, 1, _mx2nd_CreateString("b1"));
  // Element 0, field 0 was never set, so it still reads as null although its neighbours are
  // filled.
  EXPECT_EQ(_mx2nd_GetFieldByNumber(s, 0, 0), nullptr);
  EXPECT_EQ(*_mx2nd_GetPr(_mx2nd_GetFieldByNumber(s, 0, 1)), 10);
  EXPECT_EQ(*_mx2nd_GetPr(_mx2nd_GetFieldByNumber(s, 1, 0)), 20);
  EXPECT_EQ(Text(_mx2nd_GetFieldByNumber(s, 1, 1)), "b1");

  // Element and field each need their own bounds check. With two fields, element 0 and field 2
  // give slot 0 * 2 + 2 = 2, which is really element 1, field 0, so checking the combined slot
  // number alone would let it through.
  const struct {
    mwIndex element;
    int field;
  } outside[] = {{2, 0}, {0, 2}, {0, -1}, {mwIndex(1) << 32, 0}};
  mxArray* spare = Scalar(0);
  for (const auto& o : outside) {
    EXPECT_EQ(_mx2nd_GetFieldByNumber(s, o.element, o.field), nullptr) << o.element << "," << o.field;
    EXPECT_THROW(_mx2nd_SetFieldByNumber(s, o.element, o.field, spare), mxhost::HostError);
  }
  // On an array that is not a struct, the field queries answer 0 or null and raise no error.
  EXPECT_EQ(_mx2nd_GetNumberOfFields(spare), 0);
  EXPECT_EQ(_mx2nd_GetFieldNameByNumber(spare, 0), nullptr);
  EXPECT_EQ(_mx2nd_GetFieldByNumber(spare, 0, 0), nullptr);
  _mx2nd_DestroyArray(spare);

  mxArray* copy = _mx2nd_DuplicateArray(s);
  EXPECT_EQ(_mx2nd_GetNumberOfFields(copy), 2);
  EXPECT_STREQ(_mx2nd_GetFieldNameByNumber(copy, 1), "beta");
  EXPECT_NE(_mx2nd_GetFieldByNumber(copy, 1, 1), _mx2nd_GetFieldByNumber(s, 1, 1));
  _mx2nd_DestroyArray(s);
  // Read after the original is gone, so a field shared between the two would not survive to this
  // point.
  EXPECT_EQ(Text(_mx2nd_GetFieldByNumber(copy, 1, 1)), "b1");
  EXPECT_EQ(*_mx2nd_GetPr(_mx2nd_GetFieldByNumber(copy, 1, 0)), 20);
  _mx2nd_DestroyArray(copy);
}

TEST_F(BridgeHost, SparseArraysExposeRowIndicesAndColumnStarts) {
  // The 4 x 3 matrix [1 0 0; 0 0 3+1i; 2 0 0; 0 0 0] in compressed columns.
  mxArray* sp = _mx2nd_CreateSparse(4, 3, 4, true);
  EXPECT_TRUE(_mx2nd_IsSparse(sp));
  EXPECT_TRUE(_mx2nd_IsNumeric(sp));
  EXPECT_TRUE(_mx2nd_IsComplex(sp));
  // Sparse is a storage form and not a class of its own: the class stays double (6).
  EXPECT_EQ(_mx2nd_GetClassID(sp), 6);
  EXPECT_EQ(_mx2nd_GetM(sp), 4u);
  EXPECT_EQ(_mx2nd_GetN(sp), 3u);
  mwIndex* ir = _mx2nd_GetIr(sp);
  mwIndex* jc = _mx2nd_GetJc(sp);
  double* pr = _mx2nd_GetPr(sp);
  double* pi = _mx2nd_GetPi(sp);
  ASSERT_TRUE(ir && jc && pr && pi);
  // A new sparse array stores no entries, so its columns + 1 = 4 starts are all zero.
  EXPECT_THAT(std::vector<mwIndex>(jc, jc + 4), ElementsAre(0u, 0u, 0u, 0u));
  // Column j owns the entries from starts[j] up to, but not including, starts[j + 1]. Column 0 has
  // entries 0 and 1 (rows 0 and 2, values 1 and 2), column 1 is empty because both its bounds are
  // 2, and column 2 has entry 2 (row 1, value 3+1i).
  const mwIndex rows[] = {0, 2, 1}, starts[] = {0, 2, 2, 3};
  const double re[] = {1, 2, 3}, im[] = {0, 0, 1};
  std::copy(rows, rows + 3, ir);
  std::copy(starts, starts + 4, jc);
  std::copy(re, re + 3, pr);
  std::copy(im, im + 3, pi);

  mxArray* copy = _mx2nd_DuplicateArray(sp);
  EXPECT_TRUE(_mx2nd_IsSparse(copy));
  EXPECT_NE(_mx2nd_GetIr(copy), ir);
  // Only three entries are compared: the array has capacity for four, and the fourth was never
  // filled.
  EXPECT_THAT(std::vector<mwIndex>(_mx2nd_GetIr(copy), _mx2nd_GetIr(copy) + 3), ElementsAreArray(rows));
  EXPECT_THAT(std::vector<mwIndex>(_mx2nd_GetJc(copy), _mx2nd_GetJc(copy) + 4), ElementsAreArray(starts));
  EXPECT_THAT(std::vector<double>(_mx2nd_GetPr(copy), _mx2nd_GetPr(copy) + 3), ElementsAreArray(re));
  EXPECT_THAT(std::vector<double>(_mx2nd_GetPi(copy), _mx2nd_GetPi(copy) + 3), ElementsAreArray(im));

  // A real sparse array has no imaginary part; a zero capacity still leaves room for one entry.
  mxArray* real = _mx2nd_CreateSparse(3, 0, 0, false);
  EXPECT_FALSE(_mx2nd_IsComplex(real));
  EXPECT_EQ(_mx2nd_GetPi(real), nullptr);
  EXPECT_TRUE(_mx2nd_IsEmpty(real));
  ASSERT_NE(_mx2nd_GetIr(real), nullptr);
  _mx2nd_GetIr(real)[0] = 2;
  _mx2nd_GetPr(real)[0] = 1;
  // Even with no columns there is one column start, because the list has columns + 1 elements.
  EXPECT_EQ(_mx2nd_GetJc(real)[0], 0u);

  for (mxArray* a : {sp, copy, real}) _mx2nd_DestroyArray(a);
}

TEST_F(BridgeHost, IsFunctionHandleTellsHandlesFromEveryOtherKind) {
  // The bridge exports no way to make a handle, so the host's test control supplies one.
  mxArray* handle = mxhost::CreateFunctionHandle("target");
  EXPECT_TRUE(_mx2nd_IsFunctionHandle(handle));
  EXPECT_EQ(_mx2nd_GetClassID(handle), 16);
  EXPECT_THAT(Dims(handle), ElementsAre(1u, 1u));
  EXPECT_FALSE(_mx2nd_IsNumeric(handle) || _mx2nd_IsEmpty(handle));
  EXPECT_EQ(_mx2nd_GetPr(handle), nullptr);
  mxArray* copy = _mx2nd_DuplicateArray(handle);
  EXPECT_TRUE(_mx2nd_IsFunctionHandle(copy));
  EXPECT_EQ(mxhost::GetFunctionHandleName(copy), "target");

  const mwSize dims[2] = {1, 1};
  const char* names[1] = {"f"};
  // The first array holds the value 16, the same number as the handle class, so a test of contents
  // instead of class would be caught.
  mxArray* others[] = {Scalar(16), _mx2nd_CreateCellArray(2, dims),
                       _mx2nd_CreateStructArray(2, dims, 1, names), _mx2nd_CreateString("h"),
                       _mx2nd_CreateSparse(1, 1, 1, false)};
  for (mxArray* a : others) {
    EXPECT_FALSE(_mx2nd_IsFunctionHandle(a)) << _mx2nd_GetClassID(a);
    _mx2nd_DestroyArray(a);
  }
  _mx2nd_DestroyArray(copy);
  _mx2nd_DestroyArray(handle);
}

TEST_F(BridgeHost, CallFunctionReachesTheRegisteredFunction) {
  // scale(x, k) returns x * k and the status 7; it checks the counts it was called with.
  mxhost::RegisterFunction("scale", [](int nlhs, mxArray** plhs, int nrhs, mxArray** prhs) {
    // The error call throws, so with wrong counts the line below never touches the missing inputs
    // or output.
    if (nlhs != 1 || nrhs != 2) _mx2nd_ErrMsgTxt("scale takes two inputs and one output");
    // The output slot passes the new array to the caller, who destroys it.
    plhs[0] = Scalar(*_mx2nd_GetPr(prhs[0]) * *_mx2nd_GetPr(prhs[1]));
    return 7;
  });
  // The call does not take its inputs over: the same two arrays serve the later calls and are
  // destroyed at the end of the test.
  mxArray* inputs[2] = {Scalar(3), Scalar(4)};
  mxArray* outputs[1] = {nullptr};
  // 7 is an arbitrary non-zero status, which shows that the function's own return value comes back
  // through the bridge.
  EXPECT_EQ(_mx2nd_CallFunction(1, outputs, 2, inputs, "scale"), 7);
  ASSERT_NE(outputs[0], nullptr);
  EXPECT_EQ(*_mx2nd_GetPr(outputs[0]), 12);
  _mx2nd_DestroyArray(outputs[0]);

  // feval with a handle calls the function it names with the remaining inputs.
  mxArray* viaHandle[3] = {mxhost::CreateFunctionHandle("scale"), inputs[0], inputs[1]};
  // Cleared because the slot still points to the array just destroyed.
  outputs[0] = nullptr;
  // Three inputs go in, but scale must see two, or its count check would raise an error.
  EXPECT_EQ(_mx2nd_CallFunction(1, outputs, 3, viaHandle, "feval"), 7);
  EXPECT_EQ(*_mx2nd_GetPr(outputs[0]), 12);
  _mx2nd_DestroyArray(outputs[0]);
  // Only the handle is destroyed here; the other two entries still belong to inputs.
  _mx2nd_DestroyArray(viaHandle[0]);

  // The function's own error reaches the caller, as does an unknown name.
  try {
    // Asking for no outputs trips the count check inside scale, so the exact text below proves
    // that the error came from the function.
    _mx2nd_CallFunction(0, nullptr, 2, inputs, "scale");
    ADD_FAILURE() << "no error raised";
  } catch (const mxhost::HostError& e) {
    EXPECT_STREQ(e.what(), "scale takes two inputs and one output");
  }
  try {
    _mx2nd_CallFunction(0, nullptr, 0, nullptr, "nosuch");
    ADD_FAILURE() << "no error raised";
  } catch (const mxhost::HostError& e) {
    EXPECT_STREQ(e.what(), "Undefined function 'nosuch'.");
  }
  EXPECT_THROW(_mx2nd_CallFunction(1, nullptr, 0, nullptr, "scale"), mxhost::HostError);
  EXPECT_THROW(_mx2nd_CallFunction(0, nullptr, 0, nullptr, nullptr), mxhost::HostError);
  for (mxArray* a : inputs) _mx2nd_DestroyArray(a);
}

TEST_F(BridgeHost, WarningsAreRecordedAndErrorsRaisedWithTheirText) {
  _mx2nd_WarnMsgTxt("first warning");
  _mx2nd_WarnMsgTxt("second warning");
  // Warnings do not interrupt the caller and are kept in the order they were given.
  EXPECT_THAT(mxhost::Warnings(), ElementsAre("first warning", "second warning"));
  try {
    _mx2nd_ErrMsgTxt("Bad input.");
    ADD_FAILURE() << "ErrMsgTxt returned";
  } catch (const mxhost::HostError& e) {
    EXPECT_STREQ(e.what(), "Bad input.");
  }
  // The raised error must not have been added to the list of warnings.
  EXPECT_THAT(mxhost::Warnings(), ElementsAre("first warning", "second warning"));
}

// The body only has to return normally; the fixture then checks that the live count did not
// change.
TEST_F(BridgeHost, DestroyArrayIgnoresNull) { _mx2nd_DestroyArray(nullptr); }

// The bridge's header is compiled as C in the called function's source, and 10 is the result
// expected from its round trip.
TEST_F(BridgeHost, HeaderServesModulesWrittenInC) { EXPECT_EQ(mxbridge_c_round_trip(), 10); }

}  // namespace
