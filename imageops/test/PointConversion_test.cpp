// The 1-based point conversions: OneBasedValues on every element type (its refusals included:
// out of range, not an integer, NaN and infinities), FoldDims, and SubscriptsToIndices /
// IndicesToSubscripts against the plain reference (Reference.h) with subscripts of mixed types,
// folding both ways and counts across blocks and chunks; then their refusals, in order.
#include <imageops/OneBasedValues.h>
#include <imageops/PointConversion.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ndarray/ndarray.h>

#include "Reference.h"

namespace {

using imageops::OneBasedValues;
using Dims = std::vector<std::int64_t>;

// An empty fixture, there only to run the tests below once per element type. long and long long
// are distinct types even where both have 8 bytes, so each needs its own instance; where long has
// 4 bytes it skips the 8-byte cases.
template <typename T>
class OneBasedValuesTyped : public ::testing::Test {};
using ValueTypes =
    ::testing::Types<signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                     long long, unsigned long long, float, double>;
TYPED_TEST_SUITE(OneBasedValuesTyped, ValueTypes);

// Single values against a limit: accepted ones become value - 1, every other is refused.
TYPED_TEST(OneBasedValuesTyped, ReadsOnlyIntegersInRange) {
  using T = TypeParam;
  using L = std::numeric_limits<T>;
  // Results are written as int, so this is the largest limit the cases use.
  constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
  struct Case {
    T value;
    // Inclusive: with limit 5 the value 5 is accepted and comes out as 4, while 6 is refused.
    std::int64_t limit;
    bool accepted;
  };
  // These values, up to 100, fit a signed char, so one table serves all element types. For
  // unsigned long long, L::max() also lies beyond std::int64_t, where a careless signed cast would
  // make it -1.
  std::vector<Case> cases = {{T(1), 5, true},  {T(3), 5, true},  {T(5), 5, true},
                             {T(0), 5, false}, {T(6), 5, false}, {L::max(), 5, false},
                             {T(1), 1, true},  {T(2), 1, false}, {T(100), 100, true}};
  // Unsigned types are left out because T(-1) would wrap to their maximum, already covered above.
  // lowest() is needed, not min(), which for float and double is the smallest positive normal
  // value.
  if constexpr (L::is_signed) {
    cases.push_back({T(-1), 5, false});
    cases.push_back({L::lowest(), 5, false});
  }
  // The integer test keeps float out: it has 4 bytes too, but cannot hold 2147483647 and would
  // round it to 2147483648.
  if constexpr (sizeof(T) >= 4 && L::is_integer) {
    cases.push_back({T(kIntMax), kIntMax, true});
    cases.push_back({T(kIntMax), kIntMax - 1, false});
  }
  if constexpr (sizeof(T) == 8 && L::is_integer) {
    cases.push_back({T(std::int64_t{1} << 32) + T(1), 5, false});  // 1 once cut to 32 bits
    // One past the largest int: cut to 32 bits it would turn negative.
    cases.push_back({T(std::int64_t{1} << 31), kIntMax, false});
  }
  if constexpr (!L::is_integer) {
    // Fractions within or next to the range: truncation would make 1.5 a valid 1, and rounding
    // would make 4.999 a valid 5.
    cases.push_back({T(1.5), 5, false});
    cases.push_back({T(0.5), 5, false});
    cases.push_back({T(4.999), 5, false});
    // Comparisons with NaN are false, so a check of the form "below 1 or above limit" would let it
    // through.
    cases.push_back({L::quiet_NaN(), 5, false});
    cases.push_back({L::infinity(), 5, false});
    cases.push_back({-L::infinity(), 5, false});
    cases.push_back({T(2147483648.0), kIntMax, false});  // past int: no conversion may wrap
    // 2^24, the end of the range in which float holds each integer exactly; the result must be
    // exactly 16777215.
    cases.push_back({T(16777216), 16777216, true});
    cases.push_back({T(-3), 5, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(static_cast<long double>(c.value)) + ", limit " +
                 std::to_string(c.limit));
    // No accepted value yields -7, as results start at 0, so a Read that returns true without
    // writing is caught.
    int out = -7;
    EXPECT_EQ(OneBasedValues(&c.value).Read(0, 1, c.limit, &out), c.accepted);
    if (c.accepted) {
      // The cast is made for accepted values only: converting NaN or an out-of-range floating
      // value to int is undefined.
      EXPECT_EQ(out, static_cast<int>(c.value) - 1);
    }
  }
}

// A long list (the vector loop and its tail), read from an offset: one bad value anywhere in
// the part read refuses it, a bad value outside that part does not.
TYPED_TEST(OneBasedValuesTyped, ReadsListsFromAnOffset) {
  using T = TypeParam;
  // Two values before the part read, 1000 in it (positions 2 to 1001) and one after it.
  std::vector<T> values(1003);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<T>(1 + i % 100);
  values[0] = T(0);  // before the part read
  // The constructor gets a pointer and no length, so it cannot copy the values. The later writes
  // to the vector are therefore seen by Read, and the vector must not be resized while the list is
  // in use.
  const OneBasedValues list(values.data());
  std::vector<int> out(1000);
  ASSERT_TRUE(list.Read(2, 1000, 100, out.data()));
  // Output p comes from position p + 2, whose value is 1 + (p + 2) % 100; less 1, that gives 2 for
  // p = 0 and 0 for p = 98.
  for (int p = 0; p < 1000; ++p) ASSERT_EQ(out[static_cast<std::size_t>(p)], (p + 2) % 100);
  // The first and last positions read, one in the middle and one near the end. 101 is just past
  // the limit and still fits a signed char. Restoring the old value leaves a single bad one per
  // pass.
  for (std::size_t bad : {std::size_t{2}, std::size_t{500}, std::size_t{998}, std::size_t{1001}}) {
    const T kept = values[bad];
    values[bad] = T(101);
    EXPECT_FALSE(list.Read(2, 1000, 100, out.data())) << "bad value at " << bad;
    values[bad] = kept;
  }
}

// With n subscripts the first n - 1 dimensions stay and the rest are multiplied into the last:
// 3x4x5 seen by 2 is 3x20. Missing dimensions become 1.
TEST(PointConversion, FoldDims) {
  // Two of these multiply to 2^80, past std::int64_t, so the expected product stops at 2^62
  // instead of wrapping. A zero among the folded dimensions still gives 0, as in {2, big, 0}.
  const std::int64_t big = std::int64_t{1} << 40;
  struct Case {
    Dims dims;
    int n;
    Dims folded;
  };
  const Case cases[] = {
      {{3, 4, 5}, 1, {60}},
      {{3, 4, 5}, 2, {3, 20}},
      {{3, 4, 5}, 3, {3, 4, 5}},
      {{3, 4, 5}, 5, {3, 4, 5, 1, 1}},
      {{3, 0, 5}, 2, {3, 0}},
      {{3, 4, 0}, 2, {3, 0}},
      {{7}, 3, {7, 1, 1}},
      {{}, 2, {1, 1}},
      {{3, big, big}, 2, {3, std::int64_t{1} << 62}},
      {{big, big, big}, 1, {std::int64_t{1} << 62}},
      {{2, big, 0}, 2, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dims) + " seen by " + std::to_string(c.n));
    EXPECT_EQ(imageops::FoldDims(c.dims, c.n), c.folded);
  }
}

// One list of 1-based values stored as one of the element types (kinds 0 to 9).
class Stored {
public:
  // The buffer is sized before the body runs, so Fill can write into it at once. The numbering
  // here must match the switch in Values(), or the bytes would be read back as another type.
  Stored(const std::vector<double>& values, int kind) : bytes_(values.size() + 1), kind_(kind) {
    switch (kind) {
      case 0: Fill<signed char>(values); break;
      case 1: Fill<unsigned char>(values); break;
      case 2: Fill<short>(values); break;
      case 3: Fill<unsigned short>(values); break;
      case 4: Fill<int>(values); break;
      case 5: Fill<unsigned int>(values); break;
      case 6: Fill<long long>(values); break;
      case 7: Fill<unsigned long long>(values); break;
      case 8: Fill<float>(values); break;
      default: Fill<double>(values); break;
    }
  }
  // The result points into bytes_, so this object must outlive it.
  OneBasedValues Values() const {
    const void* p = bytes_.data();
    switch (kind_) {
      case 0: return OneBasedValues(static_cast<const signed char*>(p));
      case 1: return OneBasedValues(static_cast<const unsigned char*>(p));
      case 2: return OneBasedValues(static_cast<const short*>(p));
      case 3: return OneBasedValues(static_cast<const unsigned short*>(p));
      case 4: return OneBasedValues(static_cast<const int*>(p));
      case 5: return OneBasedValues(static_cast<const unsigned int*>(p));
      case 6: return OneBasedValues(static_cast<const long long*>(p));
      case 7: return OneBasedValues(static_cast<const unsigned long long*>(p));
      case 8: return OneBasedValues(static_cast<const float*>(p));
      default: return OneBasedValues(static_cast<const double*>(p));
    }
  }

private:
  // Packs the converted values from the start of the buffer, sizeof(T) apart, as a plain array of
  // T would lie; narrow types leave the rest unused.
  template <typename T>
  void Fill(const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const T v = static_cast<T>(values[i]);
      std::memcpy(reinterpret_cast<unsigned char*>(bytes_.data()) + i * sizeof(T), &v, sizeof(T));
    }
  }
  std::vector<double> bytes_;  // 8 bytes per value, aligned for every type
  int kind_;
};

