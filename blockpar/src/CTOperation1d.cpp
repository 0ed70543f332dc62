/*
 * Runs the steps a derived class supplies in one fixed order and gives the optional ones neutral
 * defaults.
 */
#include <blockpar/CTOperation1d.h>

CTOperation1d::CTOperation1d() : RoiData{} {}

CTOperation1d::CTOperation1d(const CTOperation1d& other) = default;

CTOperation1d& CTOperation1d::operator=(const CTOperation1d& other) = default;

CTOperation1d::~CTOperation1d() = default;

void CTOperation1d::Finalize() {}

void CTOperation1d::PreProcess() {}

bool CTOperation1d::SetGrainSize() { return false; }

int CTOperation1d::MemorySizePerRoi() { return -1; }

void CTOperation1d::Run() {
  PreProcess();
  PrepareRoi();
  ProcessRoi(RoiData);
  // Skipped when an earlier step throws, so cleanup cannot depend on it.
  Finalize();
}
