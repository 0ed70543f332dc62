#ifndef BLOCKPAR_CTOPERATION2D_H
#define BLOCKPAR_CTOPERATION2D_H

#include <blockpar/CTOp.h>
#include <blockpar/blockpar_export.h>

/// An operation over a two-dimensional region: `Run` calls `PreProcess`, `PrepareRoi`,
/// `ProcessRoi(RoiData)` and `Finalize`, in that order, through the virtual table. A derived
/// class supplies `PrepareRoi` and `ProcessRoi` and gives the 6 integers of `RoiData` their
/// meaning; any step may record an error code (`CTOp`) for the caller.
///
///     struct Scale : CTOperation2d {
///       void PrepareRoi() override { ... fill RoiData ... }
///       void ProcessRoi(int* roi) override { ... work on roi[0] .. roi[5] ... }
///     };
///     Scale op; op.Run(); if (op.GetErrorCode() != 0) ...
///
/// Sharing: copies share the error cell and copy `RoiData`.
/// Cost: `Run` is four virtual calls; nothing is checked between the steps, and an exception
/// from a step leaves `Run` at once.
class BLOCKPAR_API CTOperation2d : public CTOp {
public:
  /// An operation with an error cell of its own (0) and RoiData all 0.
  CTOperation2d();
  /// Shares the source's error cell and copies RoiData.
  CTOperation2d(const CTOperation2d& other);
  /// Shares the source's error cell and copies RoiData.
  CTOperation2d& operator=(const CTOperation2d& other);
  ~CTOperation2d() override;

  /// Works on the region; `roi` is this object's own `RoiData`.
  virtual void ProcessRoi(int* roi) = 0;
  /// The last step of Run; does nothing here.
  virtual void Finalize();
  /// The first step of Run; does nothing here.
  virtual void PreProcess();
  /// Sets up the region, typically by filling `RoiData`.
  virtual void PrepareRoi() = 0;
  /// For derived classes and their callers; returns false here and is not called by `Run`.
  virtual bool SetGrainSize();
  /// For derived classes and their callers; returns -1 here and is not called by `Run`.
  virtual int MemorySizePerRoi();

  /// PreProcess, PrepareRoi, ProcessRoi(RoiData), Finalize, in that order.
  void Run();

  /// The region record; set to 0 and copied here, its meaning given by the derived class.
  int RoiData[6];
};

#endif
