#include <ndarray/NHoodSteps.h>

#include <climits>
#include <cstring>

#include <ndarray/Exception.h>
#include <ndarray/Strider.h>

namespace {

// a - b in 32-bit signed arithmetic that wraps instead of overflowing.
inline int Sub(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// acc + a * b, wrapping the same way.
inline int MulAdd(int acc, int a, int b) {
  return static_cast<int>(static_cast<unsigned>(acc) +
                          static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

// The number of non-zero mask elements the Strider visits; leaves the Strider past its end.
int CountMembers(Strider& walk, const unsigned char* origin) {
  int members = 0;
  for (; !walk.isEnd(); ++walk)
    if (origin[walk.GetCurrentIndex()] != 0) ++members;
  return members;
}

// Both GetKernelSteps forms; `indices` is null for the four-argument one.
void KernelSteps(const CVector2<int>& arraySteps, const ArrayNT<unsigned char>& kernel,
                 const CVector2<int>& centre, CVector2<int>& steps, CVector2<int>* indices) {
  const int dims = kernel.GetDimsNum();
  Exception::Verify(dims <= arraySteps.GetSize(), "Kernel dimensions exceeding array ones.",
                    __FILE__, __LINE__, 0);
  Exception::Verify(dims <= centre.GetSize(), "index is out of range", __FILE__, __LINE__, 0);
  // Hold the inputs' storage, so that an output that is also an input cannot free it on Resize.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): holds the storage, shares it
  const CVector2<int> arrayStepsIn(arraySteps);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): holds the storage, shares it
  const CVector2<int> centreIn(centre);

  Strider walk = kernel.GetStrider();
  const unsigned char* origin = kernel.GetOriginPtr();
  const int members = CountMembers(walk, origin);

  steps.Resize(members);
  for (int k = 0; k < members; ++k) steps[k] = 0;
  if (indices != nullptr) indices->Resize(members);

  int k = 0;
  for (walk.GotoStart(); !walk.isEnd(); ++walk) {
    if (origin[walk.GetCurrentIndex()] == 0) continue;
    if (indices != nullptr) (*indices)[k] = walk.GetCurrentIndex();
    const CSafeVector<int>& sub = walk.GetIndex();
    for (int d = 0; d < dims; ++d)
      steps[k] = MulAdd(steps[k], Sub(sub[d], centreIn[d]), arrayStepsIn[d]);
    ++k;
  }
}

// out = the entries of `in` that `keep` accepts, in order; `in` is read in full before `out` is
// resized, so the two may be the same vector.
template <typename Keep>
void Select(const CVector2<int>& in, CVector2<int>& out, Keep keep) {
  const int n = in.GetSize();
  CVector2<int> kept(n);
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (keep(in[i])) kept[count++] = in[i];
  out.Resize(count);
  if (count != 0) std::memcpy(out.GetData(), kept.GetData(), sizeof(int) * static_cast<size_t>(count));
}

}  // namespace

void NHoodSteps::GetKernelSubIndices(const ArrayNT<unsigned char>& kernel,
                                     const CVector2<int>& centre, Array2dT<int>& table) {
  const int dims = kernel.GetDimsNum();
  Exception::Verify(dims <= centre.GetSize(), "index is out of range", __FILE__, __LINE__, 0);

  Strider walk = kernel.GetStrider();
  const unsigned char* origin = kernel.GetOriginPtr();
  const int members = CountMembers(walk, origin);

  // One row per member, one column per kernel dimension, zero-filled.
  table.Reset();
  table.Init(ipp32s, Size2d<int>{dims, members}, C1);
  table.Fill(0);

  int k = 0;
  for (walk.GotoStart(); !walk.isEnd(); ++walk) {
    if (origin[walk.GetCurrentIndex()] == 0) continue;
    const CSafeVector<int>& sub = walk.GetIndex();
    for (int d = 0; d < dims; ++d) table(k, d) = Sub(sub[d], centre[d]);
    ++k;
  }
}

void NHoodSteps::GetKernelSteps(const CVector2<int>& arraySteps,
                                const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                                CVector2<int>& steps) {
  KernelSteps(arraySteps, kernel, centre, steps, nullptr);
}

void NHoodSteps::GetKernelSteps(const CVector2<int>& arraySteps,
                                const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                                CVector2<int>& steps, CVector2<int>& indices) {
  KernelSteps(arraySteps, kernel, centre, steps, &indices);
}

void NHoodSteps::GetFullStep(int imageDims, const CVector2<int>& arraySteps,
                             const ArrayNT<unsigned char>& mask, CVector2<int>& steps,
                             bool dropZero) {
  const int dims = mask.GetDimsNum();
  Exception::Verify(dims <= imageDims,
                    "Connectivity array must have equal or lower dimension than the image "
                    "dimension.",
                    __FILE__, __LINE__, 0);
  Exception::Verify(dims <= arraySteps.GetSize(), "index is out of range", __FILE__, __LINE__, 0);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): holds the storage, shares it
  const CVector2<int> arrayStepsIn(arraySteps);
  Strider walk = mask.GetStrider();
  const unsigned char* origin = mask.GetOriginPtr();

  // The list is as long as the sum of the mask's values from its origin. A plane view's origin
  // lies inside a larger block: the sum stops at the end of the block, never reading past it.
  const unsigned char* blockStart = static_cast<const unsigned char*>(mask.GetBlockPtr());
  int available = 0;
  if (origin != nullptr)
    available = static_cast<int>(blockStart + mask.GetNumEl() - origin);
  if (available > mask.GetNumEl()) available = mask.GetNumEl();
  double sum = 0.0;
  for (int i = 0; i < available; ++i) sum += origin[i];
  Exception::Verify(sum <= INT_MAX, "Illegal input value", __FILE__, __LINE__, 0);
  const int length = static_cast<int>(sum);

  // The mask's centre: its middle element in full-array coordinates.
  CVector2<int> centre(dims);
  for (int d = 0; d < dims; ++d) centre[d] = (mask.GetDim(d) - 1) / 2;

  steps.Resize(length);
  for (int k = 0; k < length; ++k) steps[k] = 0;

  int k = 0;
  for (; !walk.isEnd(); ++walk) {
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): no elements: empty walk
    if (origin[walk.GetCurrentIndex()] == 0) continue;
    const CSafeVector<int>& sub = walk.GetIndex();
    int s = 0;
    for (int d = 0; d < dims; ++d) s = MulAdd(s, Sub(sub[d], centre[d]), arrayStepsIn[d]);
    if (s == 0 && dropZero) continue;
    // Every member adds at least 1 to the length, so k stays below it.
    Exception::Verify(k < length, "index is out of range", __FILE__, __LINE__, 0);
    steps[k++] = s;
  }
}

void NHoodSteps::GetLeadingStep(const CVector2<int>& steps, CVector2<int>& leading, bool) {
  Select(steps, leading, [](int s) { return s >= 0; });
}

void NHoodSteps::GetTralierStep(const CVector2<int>& steps, CVector2<int>& trailing, bool) {
  Select(steps, trailing, [](int s) { return s <= 0; });
}
