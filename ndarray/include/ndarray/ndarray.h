#ifndef NDARRAY_NDARRAY_H
#define NDARRAY_NDARRAY_H

// Everything of the ndarray library in one include.
#include <ndarray/CRefCounter.h>
#include <ndarray/CVector2.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/Exception.h>
#include <ndarray/Geometry2d.h>
#include <ndarray/Memalloc.h>
#include <ndarray/VectorN.h>
#include <ndarray/ArrayN.h>
#include <ndarray/VectorNT.h>
#include <ndarray/ArrayNT.h>
#include <ndarray/Array2dT.h>
#include <ndarray/Strider.h>
#include <ndarray/IndexConversion.h>
#include <ndarray/NHoodSteps.h>
#include <ndarray/ReconSteps.h>

#endif