// When lists is below the number of dimensions the trailing ones fold together, and when above it
// the shape is padded with ones.
struct ConversionCase {
  Dims dims;
  int lists;  // subscripts (or outputs)
  int count;
};

// Shared by both reference tests. Folding gives, for example, 6x5x24 for the five-dimensional case
// with 3 lists, and 7x1 for {7} with 2. No dimension is zero, which the random draws rely on,
// since they take a remainder by it.
const std::vector<ConversionCase>& ConversionCases() {
  static const std::vector<ConversionCase> cases = {
      {{7}, 1, 50},
      {{7}, 2, 50},
      {{3, 4, 5}, 1, 40},
      {{3, 4, 5}, 2, 40},
      {{3, 4, 5}, 3, 40},
      {{3, 4, 5}, 5, 40},
      {{1, 1}, 2, 3},
      {{2, 1, 2, 1}, 4, 9},
      {{6, 5, 4, 3, 2}, 3, 65536 + 1500},  // across blocks and chunks
      {{127, 120}, 2, 2049},
  };
  return cases;
}

TEST(PointConversion, SubscriptsToIndicesMatchesReference) {
  // A fixed seed gives the same points and element types on each run, so a failure can be
  // repeated.
  std::mt19937 rng(13);
  for (const ConversionCase& c : ConversionCases()) {
    SCOPED_TRACE(testing::PrintToString(c.dims) + " by " + std::to_string(c.lists) +
                 " subscripts, " + std::to_string(c.count) + " points");
    // Folded by the reference, not by imageops::FoldDims, so an error there cannot slip into the
    // expected values too.
    const Dims folded = reference::Fold(c.dims, static_cast<std::size_t>(c.lists));
    std::vector<std::vector<double>> subs(static_cast<std::size_t>(c.lists),
                                          std::vector<double>(static_cast<std::size_t>(c.count)));
    std::vector<Stored> stored;
    std::vector<OneBasedValues> lists;
    for (int k = 0; k < c.lists; ++k) {
      for (double& s : subs[static_cast<std::size_t>(k)])
        s = static_cast<double>(1 + rng() % folded[static_cast<std::size_t>(k)]);
      // The largest folded dimension among the cases is 127, so these subscripts fit even a signed
      // char. Each list draws its own type, which mixes types within one call.
      stored.emplace_back(subs[static_cast<std::size_t>(k)], static_cast<int>(rng() % 10));
    }
    // Taken once stored has stopped growing: regrowth relocates its elements, and views taken
    // earlier would depend on their buffers surviving that.
    for (const Stored& s : stored) lists.push_back(s.Values());
    // No valid index is -1, so a point left unwritten shows up as a mismatch.
    std::vector<double> got(static_cast<std::size_t>(c.count), -1.0);
    imageops::SubscriptsToIndices(c.dims, lists, c.count, got.data());
    for (int p = 0; p < c.count; ++p) {
      std::vector<double> point;
      for (const std::vector<double>& s : subs) point.push_back(s[static_cast<std::size_t>(p)]);
      ASSERT_EQ(got[static_cast<std::size_t>(p)], reference::Sub2Ind(folded, point))
          << "point " << p;
    }
  }
}

