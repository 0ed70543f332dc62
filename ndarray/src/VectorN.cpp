#include <ndarray/VectorN.h>

#include <climits>

#include <ndarray/Exception.h>
#include <ndarray/Memalloc.h>

namespace {
// Bytes per element as allocated for a type code; 0 for codes without an allocation entry.
int AllocElementSize(IppDataType type) {
  static constexpr signed char kSizes[21] = {1, 1, 0, 1, 0, 2, 0, 2, 4, 4, 0,
                                             4, 8, 4, 8, 8, 0, 8, 16, 8, 16};
  const int code = static_cast<int>(type);
  return (code >= 0 && code <= 20) ? kSizes[code] : 0;
}
}  // namespace

VectorN::VectorN(int n, IppDataType type)
    : pixelSize(0),
      dataType(type),
      dataPtr(nullptr),
      originPtr(nullptr),
      allocPtr(nullptr),
      numEl(0),
      isExternal(false) {
  Init(n, type);
}

VectorN::VectorN(const VectorN& other)
    : CRefCounter(other),
      pixelSize(other.pixelSize),
      dataType(other.dataType),
      dataPtr(other.dataPtr),
      originPtr(other.originPtr),
      allocPtr(other.allocPtr),
      numEl(other.numEl),
      isExternal(other.isExternal) {}

VectorN::~VectorN() {
  ReleaseBlock(false);
  dataPtr = originPtr = allocPtr = nullptr;
  numEl = 0;
  pixelSize = 0;
  isExternal = false;
}

VectorN& VectorN::operator=(const VectorN& other) {
  if (&other == this) return *this;
  Clear();
  CRefCounter::CopyLogical(other);
  CopyData(other);
  return *this;
}

int VectorN::GetLength() const { return numEl; }

int VectorN::VerifyCount(long long n, IppDataType type) {
  // The count is bounded before it is multiplied, so that the byte count cannot overflow.
  const bool countFits = n >= 0 && n <= INT_MAX;
  const long long size = AllocElementSize(type) > 0 ? AllocElementSize(type) : 1;
  const long long bytes = countFits ? n * size : 0;
  Exception::Verify(countFits && bytes <= INT_MAX, "Illegal input value", __FILE__, __LINE__, 0);
  return static_cast<int>(n);
}

void VectorN::Init(int n, IppDataType type) {
  VerifyCount(n, type);
  // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall): its own Clear, by design
  Clear();
  CRefCounter::Init();
  dataType = type;
  numEl = n;
  // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall): its own MemAlloc, by design
  void* const block = MemAlloc(n, type);
  dataPtr = originPtr = allocPtr = block;
  // Raised after the allocation for a type without a size; the block stays owned in allocPtr.
  pixelSize = GetElementSize(dataType);
}

bool VectorN::isRoiOverlap(const VectorN&) const { return true; }

void* VectorN::MemAlloc(int n, IppDataType type) {
  if (n == 0) return nullptr;
  switch (type) {
    case ipp1u:
    case ipp8u: return ippsMalloc(static_cast<Ipp8u*>(nullptr), n);
    case ipp8s: return ippsMalloc(static_cast<Ipp8s*>(nullptr), n);
    case ipp16u: return ippsMalloc(static_cast<Ipp16u*>(nullptr), n);
    case ipp16s: return ippsMalloc(static_cast<Ipp16s*>(nullptr), n);
    case ipp16sc: return ippsMalloc(static_cast<Ipp16sc*>(nullptr), n);
    case ipp32u: return ippsMalloc(static_cast<Ipp32u*>(nullptr), n);
    case ipp32s: return ippsMalloc(static_cast<Ipp32s*>(nullptr), n);
    case ipp32sc: return ippsMalloc(static_cast<Ipp32sc*>(nullptr), n);
    case ipp32f: return ippsMalloc(static_cast<Ipp32f*>(nullptr), n);
    case ipp32fc: return ippsMalloc(static_cast<Ipp32fc*>(nullptr), n);
    case ipp64u:
    case ipp64s: return ippsMalloc(static_cast<Ipp64s*>(nullptr), n);
    case ipp64sc: return ippsMalloc(static_cast<Ipp64sc*>(nullptr), n);
    case ipp64f: return ippsMalloc(static_cast<Ipp64f*>(nullptr), n);
    case ipp64fc: return ippsMalloc(static_cast<Ipp64fc*>(nullptr), n);
    default: break;
  }
  Exception::Verify(false, "Illegal value", __FILE__, __LINE__, 0);
  return nullptr;
}

void VectorN::MemFree(void* block) { IppsFree(block); }

void VectorN::InitData(const void* data, int n, IppDataType type) {
  Exception::Verify(type == dataType, "Data type mismatch", __FILE__, __LINE__, 0);
  VerifyCount(n, type);
  Clear();
  CRefCounter::Init();
  Exception::Verify(n == 0 || data != nullptr, "Null pointer", __FILE__, __LINE__, 0);
  isExternal = true;
  // The lent memory is only read through const paths by the caller's contract; the buffer stores
  // it as mutable like its own blocks.
  dataPtr = originPtr = allocPtr = const_cast<void*>(data);
  dataType = type;
  numEl = n;
  pixelSize = GetElementSize(type);
}

void VectorN::CloneFrom(const VectorN& other) {
  if (&other == this) return;
  Init(other.GetLength(), other.dataType);
  const int bytes = numEl * pixelSize;
  if (bytes != 0)
    ippsCopy(static_cast<const Ipp8u*>(other.dataPtr), static_cast<Ipp8u*>(dataPtr), bytes);
}

void VectorN::CopyData(const VectorN& other) {
  dataType = other.dataType;
  dataPtr = other.dataPtr;
  allocPtr = other.allocPtr;
  originPtr = other.originPtr;
  numEl = other.numEl;
  isExternal = other.isExternal;
  pixelSize = other.pixelSize;
}

void VectorN::Clear() {
  ReleaseBlock(true);
  dataPtr = originPtr = allocPtr = nullptr;
  numEl = 0;
  pixelSize = 0;
  isExternal = false;
}

void VectorN::ReleaseBlock(bool keepSoleCounter) {
  void* const block = allocPtr;
  const bool owned = !isExternal && block != nullptr;
  allocPtr = nullptr;
  if (keepSoleCounter && GetReferenceNum() == 1) {
    if (owned) MemFree(block);
  } else if (CRefCounter::Leave() && owned) {
    // Of several holders letting go at once, only the one whose decrement reached zero frees.
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall): its own MemFree, by design
    MemFree(block);
  }
}
