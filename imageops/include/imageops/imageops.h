#ifndef IMAGEOPS_IMAGEOPS_H
#define IMAGEOPS_IMAGEOPS_H

// Everything of the imageops library in one include.
#include <imageops/Connectivity.h>
#include <imageops/ImageTypes.h>
#include <imageops/Morphology.h>
#include <imageops/MorphologyShape.h>
#include <imageops/OneBasedValues.h>
#include <imageops/PointConversion.h>
#include <imageops/Reconstruction.h>
#include <imageops/WeightedMorphology.h>

#endif
