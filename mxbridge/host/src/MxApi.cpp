/*
 * Creates, queries, fills, copies and frees the host's arrays. A creation function checks its
 * arguments, normalises the dimensions, sizes zeroed storage from them and passes the finished
 * array through Track, which counts it and hands ownership to the caller; mxDestroyArray undoes
 * both steps. Until Track the array sits in a unique_ptr, so an error thrown halfway frees it and
 * leaves the count unchanged. Pointers that the queries return point into the array itself and end
 * with it. The live count is the one piece of state shared between arrays, and errors leave as
 * HostError.
 */
#include <mxhost/HostTesting.h>
#include <mxhost/MxApi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <set>

#include "MxArrayData.h"

namespace {

// Atomic because threads may create and destroy different arrays at once. It guards the count
// alone; nothing here locks an array.
std::atomic<std::size_t> g_liveArrays{0};

// The largest element block the host agrees to allocate (64 GiB); larger requests fail like an
// exhausted host instead of reaching the allocator.
constexpr mwSize kMaxBytes = mwSize(1) << 36;

// Being noreturn, it lets functions such as ZeroStorage end in a catch block without returning a
// value.
[[noreturn]] void Fail(const std::string& message) { throw mxhost::HostError(message); }

// Turns a null handle into a HostError before any member is read. The two overloads keep the
// constness of the argument, so queries cannot modify the array by accident.
const mxArray& Checked(const mxArray* array) {
  if (!array) Fail("Null array.");
  return *array;
}

mxArray& Checked(mxArray* array) {
  if (!array) Fail("Null array.");
  return *array;
}

// Bytes per element, with 0 meaning that the class has no element storage (cell, struct, function
// and unknown values). mxCreateNumericArray_730 relies on that 0 to reject such classes.
mwSize ElementSize(mxClassID classId) {
  switch (classId) {
    case mxLOGICAL_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS: return 1;
    case mxCHAR_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS: return 2;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS: return 4;
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS: return 8;
    default: return 0;
  }
}

bool HasElementStorage(const mxArray& a) { return ElementSize(a.classId) != 0; }

// The builtin returns true when the product does not fit, so a wrapped size never reaches an
// allocation or a bounds check.
mwSize Multiply(mwSize a, mwSize b) {
  mwSize product = 0;
  if (__builtin_mul_overflow(a, b, &product)) Fail("Requested array size is too large.");
  return product;
}

// Dimensions as the host keeps them: at least two, no trailing singletons beyond the second, and
// a product of all non-zero extents that fits 64 bits.
std::vector<mwSize> NormalizeDims(mwSize ndim, const mwSize* dims) {
  if (ndim > 0 && !dims) Fail("Null dimensions.");
  std::vector<mwSize> out;
  if (ndim == 0) {
    out = {0, 0};
  } else {
    // A single dimension 5 becomes 5 x 1, and 2 x 3 x 1 x 1 becomes 2 x 3. Padding comes first, so
    // at least two entries remain for mxGetM and mxGetN to read.
    out.assign(dims, dims + ndim);
    if (out.size() == 1) out.push_back(1);
    while (out.size() > 2 && out.back() == 1) out.pop_back();
  }
  // Zeros are skipped so that 0 x 2^40 x 2^40 is refused although it has no elements: mxGetN
  // multiplies the extents after the first without an overflow check and depends on this one.
  mwSize product = 1;
  for (mwSize d : out)
    if (d != 0) product = Multiply(product, d);
  return out;
}

mwSize ElementCount(const std::vector<mwSize>& dims) {
  mwSize count = 1;
  for (mwSize d : dims) count = Multiply(count, d);
  return count;
}

// Storage of `count` elements of `size` bytes, zeroed, in units of double.
std::vector<double> ZeroStorage(mwSize count, mwSize size) {
  // The cap is tested before the vector is built, which also keeps the rounding below from
  // overflowing. Three one-byte elements give (3 + 7) / 8 = 1 double; no elements give an empty
  // vector.
  const mwSize bytes = Multiply(count, size);
  if (bytes > kMaxBytes) Fail("Out of memory.");
  try {
    return std::vector<double>((bytes + sizeof(double) - 1) / sizeof(double), 0.0);
  } catch (const std::bad_alloc&) {
    Fail("Out of memory.");
  }
}

// Serves the index arrays of sparse matrices and the child slots of cells and structs; T{} makes
// an index 0 and a pointer null, which is how an empty cell or field is represented.
template <class T>
std::vector<T> ZeroVector(mwSize count) {
  // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer type
  if (Multiply(count, sizeof(T)) > kMaxBytes) Fail("Out of memory.");
  try {
    return std::vector<T>(count, T{});
  } catch (const std::bad_alloc&) {
    Fail("Out of memory.");
  }
}

// Must be the last step of a creation: after it nothing may throw, since the caller alone can free
// the array.
mxArray* Track(std::unique_ptr<mxArray> array) {
  ++g_liveArrays;
  return array.release();
}

}  // namespace

