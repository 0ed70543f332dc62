#include <blockpar/CBlockThreadList.h>

// Frees the pointer storage only; the tasks belong to the operation.
CBlockThreadList::~CBlockThreadList() = default;
