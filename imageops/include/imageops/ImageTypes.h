#ifndef IMAGEOPS_IMAGETYPES_H
#define IMAGEOPS_IMAGETYPES_H

#include <type_traits>

namespace imageops {

/// Whether Dilate, Erode and Reconstruct are available (instantiated and exported) for elements
/// of type T: unsigned char (uint8_t, and 0/1 data for logical images), unsigned short
/// (uint16_t), short (int16_t), float and double. A caller that dispatches over more types tests
/// it at compile time:
///
///     if constexpr (imageops::IsImageType<T>) imageops::Dilate(in, nhood, out);
template <typename T>
inline constexpr bool IsImageType =
    std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short> ||
    std::is_same_v<T, short> || std::is_same_v<T, float> || std::is_same_v<T, double>;

}  // namespace imageops

#endif
