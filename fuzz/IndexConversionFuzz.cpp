// Differential fuzzing of Sub2Ind and Ind2Sub, single and bulk, on arrays of 0 to 6 dimensions
// with random ROIs, point lists with their own ROI inside padded memory, and random lengths of
// every argument. The reference is the plain 32-bit wrapping sum and the remainder/quotient
// sequence; every refusal must come with its text and leave the outputs untouched.

#include <cstdint>
#include <vector>

#include <ndarray/IndexConversion.h>

#include "FuzzInput.h"

using fuzz::FuzzInput;
using fuzz::Vec;

namespace {

const char* const kCountText = "Number of sub-indices must match the array dimensions.";
const char* const kSizesText = "Sub, Ind sizes mismatch.";

// sum over k < n of (sub[k] + start[k]) * step[k], wrapping in 32 bits.
int RefSub2Ind(const std::vector<int>& steps, const std::vector<int>& starts,
               const std::vector<int>& sub, int n) {
  std::uint32_t acc = 0;
  for (int k = 0; k < n; ++k)
    acc += (static_cast<std::uint32_t>(sub[k]) + static_cast<std::uint32_t>(starts[k])) *
           static_cast<std::uint32_t>(steps[k]);
  return static_cast<int>(acc);
}

std::vector<int> RefInd2Sub(const std::vector<int>& sizes, int index, int n) {
  std::vector<int> out(n);
  int r = index;
  for (int k = 0; k < n; ++k) {
    out[k] = r % sizes[k];
    r /= sizes[k];
  }
  return out;
}

int Subscript(FuzzInput& in) {
  const std::uint8_t kind = in.Byte();
  if (kind < 248) return static_cast<int>(kind % 12) - 2;
  return static_cast<int>(in.U32());
}

// A linear index: mostly around the array's own range, now and then anything.
int LinearIndexValue(FuzzInput& in) {
  const std::uint8_t kind = in.Byte();
  if (kind < 224) return static_cast<int>(kind) - 24;
  return static_cast<int>(in.U32());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);

  // The array: N-dimensional or 2-D, any layout, a random ROI inside it.
  const int n0 = in.Int(0, 6);
  std::vector<int> extents(n0);
  for (int& e : extents) e = in.Int(0, 6);
  const auto layout = static_cast<eChannelsType>(in.Int(0, 13));
  ArrayN array(ipp8u, Vec(extents), layout);
  if (in.Bool()) array.Init(ipp16s, Size2d<int>{in.Int(0, 6), in.Int(0, 6)}, layout);
  const int n = array.GetDimsNum();
  {
    const int m = in.Int(0, n);
    std::vector<int> starts(m), sizes(m);
    for (int k = 0; k < m; ++k) {
      const int extent = array.GetDim(k);
      starts[k] = in.Int(0, extent);
      sizes[k] = in.Int(0, extent - starts[k]);
    }
    array.SetRoi(Vec(starts), Vec(sizes));
  }
  const std::vector<int> steps = fuzz::Values(array.GetSteps());
  const std::vector<int> starts = fuzz::Values(array.GetRoiStarts());
  const std::vector<int> dims = fuzz::Values(array.GetDims());
  bool zeroExtent = false;
  for (int k = 0; k < n; ++k) zeroExtent = zeroExtent || dims[k] == 0;

