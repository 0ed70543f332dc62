#ifndef BLOCKPAR_CBLOCKTHREAD_H
#define BLOCKPAR_CBLOCKTHREAD_H

#include <blockpar/blockpar_export.h>

/// One block of work, defined by the caller and handed to a `CTOperation`, which owns it from then
/// on, runs it with its position in the operation's list and deletes it through this base.
///
///     struct RowBlock : CBlockThread {
///       void RunBlock(int index) override { ProcessRows(index * rowsPerBlock, rowsPerBlock); }
///     };
///     op.AddTask(new RowBlock);
///
/// Cost: one virtual call per block per run.
class BLOCKPAR_API CBlockThread {
public:
  virtual ~CBlockThread();
  /// Does the block's work; `index` is the block's position in its operation (0 for the first).
  virtual void RunBlock(int index) = 0;
};

#endif
