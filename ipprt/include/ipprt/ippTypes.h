#ifndef IPPRT_IPPTYPES_H
#define IPPRT_IPPTYPES_H

/* Element types, sizes, statuses and data-type codes of the image-processing runtime. */

typedef unsigned char Ipp8u;
typedef signed char Ipp8s;
typedef unsigned short Ipp16u;
typedef signed short Ipp16s;
typedef unsigned int Ipp32u;
typedef signed int Ipp32s;
typedef float Ipp32f;
typedef unsigned long long Ipp64u;
typedef signed long long Ipp64s;
typedef double Ipp64f;

/* Complex records: real part, then imaginary part. */
typedef struct { Ipp8s re; Ipp8s im; } Ipp8sc;
typedef struct { Ipp16s re; Ipp16s im; } Ipp16sc;
typedef struct { Ipp32s re; Ipp32s im; } Ipp32sc;
typedef struct { Ipp32f re; Ipp32f im; } Ipp32fc;
typedef struct { Ipp64s re; Ipp64s im; } Ipp64sc;
typedef struct { Ipp64f re; Ipp64f im; } Ipp64fc;

/* Size of a 2-D region in pixels. */
typedef struct { int width; int height; } IppiSize;

/* Element type codes. */
typedef enum {
  ipp1u = 0, ipp8u = 1, ipp8uc = 2, ipp8s = 3, ipp8sc = 4, ipp16u = 5, ipp16uc = 6, ipp16s = 7,
  ipp16sc = 8, ipp32u = 9, ipp32uc = 10, ipp32s = 11, ipp32sc = 12, ipp32f = 13, ipp32fc = 14,
  ipp64u = 15, ipp64uc = 16, ipp64s = 17, ipp64sc = 18, ipp64f = 19, ipp64fc = 20
} IppDataType;

/* Status of a runtime call: 0 is success, negative values are errors, positive values warnings. */
typedef int IppStatus;

enum {
  ippStsNotSupportedErr = -12, /* the operation is not supported for these arguments */
  ippStsMemAllocErr = -9,      /* not enough memory for the operation */
  ippStsNullPtrErr = -8,       /* a pointer argument is null */
  ippStsStepErr = -7,          /* a row step does not hold a row */
  ippStsSizeErr = -6,          /* a length, width or height is negative */
  ippStsBadArgErr = -5,        /* an argument is out of its range */
  ippStsNoErr = 0,             /* success */
  ippStsNoIntersectionRoi = 29,  /* warning: the region has no intersection with the image */
  ippStsNoIntersectionQuad = 30  /* warning: the quadrangle has no intersection with the image */
};

#endif