  for (int round = 0; round < 4 && !in.Empty(); ++round) {
    // Single Sub2Ind, from a CVector2 and from a VectorNT.
    const int length = in.Int(0, n + 1);
    std::vector<int> sub(length);
    for (int& s : sub) s = Subscript(in);
    VectorNT<int> subVector(length);
    for (int k = 0; k < length; ++k) subVector[k] = sub[k];
    if (length != n) {
      FUZZ_EXPECT_THROW(kCountText, Sub2Ind(array, Vec(sub)));
      FUZZ_EXPECT_THROW(kCountText, Sub2Ind(array, subVector));
    } else {
      const int expected = RefSub2Ind(steps, starts, sub, n);
      FUZZ_CHECK(Sub2Ind(array, Vec(sub)) == expected);
      FUZZ_CHECK(Sub2Ind(array, subVector) == expected);
    }

    // The three-vector form with vectors of random lengths.
    {
      std::vector<int> st(in.Int(0, 7)), sp(in.Int(0, 7)), sb(in.Int(0, 7));
      for (int& v : st) v = Subscript(in);
      for (int& v : sp) v = Subscript(in);
      for (int& v : sb) v = Subscript(in);
      const int m = static_cast<int>(sb.size());
      if (static_cast<int>(st.size()) < m || static_cast<int>(sp.size()) < m)
        FUZZ_EXPECT_THROW("index is out of range", Sub2Ind(Vec(st), Vec(sp), Vec(sb)));
      else
        FUZZ_CHECK(Sub2Ind(Vec(st), Vec(sp), Vec(sb)) == RefSub2Ind(st, sp, sb, m));
    }

    // Single Ind2Sub into a vector of random length; its entries beyond a refusal stay.
    {
      const int index = LinearIndexValue(in);
      const int m = in.Int(0, n + 1);
      CVector2<int> out(m);
      for (int k = 0; k < m; ++k) out[k] = -77;
      bool zero = false;
      for (int k = 0; k < m && k < n; ++k) zero = zero || dims[k] == 0;
      if (m > n || zero) {
        FUZZ_CHECK(fuzz::Throws([&] { Ind2Sub(array, index, out); }));
        for (int k = 0; k < m; ++k) FUZZ_CHECK(out[k] == -77);
      } else {
        Ind2Sub(array, index, out);
        FUZZ_CHECK(fuzz::Values(out) == RefInd2Sub(dims, index, m));
      }
    }
  }

  // Bulk forms: a point list of width W and P rows inside a padded table, an index list of L.
  const int width = in.Int(0, n + 1);
  const int points = in.Int(0, 12);
  const int padX = in.Int(0, 3), padY = in.Int(0, 3);
  const int x0 = in.Int(0, padX), y0 = in.Int(0, padY);
  const int listLength = in.Bool() ? points : in.Int(0, 12);
  ArrayNT<int> table(Size2d<int>{width + padX, points + padY});
  const int cells = (width + padX) * (points + padY);
  int* const cell = table.GetOriginPtr();
  for (int i = 0; i < cells; ++i) cell[i] = -99;
  table.SetRoi(Roi2d<int>{x0, y0, width, points});
  auto at = [&](int p, int k) -> int& { return cell[(y0 + p) * (width + padX) + x0 + k]; };
  for (int p = 0; p < points; ++p)
    for (int k = 0; k < width; ++k) at(p, k) = Subscript(in);
  VectorNT<int> indices(listLength);
  for (int i = 0; i < listLength; ++i) indices[i] = LinearIndexValue(in);

  // Sub2Ind: the dimension check first, then the sizes; the index list is untouched on refusal.
  {
    std::vector<int> before(listLength);
    for (int i = 0; i < listLength; ++i) before[i] = indices[i];
    if (width != n) {
      FUZZ_EXPECT_THROW(kCountText, Sub2Ind(array, table, indices));
    } else if (points != listLength) {
      FUZZ_EXPECT_THROW(kSizesText, Sub2Ind(array, table, indices));
    } else {
      Sub2Ind(array, table, indices);
      for (int p = 0; p < points; ++p) {
        std::vector<int> sub(width);
        for (int k = 0; k < width; ++k) sub[k] = at(p, k);
        FUZZ_CHECK(indices[p] == RefSub2Ind(steps, starts, sub, n));
      }
    }
    if (width != n || points != listLength)
      for (int i = 0; i < listLength; ++i) FUZZ_CHECK(indices[i] == before[i]);
  }

  // Ind2Sub: rows of the point list's ROI are written, nothing else of its memory.
  {
    std::vector<int> expected(cell, cell + cells);
    bool refused = width != n || points != listLength || zeroExtent;
    if (width != n)
      FUZZ_EXPECT_THROW(kCountText, Ind2Sub(array, indices, table));
    else if (points != listLength)
      FUZZ_EXPECT_THROW(kSizesText, Ind2Sub(array, indices, table));
    else if (zeroExtent)
      FUZZ_CHECK(fuzz::Throws([&] { Ind2Sub(array, indices, table); }));
    else
      Ind2Sub(array, indices, table);
    if (!refused)
      for (int p = 0; p < points; ++p) {
        const std::vector<int> sub = RefInd2Sub(dims, indices[p], n);
        for (int k = 0; k < width; ++k)
          expected[(y0 + p) * (width + padX) + x0 + k] = sub[k];
      }
    for (int i = 0; i < cells; ++i) FUZZ_CHECK(cell[i] == expected[i]);
  }
  return 0;
}
