// nd_imreconstruct(MARKER, MASK[, CONN]): grey reconstruction by dilation of MARKER under MASK, as
// the image package's imreconstruct.
//
// MARKER and MASK: the same class (logical, uint8, int8, uint16, int16, uint32, int32, uint64,
// int64, single or double) and size; a marker above the mask is clipped to it. CONN, by default 8
// for a 2-D array, 26 for a 3-D one and the full 3 x ... x 3 neighbourhood beyond:
// - a number: 4 or 8 (2-D), 6, 18 or 26 (3-D), or 1 (the centre alone: no neighbour). One of more
//   dimensions than the arrays is taken at its centre slice (6 acts as 4 on a 2-D array, 18 and 26
//   as 8); one of fewer acts within each plane or volume.
// - an array of 0s and 1s of any real class (as conndef gives): 1 x 1, 3 x 1 (a column: neighbours
//   along the first dimension) or 3 x 3 x ... x 3 of any number of dimensions, symmetric about its
//   centre, the centre set. Its dimensions beyond the arrays' are taken at their centre slice.
#include <cmath>
#include <initializer_list>
#include <string>

#include <imageops/imageops.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

namespace {

using namespace ndmex;

constexpr const char* kConnNumbers = "CONN must be 4, 8, 6, 18 or 26 (or 1, the centre alone)";

// The centre-only mask along one dimension: no neighbour at all.
ArrayNT<unsigned char> CentreOnly() {
  CVector2<int> extents(1);
  extents[0] = 3;
  ArrayNT<unsigned char> mask(extents);
  unsigned char* m = mask.GetOriginPtr();
  m[0] = m[2] = 0;
  m[1] = 1;
  return mask;
}

// CONN as a 3 x ... x 3 mask of at most `dims` dimensions (see the leading comment).
ArrayNT<unsigned char> ReadConnectivity(const mxArray* conn, int dims) {
  const std::initializer_list<int> numeric = {kLogical, kDouble, kSingle, kInt8,   kUInt8, kInt16,
                        kUInt16,  kInt32,  kUInt32, kInt64, kUInt64};
  if (!IsRealNonSparse(conn, numeric)) {
    std::string got = _mx2nd_IsSparse(conn) ? "sparse " : "";
    if (_mx2nd_IsComplex(conn)) got += "complex ";
    Fail("CONN must be a real scalar or a real non-sparse array of 0s and 1s of a numeric or "
         "logical class (got " + got + ClassName(conn) + ")");
  }
  if (NumElements(conn, "CONN") == 1) {
    const double value = ScalarValue(conn, "CONN");
    if (value == 0) Fail("CONN must have its centre set");
    if (value == 1) return CentreOnly();
    // Compared before the conversion: a NaN or a value beyond int has no int to convert to.
    const bool whole = value >= 4 && value <= 26 && std::floor(value) == value;
    const int number = whole ? static_cast<int>(value) : 0;
    if (number != 4 && number != 8 && number != 6 && number != 18 && number != 26)
      Fail(kConnNumbers);
    return imageops::ConnectivityMask(number, dims);
  }

  // An array: every dimension 3 up to the trailing ones (3 x 1 is a column).
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(conn);
  const mwSize* sizes = _mx2nd_GetDimensions(conn);
  std::size_t used = ndim;
  while (used > 1 && sizes[used - 1] == 1) --used;
  std::string got;
  bool shaped = true;
  for (std::size_t k = 0; k < ndim; ++k) {
    got += (k > 0 ? " x " : "") + std::to_string(sizes[k]);
    shaped = shaped && (k >= used || sizes[k] == 3);
  }
  if (!shaped)
    Fail("CONN must be a real scalar or an array of size 3 x 1 or 3 x 3 x ... x 3 (got " + got +
         ")");
  if (used > 19) Fail("CONN has too many dimensions (at most 19)");
  CVector2<int> extents(static_cast<int>(used));
  for (std::size_t k = 0; k < used; ++k) extents[static_cast<int>(k)] = 3;
  ArrayNT<unsigned char> mask(extents);
  // Read as 0s and 1s of the full extents, then checked for its centre and its symmetry.
  CVector2<int> whole(static_cast<int>(used));
  for (std::size_t k = 0; k < used; ++k) whole[static_cast<int>(k)] = 1 << 30;
  const ArrayNT<unsigned char> read = ReadNeighbourhood(conn, "CONN", whole);
  const unsigned char* m = read.GetOriginPtr();
  const int count = read.GetNumRoiEl();
  if (m[count / 2] == 0) Fail("CONN must have its centre set");
  for (int i = 0; i < count; ++i)
    if (m[i] != m[count - 1 - i]) Fail("CONN must be symmetric about its centre");
  // Dimensions beyond the arrays' are taken at their centre slice: the slices around it hold
  // neighbours the arrays do not have.
  if (static_cast<int>(used) <= dims) return read;
  CVector2<int> inner(dims);
  for (int d = 0; d < dims; ++d) inner[d] = 1 << 30;
  return ReadNeighbourhood(conn, "CONN", inner);
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    CheckArgCount(nrhs, 2, 3, nlhs, 1);
    const std::initializer_list<int> classes = {kLogical, kUInt8, kInt8,   kUInt16, kInt16, kUInt32,
                          kInt32,   kUInt64, kInt64, kSingle, kDouble};
    CheckRealNumeric(prhs[0], "MARKER", classes);
    CheckRealNumeric(prhs[1], "MASK", classes);
    const int classId = _mx2nd_GetClassID(prhs[0]);
    if (_mx2nd_GetClassID(prhs[1]) != classId)
      Fail(std::string("MARKER and MASK must be of the same class (got ") + ClassName(classId) +
           " and " + ClassName(prhs[1]) + ")");
    if (!SameSizeAndClass(prhs[0], prhs[1])) Fail("MARKER and MASK must be of the same size");
    const CVector2<int> extents = Extents(prhs[0], "MARKER");
    Extents(prhs[1], "MASK");
    const ArrayNT<unsigned char> conn = nrhs > 2
                                            ? ReadConnectivity(prhs[2], extents.GetSize())
                                            : imageops::ConnectivityMask(0, extents.GetSize());

    WithArrayType(classId, "MARKER", [&](auto zero) {
      using T = decltype(zero);
      if constexpr (!imageops::IsImageType<T>) {
        Fail(std::string("MARKER: class ") + ClassName(classId) + " is not supported");
      }
    });
    plhs[0] = CreateUninitOutputLike(prhs[0], classId);
    WithArrayType(classId, "MARKER", [&](auto zero) {
      using T = decltype(zero);
      if constexpr (imageops::IsImageType<T>) {
        ArrayNT<T> result = ArrayView<T>(plhs[0], "MARKER");
        imageops::Reconstruct(ArrayView<T>(prhs[0], "MARKER"), ArrayView<T>(prhs[1], "MASK"), conn,
                              result);
      }
    });
  });
}