namespace mxhost {

// Constructor and destructor are defined out of line so that the class's virtual table and type
// information have one home in this library, which lets other libraries catch the exception by
// type.
HostError::HostError(const std::string& message) : std::runtime_error(message) {}
HostError::~HostError() = default;

mxArray* CreateFunctionHandle(const std::string& name) {
  auto a = std::make_unique<mxArray>();
  a->classId = mxFUNCTION_CLASS;
  a->dims = {1, 1};
  a->functionName = name;
  return Track(std::move(a));
}

std::string GetFunctionHandleName(const mxArray* handle) {
  if (Checked(handle).classId != mxFUNCTION_CLASS) Fail("Not a function handle.");
  return handle->functionName;
}

std::size_t LiveArrays() { return g_liveArrays.load(); }

}  // namespace mxhost

extern "C" {

// Children go first, depth first; empty slots are null and end at the first test. Each array must
// therefore have a single owner, or it would be freed twice.
void mxDestroyArray(mxArray* array) {
  if (!array) return;
  for (mxArray* child : array->owned) mxDestroyArray(child);
  delete array;
  --g_liveArrays;
}

mxArray* mxDuplicateArray(const mxArray* array) {
  const mxArray& source = Checked(array);
  // The member-wise copy also copies the child pointers, which still belong to the source. They
  // are cleared before anything else can throw, so the cleanup below cannot free the source's
  // children.
  auto copy = std::make_unique<mxArray>(source);
  // Owned arrays are duplicated one by one; on failure the copies made so far are freed.
  std::fill(copy->owned.begin(), copy->owned.end(), nullptr);
  // Frees only the children; the unique_ptr frees the copy itself. Declared after it, the guard is
  // destroyed first, while the child list still exists.
  struct Release {
    mxArray* array;
    ~Release() {
      if (array) {
        for (mxArray* child : array->owned) mxDestroyArray(child);
      }
    }
  } guard{copy.get()};
  for (std::size_t i = 0; i < source.owned.size(); ++i)
    if (source.owned[i]) copy->owned[i] = mxDuplicateArray(source.owned[i]);
  // Every child is copied, so the cleanup is disarmed; otherwise the returned array would hold
  // freed children.
  guard.array = nullptr;
  return Track(std::move(copy));
}

mxClassID mxGetClassID(const mxArray* array) { return Checked(array).classId; }
bool mxIsSparse(const mxArray* array) { return Checked(array).isSparse; }
bool mxIsStruct(const mxArray* array) { return Checked(array).classId == mxSTRUCT_CLASS; }
bool mxIsCell(const mxArray* array) { return Checked(array).classId == mxCELL_CLASS; }
bool mxIsNumeric(const mxArray* array) {
  const mxClassID c = Checked(array).classId;
  // Relies on the enum order: double (6) to uint64 (15) is one unbroken run, with logical and char
  // below it and function handles above.
  return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS;
}
// Looks at the dimensions, not the stored values: a 3 x 3 sparse array without non-zeros is not
// empty.
bool mxIsEmpty(const mxArray* array) {
  const auto& dims = Checked(array).dims;
  return std::find(dims.begin(), dims.end(), mwSize(0)) != dims.end();
}
bool mxIsComplex(const mxArray* array) { return Checked(array).isComplex; }
bool mxIsLogical(const mxArray* array) { return Checked(array).classId == mxLOGICAL_CLASS; }
bool mxIsChar(const mxArray* array) { return Checked(array).classId == mxCHAR_CLASS; }

std::size_t mxGetM(const mxArray* array) { return Checked(array).dims[0]; }
std::size_t mxGetN(const mxArray* array) {
  const auto& dims = Checked(array).dims;
  mwSize n = 1;
  for (std::size_t i = 1; i < dims.size(); ++i) n *= dims[i];
  return n;
}
mwSize mxGetNumberOfDimensions_730(const mxArray* array) { return Checked(array).dims.size(); }
const mwSize* mxGetDimensions_730(const mxArray* array) { return Checked(array).dims.data(); }

double* mxGetPr(const mxArray* array) {
  const mxArray& a = Checked(array);
  return HasElementStorage(a) ? const_cast<double*>(a.real.data()) : nullptr;
}
double* mxGetPi(const mxArray* array) {
  const mxArray& a = Checked(array);
  return a.isComplex ? const_cast<double*>(a.imag.data()) : nullptr;
}
mwIndex* mxGetIr_730(const mxArray* array) {
  const mxArray& a = Checked(array);
  return a.isSparse ? const_cast<mwIndex*>(a.ir.data()) : nullptr;
}
mwIndex* mxGetJc_730(const mxArray* array) {
  const mxArray& a = Checked(array);
  return a.isSparse ? const_cast<mwIndex*>(a.jc.data()) : nullptr;
}

int mxGetString_730(const mxArray* array, char* buffer, mwSize length) {
  const mxArray& a = Checked(array);
  if (a.classId != mxCHAR_CLASS || !buffer || length == 0) return 1;
  const mwSize count = ElementCount(a.dims);
  // The early return for length 0 keeps length - 1 from wrapping. Five characters into a buffer of
  // length 4 copy three, add the zero and return 1.
  const mwSize copied = std::min(count, length - 1);
  mxChar c = 0;
  const auto* chars = reinterpret_cast<const unsigned char*>(a.real.data());
  for (mwSize i = 0; i < copied; ++i) {
    // Characters are stored in units of double, so they are moved as bytes rather than read
    // through an mxChar pointer, which the aliasing rules forbid.
    std::memcpy(&c, chars + i * sizeof(mxChar), sizeof(mxChar));
    buffer[i] = c <= 255 ? static_cast<char>(c) : '?';
  }
  buffer[copied] = '\0';
  return copied < count ? 1 : 0;
}

mxArray* mxCreateString(const char* text) {
  if (!text) Fail("Null text.");
  const mwSize length = std::strlen(text);
  const mwSize dims[2] = {1, length};
  mxArray* a = mxCreateNumericArray_730(2, dims, mxCHAR_CLASS, mxREAL);
  auto* chars = reinterpret_cast<unsigned char*>(a->real.data());
  for (mwSize i = 0; i < length; ++i) {
    // Going through unsigned char keeps bytes above 127 positive: where char is signed, 0xE9 would
    // otherwise widen to 65513 instead of 233.
    const mxChar c = static_cast<unsigned char>(text[i]);
    std::memcpy(chars + i * sizeof(mxChar), &c, sizeof(mxChar));
  }
  return a;
}

mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID classId,
                                  mxComplexity complexity) {
  const mwSize size = ElementSize(classId);
  if (size == 0) Fail("Unsupported class for a numeric array.");
  if (complexity != mxREAL && complexity != mxCOMPLEX) Fail("Unknown complexity.");
  const bool isComplex = complexity == mxCOMPLEX;
  if (isComplex && (classId == mxLOGICAL_CLASS || classId == mxCHAR_CLASS))
    Fail("Logical and char arrays cannot be complex.");
  auto a = std::make_unique<mxArray>();
  a->classId = classId;
  a->isComplex = isComplex;
  a->dims = NormalizeDims(ndim, dims);
  const mwSize count = ElementCount(a->dims);
  a->real = ZeroStorage(count, size);
  if (isComplex) a->imag = ZeroStorage(count, size);
  return Track(std::move(a));
}

