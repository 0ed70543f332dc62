#ifndef NDARRAY_NDARRAY_H
#define NDARRAY_NDARRAY_H

// Everything of the ndarray library in one include.
#include <ndarray/CRefCounter.h>
#include <ndarray/CVector2.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/Exception.h>
#include <ndarray/Geometry2d.h>
#include <ndarray/Memalloc.h>

#endif
