#ifndef NDARRAY_GEOMETRY2D_H
#define NDARRAY_GEOMETRY2D_H

/// Plain 2-D records, copied by value. In a 2-D view `width` and `x` run along dimension 0 (the
/// contiguous one) and `height` and `y` along dimension 1. Size2d has the layout of IppiSize.
template <typename T>
struct Size2d {
  T width;
  T height;
};

template <typename T>
struct Point2d {
  T x;
  T y;
};

/// A rectangle: top-left corner (x, y) and extent (width, height).
template <typename T>
struct Roi2d {
  T x;
  T y;
  T width;
  T height;
};

#endif