mxArray* mxCreateSparse_730(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity) {
  if (complexity != mxREAL && complexity != mxCOMPLEX) Fail("Unknown complexity.");
  // The column starts need n + 1 entries, and the largest n would wrap that to 0.
  if (n == static_cast<mwSize>(-1)) Fail("Requested array size is too large.");
  auto a = std::make_unique<mxArray>();
  a->classId = mxDOUBLE_CLASS;
  a->isSparse = true;
  a->isComplex = complexity == mxCOMPLEX;
  a->dims = NormalizeDims(2, std::vector<mwSize>{m, n}.data());
  // Storage follows the requested capacity, not m x n, so a huge but sparsely filled matrix stays
  // small.
  const mwSize capacity = std::max<mwSize>(nzmax, 1);
  a->real = ZeroStorage(capacity, sizeof(double));
  if (a->isComplex) a->imag = ZeroStorage(capacity, sizeof(double));
  a->ir = ZeroVector<mwIndex>(capacity);
  a->jc = ZeroVector<mwIndex>(n + 1);
  return Track(std::move(a));
}

mxArray* mxCreateCellArray_730(mwSize ndim, const mwSize* dims) {
  auto a = std::make_unique<mxArray>();
  a->classId = mxCELL_CLASS;
  a->dims = NormalizeDims(ndim, dims);
  a->owned = ZeroVector<mxArray*>(ElementCount(a->dims));
  return Track(std::move(a));
}

