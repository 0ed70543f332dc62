#ifndef NDARRAY_GEOMETRY2D_H
#define NDARRAY_GEOMETRY2D_H

/// Plain 2-D records, copied by value. In a 2-D view `width` and `x` run along dimension 0 (the
/// contiguous one) and `height` and `y` along dimension 1. Size2d has the layout of IppiSize.
template <typename T>
struct Size2d {
  /// Extent along dimension 0.
  T width;
  /// Extent along dimension 1.
  T height;
};

/// A point: column x (dimension 0) and row y (dimension 1).
template <typename T>
struct Point2d {
  /// Position along dimension 0.
  T x;
  /// Position along dimension 1.
  T y;
};

/// A rectangle: top-left corner (x, y) and extent (width, height).
template <typename T>
struct Roi2d {
  /// First column (dimension 0).
  T x;
  /// First row (dimension 1).
  T y;
  /// Extent along dimension 0.
  T width;
  /// Extent along dimension 1.
  T height;
};

#endif
