#ifndef NDARRAY_TEST_ARRAYNTESTSUPPORT_H
#define NDARRAY_TEST_ARRAYNTESTSUPPORT_H

// Helpers for the VectorN, ArrayN and typed-view tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include <ipprt/ipprt_testing.h>
#include <ndarray/ndarray.h>

namespace arrayn_test {

inline std::vector<int> Values(const CVector2<int>& v, int n = -1) {
  if (n < 0) n = v.GetSize();
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.push_back(v[k]);
  return out;
}

inline CVector2<int> Vec(std::initializer_list<int> values) {
  CVector2<int> v(static_cast<int>(values.size()));
  int k = 0;
  for (int x : values) v[k++] = x;
  return v;
}

// Runtime blocks currently alive (elements and vector storage together).
inline long long LiveBlocks() { return ipprtAllocatedBlocks() - ipprtFreedBlocks(); }

// The full message of the exception a call throws, or "no exception".
template <typename F>
std::string ThrownMessage(F&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.GetErrMessage() + (e.GetErrCode() == 0 ? "" : " (code " + std::to_string(e.GetErrCode()) + ")");
  }
  return "no exception";
}

inline std::string Msg(const char* text) { return std::string("Error Message: ") + text; }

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
  const Roi2d<int> r = a.GetRoi();
  const int n = a.GetDimsNum();
  return Snapshot{a.GetNumEl(), a.GetPixelSize(), static_cast<int>(a.GetDataType()), n,
                  a.GetPlanesNum(), a.GetRowStep(), a.GetPlaneStep(),
                  static_cast<int>(a.GetChannelType()), a.GetReferenceNum(),
                  Values(a.GetDims(), n), Values(a.GetSteps(), n), Values(a.GetRoiStarts(), n),
                  Values(a.GetRoiSizes(), n), {r.x, r.y, r.width, r.height},
                  {a.Mem().width, a.Mem().height}, a.Data(), a.Origin()};
}

}  // namespace arrayn_test

#endif
