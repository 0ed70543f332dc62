/*
 * Checks that ippGetStatusString gives the listed statuses distinct, non-empty texts with stable
 * addresses, and that other values share one generic text.
 */
#include <ipprt/ipprt.h>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

const IppStatus kKnown[] = {ippStsNotSupportedErr, ippStsMemAllocErr, ippStsNullPtrErr,
                            ippStsStepErr,         ippStsSizeErr,     ippStsBadArgErr,
                            ippStsNoErr,           ippStsNoIntersectionRoi,
                            ippStsNoIntersectionQuad};

TEST(IppGetStatusString, KnownStatusesHaveDistinctTexts) {
  std::set<std::string> texts;
  for (IppStatus status : kKnown) {
    const char* text = ippGetStatusString(status);
    // Stops the test here on null, since building a std::string from it below is undefined.
    ASSERT_NE(text, nullptr) << status;
    EXPECT_GT(std::string(text).size(), 0u) << status;
    // insert reports false when an earlier status already supplied the same text.
    EXPECT_TRUE(texts.insert(text).second) << "text shared by status " << status;
    // Static text: the same address on every call.
    EXPECT_EQ(ippGetStatusString(status), text);
  }
}

TEST(IppGetStatusString, UnknownStatusesShareOneGenericText) {
  const std::string generic = ippGetStatusString(1);
  for (IppStatus status : {-1, -4, -13, 2, 28, 31, 1000, INT_MIN, INT_MAX}) {
    const char* text = ippGetStatusString(status);
    ASSERT_NE(text, nullptr) << status;
    // Compares contents, as generic is a std::string; the addresses may differ.
    EXPECT_EQ(text, generic) << status;
  }
  for (IppStatus status : kKnown) {
    EXPECT_NE(ippGetStatusString(status), generic) << status;
  }
}

}  // namespace
