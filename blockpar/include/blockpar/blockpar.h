#ifndef BLOCKPAR_BLOCKPAR_H
#define BLOCKPAR_BLOCKPAR_H

// Everything of the blockpar library in one include.
#include <blockpar/CBlockThread.h>
#include <blockpar/CBlockThreadList.h>
#include <blockpar/CThreadPool.h>
#include <blockpar/CTOp.h>
#include <blockpar/CTOperation.h>
#include <blockpar/CTOperation1d.h>
#include <blockpar/CTOperation2d.h>

#endif
