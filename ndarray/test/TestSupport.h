#ifndef NDARRAY_TEST_TESTSUPPORT_H
#define NDARRAY_TEST_TESTSUPPORT_H

// Helpers shared by the ndarray tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include <ipprt/ipprt_testing.h>
#include <ndarray/ndarray.h>

namespace ndarray_test {

// ---- Vectors ----------------------------------------------------------------------------------

inline CVector2<int> Vec(std::initializer_list<int> values) {
  CVector2<int> v(static_cast<int>(values.size()));
  int k = 0;
  for (int x : values) v[k++] = x;
  return v;
}

inline CVector2<int> Vec(const std::vector<int>& values) {
  CVector2<int> v(static_cast<int>(values.size()));
  for (std::size_t k = 0; k < values.size(); ++k) v[static_cast<int>(k)] = values[k];
  return v;
}

// The first n values of a vector (all of them when n < 0).
inline std::vector<int> Values(const CVector2<int>& v, int n = -1) {
  if (n < 0) n = v.GetSize();
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.push_back(v[k]);
  return out;
}

// A mask of the extents whose elements, in memory order (dimension 0 fastest), are `values`.
inline ArrayNT<unsigned char> Mask(const std::vector<int>& extents,
                                   const std::vector<int>& values) {
  ArrayNT<unsigned char> mask(Vec(extents));
  unsigned char* data = mask.GetOriginPtr();
  for (std::size_t i = 0; i < values.size(); ++i) data[i] = static_cast<unsigned char>(values[i]);
  return mask;
}

// The current subscripts of a Strider; their count must be its number of dimensions.
inline std::vector<int> Subs(const Strider& s) {
  EXPECT_EQ(s.GetIndex().GetSize(), s.GetDim());
  return Values(s.GetIndex());
}

// ---- Exceptions -------------------------------------------------------------------------------

// The message the library gives for an error text.
inline std::string Msg(const std::string& text) { return "Error Message: " + text; }

// The message of the exception a call throws, with " (code N)" appended when its code is not 0,
// so that comparing it with a plain message also requires code 0; "no exception" otherwise.
template <typename F>
std::string ThrownMessage(F&& call) {
  try {
    call();
  } catch (const Exception& e) {
    const int code = e.GetErrCode();
    return e.GetErrMessage() + (code == 0 ? "" : " (code " + std::to_string(code) + ")");
  }
  return "no exception";
}

// The message alone of the exception a call throws, whatever its code; the code goes to *code
// when asked for. "nothing thrown" when the call returns.
template <typename F>
std::string BareThrownMessage(F&& call, int* code = nullptr) {
  try {
    call();
  } catch (const Exception& e) {
    if (code != nullptr) *code = e.GetErrCode();
    return e.GetErrMessage();
  }
  return "nothing thrown";
}

// The call must throw Msg(text) with code 0.
template <typename F>
void ExpectFailure(const std::string& text, F&& call) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected " << text;
  } catch (const Exception& e) {
    EXPECT_EQ(Msg(text), e.GetErrMessage());
    EXPECT_EQ(0, e.GetErrCode());
  }
}

// ---- Runtime blocks ---------------------------------------------------------------------------

// Runtime blocks currently alive (elements and vector storage together).
inline long long LiveBlocks() { return ipprtAllocatedBlocks() - ipprtFreedBlocks(); }

// Counts the runtime blocks handed out and released while it lives.
class BlockCount {
public:
  BlockCount() : allocated0_(ipprtAllocatedBlocks()), freed0_(ipprtFreedBlocks()) {}
  long long Allocated() const { return ipprtAllocatedBlocks() - allocated0_; }
  long long Freed() const { return ipprtFreedBlocks() - freed0_; }

private:
  long long allocated0_;
  long long freed0_;
};

// ---- Arrays -----------------------------------------------------------------------------------

// Byte distance between two element pointers.
inline std::ptrdiff_t Bytes(const void* from, const void* to) {
  return static_cast<const char*>(to) - static_cast<const char*>(from);
}

// Test access to the protected parts of ArrayN, for arrays of any element type.
class ProbeArray : public ArrayN {
public:
  using ArrayN::ArrayN;
  using ArrayN::operator=;
  using ArrayN::CloneFrom;
  using ArrayN::InitData;
  using ArrayN::SetRoi;
  void* Data() const { return dataPtr; }
  void* Origin() const { return originPtr; }
  Size2d<int> Mem() const { return memSize; }
  // Byte distance from the origin to the first ROI element.
  std::ptrdiff_t DataOffset() const { return Bytes(originPtr, dataPtr); }
};

// The 2-D ROI as (x, y, width, height).
inline std::vector<int> RoiOf(const ArrayN& a) {
  const Roi2d<int> r = a.GetRoi();
  return {r.x, r.y, r.width, r.height};
}

// The memory size as (width, height).
inline std::vector<int> MemOf(const ProbeArray& a) { return {a.Mem().width, a.Mem().height}; }

// Everything observable of an array's description, for "unchanged" checks.
struct Snapshot {
  int numEl, pixelSize, type, dimsNum, planesNum, rowStep, planeStep, layout, refs;
  std::vector<int> dims, steps, starts, sizes, roi, mem;
  const void* data;
  const void* origin;

  auto Tie() const {
    return std::tie(numEl, pixelSize, type, dimsNum, planesNum, rowStep, planeStep, layout, refs,
                    dims, steps, starts, sizes, roi, mem, data, origin);
  }
  bool operator==(const Snapshot& o) const { return Tie() == o.Tie(); }
};

inline Snapshot Snap(const ProbeArray& a) {
  const int n = a.GetDimsNum();
  return Snapshot{a.GetNumEl(), a.GetPixelSize(), static_cast<int>(a.GetDataType()), n,
                  a.GetPlanesNum(), a.GetRowStep(), a.GetPlaneStep(),
                  static_cast<int>(a.GetChannelType()), a.GetReferenceNum(),
                  Values(a.GetDims(), n), Values(a.GetSteps(), n), Values(a.GetRoiStarts(), n),
                  Values(a.GetRoiSizes(), n), RoiOf(a), MemOf(a), a.Data(), a.Origin()};
}

}  // namespace ndarray_test

#endif
