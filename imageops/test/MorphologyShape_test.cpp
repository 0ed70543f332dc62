// The result shapes of dilation and erosion: extents and origins for odd and even
// neighbourhoods, neighbourhoods larger than the input or of more dimensions, empty inputs (the
// values an image package gives), and CopyBox against subscript arithmetic.
#include <imageops/MorphologyShape.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ndarray/ndarray.h>

#include "Reference.h"

namespace {

using imageops::OutputShape;

// CVector2 is built with its length first and then filled element by element, so an empty list
// would give a vector of length 0.
CVector2<int> Ext(const std::vector<int>& values) {
  CVector2<int> e(static_cast<int>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) e[static_cast<int>(k)] = values[k];
  return e;
}

// Back to a std::vector, which EXPECT_EQ compares by length and elements and prints on failure.
std::vector<int> List(const CVector2<int>& e) {
  std::vector<int> v;
  for (int k = 0; k < e.GetSize(); ++k) v.push_back(e[k]);
  return v;
}

TEST(MorphologyShape, ExtentsAndOrigins) {
  struct Case {
    std::vector<int> input, nhood, full, valid, dilateOrigin, erodeOrigin;
  };
  // With n the neighbourhood's extent, full is input + n - 1 and valid is input - n + 1, not below
  // 0; missing dimensions count as 1. For 8 by 4 that gives 11 and 5, and for 3 by 5 it gives 7
  // and 0. The dilation origin is n / 2 and the erosion origin (n - 1) / 2, rounded down, so they
  // differ only for even n: 2 and 1 for n = 4.
  const std::vector<Case> cases = {
      {{7, 1}, {3, 1}, {9, 1}, {5, 1}, {1, 0}, {1, 0}},
      {{1, 9}, {1, 4}, {1, 12}, {1, 6}, {0, 2}, {0, 1}},
      {{8, 7}, {4, 2}, {11, 8}, {5, 6}, {2, 1}, {1, 0}},
      {{3, 2}, {5, 4}, {7, 5}, {0, 0}, {2, 2}, {2, 1}},   // larger than the input
      {{5, 4}, {2, 3, 2}, {6, 6, 2}, {4, 2, 0}, {1, 1, 1}, {0, 1, 0}},   // more dimensions
      {{0, 4}, {3, 3}, {0, 4}, {0, 4}, {1, 1}, {1, 1}},   // an empty input keeps its extents
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input) + " by " + testing::PrintToString(c.nhood));
    const CVector2<int> in = Ext(c.input), nh = Ext(c.nhood);
    EXPECT_EQ(List(imageops::ShapedExtents(OutputShape::kFull, in, nh)), c.full);
    EXPECT_EQ(List(imageops::ShapedExtents(OutputShape::kValid, in, nh)), c.valid);
    std::vector<int> same = c.input;
    // The same shape still takes the larger dimension count, padded with ones: {5, 4} by {2, 3, 2}
    // gives {5, 4, 1}.
    same.resize(c.full.size(), 1);
    EXPECT_EQ(List(imageops::ShapedExtents(OutputShape::kSame, in, nh)), same);
    // Full and valid results are expected to share one origin; only the direction of the operation
    // changes it.
    for (OutputShape shape : {OutputShape::kFull, OutputShape::kValid}) {
      EXPECT_EQ(List(imageops::ShapeOrigin(shape, true, nh)), c.dilateOrigin);
      EXPECT_EQ(List(imageops::ShapeOrigin(shape, false, nh)), c.erodeOrigin);
    }
    EXPECT_EQ(List(imageops::ShapeOrigin(OutputShape::kSame, true, nh)),
              std::vector<int>(c.nhood.size(), 0));
  }
}

// Every element of the box lands where its subscripts say, nothing else is written; boxes that
// leave either array are refused.
TEST(MorphologyShape, CopyBox) {
  struct Case {
    reference::Extents from, to;
    std::vector<int> fromStart, toStart, size;
  };
  const std::vector<Case> cases = {
      {{5, 4, 3}, {8, 6, 5}, {0, 0, 0}, {2, 1, 1}, {5, 4, 3}},
      {{9, 7, 4}, {3, 2, 4}, {4, 3, 0}, {0, 0, 0}, {3, 2, 4}},
      {{6, 5}, {6, 5, 2}, {1, 1}, {2, 0, 1}, {4, 3}},
      {{17}, {20}, {3}, {0}, {14}},
      {{4, 4}, {4, 4}, {0, 0}, {0, 0}, {0, 4}},   // empty: nothing copied
  };
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    std::vector<int> from(static_cast<std::size_t>(reference::Count(c.from)));
    // Adding 1 keeps every source value nonzero, so a copied element can't be mistaken for the
    // zeros the target starts with.
    for (int& v : from) v = static_cast<int>(rng() % 1000) + 1;
    std::vector<int> to(static_cast<std::size_t>(reference::Count(c.to)), 0);
    imageops::CopyBox(from.data(), Ext(c.from), Ext(c.fromStart), to.data(), Ext(c.to),
                      Ext(c.toStart), Ext(c.size), sizeof(int));
    std::vector<int> want(to.size(), 0);
    reference::Extents box(c.size.begin(), c.size.end());
    std::vector<int> sub(box.size(), 0);
    // The do-while body runs before its first test, so an empty box has to be kept out here.
    if (reference::Count(box) > 0) {
      do {
        std::vector<int> f = c.fromStart, t = c.toStart;
        // Only the box's dimensions advance; a further start subscript stays fixed, so box {4, 3}
        // placed at {2, 0, 1} stays in slice 1.
        for (std::size_t d = 0; d < sub.size(); ++d) {
          f[d] += sub[d];
          t[d] += sub[d];
        }
        want[static_cast<std::size_t>(reference::Linear(t, c.to))] =
            from[static_cast<std::size_t>(reference::Linear(f, c.from))];
      } while (reference::Next(sub, box));
    }
    EXPECT_EQ(to, want) << testing::PrintToString(c.size);
  }

  int a[12] = {}, b[12] = {};
  // The source is overrun in dimension 0: start 1 plus size 4 exceeds 4.
  EXPECT_THROW(imageops::CopyBox(a, Ext({4, 3}), Ext({1, 0}), b, Ext({4, 3}), Ext({0, 0}),
                                 Ext({4, 3}), sizeof(int)),
               Exception);
  // Both arrays hold 12 elements, but 4 exceeds the target's first extent of 3, so comparing
  // element counts would not catch this.
  EXPECT_THROW(imageops::CopyBox(a, Ext({4, 3}), Ext({0, 0}), b, Ext({3, 4}), Ext({0, 0}),
                                 Ext({4, 3}), sizeof(int)),
               Exception);
}

}  // namespace