mxArray* mxCreateStructArray_730(mwSize ndim, const mwSize* dims, int nfields,
                                 const char** fieldNames) {
  if (nfields < 0) Fail("Negative field count.");
  if (nfields > 0 && !fieldNames) Fail("Null field names.");
  auto a = std::make_unique<mxArray>();
  a->classId = mxSTRUCT_CLASS;
  a->dims = NormalizeDims(ndim, dims);
  std::set<std::string> seen;
  for (int f = 0; f < nfields; ++f) {
    if (!fieldNames[f]) Fail("Null field name.");
    if (!seen.insert(fieldNames[f]).second) Fail("Duplicate field name.");
    a->fieldNames.emplace_back(fieldNames[f]);
  }
  // One slot per field per element, the fields of one element side by side; FieldSlot uses the
  // same layout.
  a->owned = ZeroVector<mxArray*>(Multiply(ElementCount(a->dims), static_cast<mwSize>(nfields)));
  return Track(std::move(a));
}

mxArray* mxGetCell_730(const mxArray* array, mwIndex index) {
  const mxArray& a = Checked(array);
  // A null result may mean an empty cell, an index out of range or another class; mxSetCell_730
  // throws for the last two.
  if (a.classId != mxCELL_CLASS || index >= a.owned.size()) return nullptr;
  return a.owned[index];
}

void mxSetCell_730(mxArray* array, mwIndex index, mxArray* value) {
  mxArray& a = Checked(array);
  if (a.classId != mxCELL_CLASS) Fail("Not a cell array.");
  if (index >= a.owned.size()) Fail("Index exceeds the number of cells.");
  // A cell array inside itself would make destruction and duplication recurse without end.
  if (value == &a) Fail("A cell array cannot hold itself.");
  a.owned[index] = value;
}

int mxGetNumberOfFields(const mxArray* array) {
  const mxArray& a = Checked(array);
  return a.classId == mxSTRUCT_CLASS ? static_cast<int>(a.fieldNames.size()) : 0;
}

const char* mxGetFieldNameByNumber(const mxArray* array, int field) {
  const mxArray& a = Checked(array);
  if (a.classId != mxSTRUCT_CLASS || field < 0 ||
      static_cast<std::size_t>(field) >= a.fieldNames.size())
    return nullptr;
  return a.fieldNames[static_cast<std::size_t>(field)].c_str();
}

namespace {

// The slot of (element, field) in a struct array, or null when either is outside it.
mxArray* const* FieldSlot(const mxArray& a, mwIndex index, int field) {
  if (a.classId != mxSTRUCT_CLASS || field < 0) return nullptr;
  const std::size_t fields = a.fieldNames.size();
  // A struct without fields fails the first test, so the division never sees 0. The quotient is
  // the element count; with 2 fields and 6 slots, index 2 passes and index 3 does not.
  if (static_cast<std::size_t>(field) >= fields || index >= a.owned.size() / fields) return nullptr;
  // With 2 fields, field 1 of element 2 is slot 2 * 2 + 1 = 5.
  return &a.owned[index * fields + static_cast<std::size_t>(field)];
}

}  // namespace

mxArray* mxGetFieldByNumber_730(const mxArray* array, mwIndex index, int field) {
  mxArray* const* slot = FieldSlot(Checked(array), index, field);
  return slot ? *slot : nullptr;
}

void mxSetFieldByNumber_730(mxArray* array, mwIndex index, int field, mxArray* value) {
  mxArray& a = Checked(array);
  mxArray* const* slot = FieldSlot(a, index, field);
  if (!slot) Fail("Field or element outside the struct array.");
  if (value == &a) Fail("A struct array cannot hold itself.");
  *const_cast<mxArray**>(slot) = value;
}

}  // extern "C"
