/*
 * Drives a derived class's two-dimensional work through a fixed sequence of virtual steps.
 */
#include <blockpar/CTOperation2d.h>

CTOperation2d::CTOperation2d() : RoiData{} {}

CTOperation2d::CTOperation2d(const CTOperation2d& other) = default;

CTOperation2d& CTOperation2d::operator=(const CTOperation2d& other) = default;

CTOperation2d::~CTOperation2d() = default;

void CTOperation2d::Finalize() {}

void CTOperation2d::PreProcess() {}

bool CTOperation2d::SetGrainSize() { return false; }

int CTOperation2d::MemorySizePerRoi() { return -1; }

void CTOperation2d::Run() {
  PreProcess();
  PrepareRoi();
  // Passes the member array itself, which Run never resets, so values left there carry into the
  // next Run.
  ProcessRoi(RoiData);
  Finalize();
}
