#include <blockpar/CBlockThread.h>

// Out of line so that the class's virtual table and type information live in this library.
CBlockThread::~CBlockThread() = default;