TEST(PointConversion, IndicesToSubscriptsMatchesReference) {
  std::mt19937 rng(17);
  for (const ConversionCase& c : ConversionCases()) {
    SCOPED_TRACE(testing::PrintToString(c.dims) + " into " + std::to_string(c.lists) +
                 " outputs, " + std::to_string(c.count) + " points");
    const Dims folded = reference::Fold(c.dims, static_cast<std::size_t>(c.lists));
    // The number of elements is the largest valid index, 720 for 6x5x24, so the draws below stay
    // in range.
    std::int64_t total = 1;
    for (std::int64_t d : folded) total *= d;
    std::vector<double> indices(static_cast<std::size_t>(c.count));
    for (double& i : indices) i = static_cast<double>(1 + rng() % total);
    const Stored stored(indices, static_cast<int>(rng() % 10));
    std::vector<std::vector<double>> outs(
        static_cast<std::size_t>(c.lists),
        std::vector<double>(static_cast<std::size_t>(c.count), -1.0));
    std::vector<double*> outputs;
    // The conversion writes through these pointers, so outs must keep its size from here on.
    for (std::vector<double>& o : outs) outputs.push_back(o.data());
    imageops::IndicesToSubscripts(c.dims, stored.Values(), c.count, outputs);
    for (int p = 0; p < c.count; ++p) {
      const std::vector<double> want =
          reference::Ind2Sub(folded, indices[static_cast<std::size_t>(p)]);
      // All outputs of a point are compared, so a swapped or unwritten one is reported with its
      // position.
      for (int k = 0; k < c.lists; ++k)
        ASSERT_EQ(outs[static_cast<std::size_t>(k)][static_cast<std::size_t>(p)],
                  want[static_cast<std::size_t>(k)])
            << "point " << p << ", output " << k;
    }
  }
}

