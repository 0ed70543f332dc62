#ifndef NDMEX_TEST_HOSTFIXTURE_H
#define NDMEX_TEST_HOSTFIXTURE_H

// Helpers for the toolkit's tests on our stand-in host.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mxhost/HostTesting.h>
#include <ndmex/ndmex.h>

namespace ndmex_test {

// Every test must leave the host as it found it: no array leaked, no function left registered.
class Host : public ::testing::Test {
protected:
  void SetUp() override { live_ = mxhost::LiveArrays(); }
  void TearDown() override {
    EXPECT_EQ(mxhost::LiveArrays(), live_) << "host arrays leaked or destroyed twice";
    mxhost::ClearFunctions();
  }

private:
  std::size_t live_ = 0;
};

// Owns a host array for the length of a test.
struct Owned {
  explicit Owned(mxArray* a) : array(a) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (array != nullptr) _mx2nd_DestroyArray(array);
  }
  mxArray* array;
};

inline mxArray* Numeric(std::initializer_list<mwSize> dims, int classId, bool complex = false) {
  const std::vector<mwSize> d(dims);
  return _mx2nd_CreateNumericArray(d.size(), d.data(), classId, complex);
}

inline CVector2<int> Ext(std::initializer_list<int> values) {
  CVector2<int> extents(static_cast<int>(values.size()));
  int k = 0;
  for (int v : values) extents[k++] = v;
  return extents;
}

// The text that Run hands to the host's error call for the body; "" when the body succeeds.
template <class Body>
std::string Reported(Body&& body) {
  try {
    ndmex::Run(std::forward<Body>(body));
  } catch (const mxhost::HostError& e) {
    return e.what();
  }
  return "";
}

}  // namespace ndmex_test

#endif
