#include "VolumeMorphology.h"

namespace imageops {
namespace detail {

bool FitsVolumePass(const CVector2<int>& extents) {
  const int nd = extents.GetSize();
  if (nd < 3 || extents[2] < 2) return false;
  for (int d = 0; d < nd; ++d)
    if (extents[d] > (d < 3 ? 3 : 1)) return false;
  return true;
}

bool VolumeUsesAvx2() {
#if defined(IMAGEOPS_VOLUME_AVX2)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
#else
  return false;
#endif
}

namespace volume {

Reach ReachOf(bool maximum, const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre) {
  Reach r;
  const int e0 = kernel.GetDim(0), e1 = kernel.GetDim(1), e2 = kernel.GetDim(2);
  const unsigned char* mask = kernel.GetOriginPtr();
  // Dilation reads at the negated offset: the neighbourhood reflected through its centre.
  const int sign = maximum ? -1 : 1;
  int members = 0;
  for (int z = 0; z < e2; ++z)
    for (int y = 0; y < e1; ++y)
      for (int x = 0; x < e0; ++x) {
        if (!mask[(static_cast<std::ptrdiff_t>(z) * e1 + y) * e0 + x]) continue;
        const int dx = sign * (x - centre[0]), dy = sign * (y - centre[1]),
                  dz = sign * (z - centre[2]);
        r.rows[dz + 1][dy + 1] |= static_cast<unsigned char>(1u << (dx + 1));
        ++members;
      }
  r.box = members == e0 * e1 * e2;
  return r;
}

Geometry GeometryOf(const ArrayN& image, std::size_t elementSize) {
  Geometry g;
  g.n0 = image.GetDim(0);
  g.n1 = image.GetDim(1);
  g.n2 = image.GetDim(2);
  g.slices = 1;
  for (int d = 2; d < image.GetDimsNum(); ++d) g.slices *= image.GetDim(d);
  // Bands of rows whose 3 input slices fit in about half of a 1 MiB L2; at least 8 rows, as the
  // rows on either side of a band are read twice.
  constexpr std::size_t kBudget = std::size_t{512} * 1024;
  const std::size_t row = static_cast<std::size_t>(g.n0) * elementSize;
  const std::size_t rows = kBudget / (3 * row);
  g.band = static_cast<int>(std::min<std::size_t>(g.n1, std::max<std::size_t>(rows, 8)));
  return g;
}

}  // namespace volume
}  // namespace detail
}  // namespace imageops
