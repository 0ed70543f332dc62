// The image operations in concurrent runs: the same answers as the brute-force references, and
// the same bits (and the same refusal) for 1, 2 and 3 threads, on arrays large enough that every
// split takes effect (slabs of rows, flat and weighted, the in-place box lines by blocks and by
// columns, blocks of points). Labelled "threads": it also runs under ThreadSanitizer.
#include <imageops/Morphology.h>
#include <imageops/OneBasedValues.h>
#include <imageops/PointConversion.h>
#include <imageops/WeightedMorphology.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <blockpar/CThreadPool.h>
#include <gtest/gtest.h>

#include "Reference.h"
#include "TestData.h"

namespace {

using reference::Extents;
using testdata::SameValues;
using testdata::View;

// Sets the pool's thread count for the test's length.
class ThreadCount {
public:
  explicit ThreadCount(int n) : old_(CThreadPool::SetThreadCount(n)) {}
  ~ThreadCount() { CThreadPool::SetThreadCount(old_); }

private:
  int old_;
};

const int kCounts[] = {1, 2, 3};

struct MorphCase {
  const char* name;
  Extents shape;
  Extents nhood;
  std::vector<unsigned char> mask;  // empty: all ones
};

std::vector<unsigned char> Conn18() {
  std::vector<unsigned char> m(27, 1);
  for (int i : {0, 2, 6, 8, 18, 20, 24, 26}) m[static_cast<std::size_t>(i)] = 0;
  return m;
}

TEST(ImageOpsThreads, MorphologyMatchesReferenceForEveryThreadCount) {
  const std::vector<MorphCase> cases = {
      // The box's second line in place, split by columns (one block of 2100-element slices).
      {"2-D box 3 x 3, 2100 x 6", {2100, 6}, {3, 3}, {}},
      // The box's lines in place split by blocks (the slabs of the first line too).
      {"3-D even box 2 x 4 x 2, 19 x 13 x 9", {19, 13, 9}, {2, 4, 2}, {}},
      // Within 3 x 3 x 3: the fused volume pass in slabs of slices.
      {"3-D box 3 x 3 x 3, 23 x 17 x 12", {23, 17, 12}, {3, 3, 3}, {}},
      {"3-D 18-neighbourhood, 23 x 17 x 12", {23, 17, 12}, {3, 3, 3}, Conn18()},
      // The fused pass over slices of a 4-D array, then the line along dimension 3 in place.
      {"4-D box 3 x 3 x 3 x 3, 13 x 11 x 6 x 4", {13, 11, 6, 4}, {3, 3, 3, 3}, {}},
  };
  std::mt19937 rng(5);
  for (const MorphCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> in =
        testdata::Random<float>(static_cast<std::size_t>(reference::Count(c.shape)), rng, true);
    std::vector<unsigned char> mask =
        c.mask.empty() ? std::vector<unsigned char>(
                             static_cast<std::size_t>(reference::Count(c.nhood)), 1)
                       : c.mask;
    const float low = -std::numeric_limits<float>::infinity();
    const std::vector<float> dilated =
        reference::Morphology<float>(true, in, c.shape, mask, c.nhood, low);
    const std::vector<float> eroded =
        reference::Morphology<float>(false, in, c.shape, mask, c.nhood, -low);
    for (int n : kCounts) {
      SCOPED_TRACE("threads " + std::to_string(n));
      ThreadCount threads(n);
      std::vector<float> out(in.size());
      ArrayNT<float> output = View(out, c.shape);
      imageops::Dilate(View(in, c.shape), View(mask, c.nhood), output);
      EXPECT_TRUE(SameValues(out, dilated));
      imageops::Erode(View(in, c.shape), View(mask, c.nhood), output);
      EXPECT_TRUE(SameValues(out, eroded));
    }
  }
}

// Weighted morphology in slabs of rows along the last dimension: a 3-D mask with heights that
// saturate int16 at both ends.
TEST(ImageOpsThreads, WeightedMorphologyMatchesReferenceForEveryThreadCount) {
  const Extents shape{31, 19, 13}, nhood{3, 3, 3};
  std::mt19937 rng(7);
  std::vector<short> in =
      testdata::Random<short>(static_cast<std::size_t>(reference::Count(shape)), rng);
  std::vector<unsigned char> mask = Conn18();
  std::vector<double> h(mask.size());
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<double>(i % 7) * 9000.5 - 27000;
  const std::vector<short> dilated = reference::WeightedMorphology<short>(
      true, in, shape, mask, nhood, h, std::numeric_limits<short>::lowest());
  const std::vector<short> eroded = reference::WeightedMorphology<short>(
      false, in, shape, mask, nhood, h, std::numeric_limits<short>::max());
  for (int n : kCounts) {
    SCOPED_TRACE("threads " + std::to_string(n));
    ThreadCount threads(n);
    std::vector<short> out(in.size());
    ArrayNT<short> output = View(out, shape);
    imageops::DilateWeighted(View(in, shape), View(mask, nhood), View(h, nhood), output);
    EXPECT_TRUE(SameValues(out, dilated));
    imageops::ErodeWeighted(View(in, shape), View(mask, nhood), View(h, nhood), output);
    EXPECT_TRUE(SameValues(out, eroded));
  }
}

// 200000 points: four blocks of points. Subscripts are exact; a bad one in an early and a later
// block is refused with the early block's text whatever the thread count.
TEST(ImageOpsThreads, PointConversionsAgreeForEveryThreadCount) {
  const std::vector<std::int64_t> dims{50, 60, 70};
  const int count = 200000;
  std::mt19937 rng(9);
  std::vector<double> s1(count), s2(count), s3(count), expected(count);
  for (int p = 0; p < count; ++p) {
    s1[p] = 1 + static_cast<int>(rng() % 50);
    s2[p] = 1 + static_cast<int>(rng() % 60);
    s3[p] = 1 + static_cast<int>(rng() % 70);
    expected[p] = s1[p] + 50 * (s2[p] - 1) + 3000 * (s3[p] - 1);
  }
  for (int n : kCounts) {
    SCOPED_TRACE("threads " + std::to_string(n));
    ThreadCount threads(n);
    const std::vector<imageops::OneBasedValues> subs{imageops::OneBasedValues(s1.data()),
                                                      imageops::OneBasedValues(s2.data()),
                                                      imageops::OneBasedValues(s3.data())};
    std::vector<double> indices(count);
    imageops::SubscriptsToIndices(dims, subs, count, indices.data());
    EXPECT_EQ(indices, expected);

    std::vector<double> r1(count), r2(count), r3(count);
    imageops::IndicesToSubscripts(dims, imageops::OneBasedValues(indices.data()), count,
                                  {r1.data(), r2.data(), r3.data()});
    EXPECT_EQ(r1, s1);
    EXPECT_EQ(r2, s2);
    EXPECT_EQ(r3, s3);

    std::vector<double> bad1 = s1, bad3 = s3;
    bad3[70000] = 71;   // block 1: subscript 3
    bad1[190000] = 0;   // block 2: subscript 1
    const std::vector<imageops::OneBasedValues> badSubs{imageops::OneBasedValues(bad1.data()),
                                                         imageops::OneBasedValues(s2.data()),
                                                         imageops::OneBasedValues(bad3.data())};
    try {
      imageops::SubscriptsToIndices(dims, badSubs, count, indices.data());
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetErrMessage(), "index (_,_,71): out of bound 70 (dimensions are 50x60x70)");
    }
  }
}

}  // namespace