// The refusals carry the modules' texts exactly (code 0, no prefix), checked in order.
TEST(PointConversion, SubscriptRefusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Dims dims;
    // One inner list per subscript, not per point: {{1, 4}, {1, 1}} holds the points (1,1) and
    // (4,1).
    std::vector<std::vector<double>> subs;
    std::string text;
  };
  // The text shows the refused value in its own place and "_" for the others. Bounds are the
  // folded ones while the dimensions are printed unfolded: 21 exceeds 4 * 5 = 20, yet the text
  // says 3x4x5. In the 3x0 case the empty dimension is reported although 9 already exceeds 3.
  // 65536 * 65536 is 2^32 elements, refused even for the valid point (1,1).
  const std::vector<Case> cases = {
      {{3, 4}, {{1, 4}, {1, 1}}, "index (4,_): out of bound 3 (dimensions are 3x4)"},
      {{3, 4}, {{1, 2}, {0, 1}}, "index (_,0): subscripts must be integers from 1 to 4"},
      {{3, 4, 5}, {{1}, {21}}, "index (_,21): out of bound 20 (dimensions are 3x4x5)"},
      {{3, 4}, {{1.5}, {1}}, "index (1.5,_): subscripts must be integers from 1 to 3"},
      {{3, 4}, {{1}, {nan}}, "index (_,nan): subscripts must be integers from 1 to 4"},
      {{3, 4}, {{-inf}, {1}}, "index (-inf,_): subscripts must be integers from 1 to 3"},
      // The first value that is no positive integer, else the largest.
      {{10}, {{2, 0.25, -3}}, "index (0.25): subscripts must be integers from 1 to 10"},
      {{10, 1}, {{12, 1e10, 11}}, "index (10000000000): out of bound 10 (dimensions are 10x1)"},
      {{3, 4}, {{1}, {1}, {2}}, "index (_,_,2): out of bound 1 (dimensions are 3x4)"},
      {{3, 0}, {{9}, {1}}, "index (_,1): out of bound 0 (dimensions are 3x0)"},
      {{65536, 65536},
       {{1}, {1}},
       "DIMS describe more than 2147483647 elements, beyond the 32-bit indices of these modules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<OneBasedValues> lists;
    for (const std::vector<double>& s : c.subs) lists.emplace_back(s.data());
    // The point count is taken from the first list; the lists of a case have equal lengths.
    std::vector<double> out(c.subs[0].size());
    try {
      imageops::SubscriptsToIndices(c.dims, lists, static_cast<int>(out.size()), out.data());
      // Reached only when nothing was thrown, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetErrMessage(), c.text);
      EXPECT_EQ(e.GetErrCode(), 0);
    }
  }
}

