#ifndef IMAGEOPS_IMAGETYPES_H
#define IMAGEOPS_IMAGETYPES_H

#include <type_traits>

#include <ipprt/ippTypes.h>

namespace imageops {

/// Whether Dilate, Erode, DilateWeighted, ErodeWeighted and Reconstruct are available
/// (instantiated and exported) for elements of type T: every integer type of 8 to 64 bits as the
/// host's classes hold them (unsigned char for uint8 and 0/1 logical data, signed char, unsigned
/// short, short, unsigned int, int, Ipp64u and Ipp64s), float and double. A caller that
/// dispatches over more types tests it at compile time:
///
///     if constexpr (imageops::IsImageType<T>) imageops::Dilate(in, nhood, out);
template <typename T>
inline constexpr bool IsImageType =
    std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char> ||
    std::is_same_v<T, unsigned short> || std::is_same_v<T, short> ||
    std::is_same_v<T, unsigned int> || std::is_same_v<T, int> || std::is_same_v<T, Ipp64u> ||
    std::is_same_v<T, Ipp64s> || std::is_same_v<T, float> || std::is_same_v<T, double>;

}  // namespace imageops

#endif
