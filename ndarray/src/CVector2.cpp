#include <ndarray/CVector2.h>

// The one instantiation the library uses and exports. GCC takes the visibility from the extern
// declaration in the header; MSVC wants the export on the definition.
#if defined(_WIN32)
template class NDARRAY_API CVector2<int>;
template class NDARRAY_API CSafeVector<int>;
#else
template class CVector2<int>;
template class CSafeVector<int>;
#endif