TEST(PointConversion, IndexRefusals) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Dims dims;
    std::vector<float> indices;
    int outputs;
    std::string text;
  };
  // A value that is no positive integer is named in the text, one that is merely too large is not.
  // The first kind wins whatever the order: {14, -1} reports -1 although 14 comes first. The limit
  // is the product of the dimensions, 3 * 4 = 12, for any number of outputs.
  const std::vector<Case> cases = {
      {{3, 4}, {1, 13}, 2, "index out of range: values must be integers from 1 to 12"},
      {{3, 4}, {0}, 1, "invalid index 0: values must be integers from 1 to 12"},
      {{3, 4}, {2.5f}, 3, "invalid index 2.5: values must be integers from 1 to 12"},
      {{3, 4}, {nan}, 2, "invalid index nan: values must be integers from 1 to 12"},
      {{3, 4}, {14, -1}, 2, "invalid index -1: values must be integers from 1 to 12"},
      {{3, 0, 2}, {1}, 2, "index out of range: DIMS hold no elements"},
      {{65536, 65536, 1},
       {1},
       2,
       "DIMS describe more than 2147483647 elements, beyond the 32-bit indices of these modules"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::vector<double>> outs(static_cast<std::size_t>(c.outputs),
                                          std::vector<double>(c.indices.size()));
    std::vector<double*> outputs;
    for (std::vector<double>& o : outs) outputs.push_back(o.data());
    try {
      imageops::IndicesToSubscripts(c.dims, OneBasedValues(c.indices.data()),
                                    static_cast<int>(c.indices.size()), outputs);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetErrMessage(), c.text);
      EXPECT_EQ(e.GetErrCode(), 0);
    }
  }
}

// No points: nothing is read or written, and DIMS are not refused.
TEST(PointConversion, NoPointsNoRefusal) {
  // Zero would be refused if it were read, and the null outputs below could not be written, so
  // passing shows that neither is touched.
  const double bad = 0;
  std::vector<OneBasedValues> lists{OneBasedValues(&bad), OneBasedValues(&bad)};
  // These two shapes are refused above when there is a point to convert; with a count of 0 the
  // same shapes must pass.
  EXPECT_NO_THROW(imageops::SubscriptsToIndices({3, 0}, lists, 0, nullptr));
  EXPECT_NO_THROW(imageops::SubscriptsToIndices({65536, 65536}, lists, 0, nullptr));
  double* none = nullptr;
  EXPECT_NO_THROW(imageops::IndicesToSubscripts({0}, OneBasedValues(&bad), 0, {none}));
}

}  // namespace
