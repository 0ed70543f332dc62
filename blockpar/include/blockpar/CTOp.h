#ifndef BLOCKPAR_CTOP_H
#define BLOCKPAR_CTOP_H

#include <cstdint>
#include <memory>

#include <blockpar/blockpar_export.h>

/// Base of operations that carry an error code shared by every copy: a code set through any copy
/// is read through all of them.
///
///     CTOp op;
///     CTOp copy(op);
///     copy.SetErrorCode(5);
///     op.GetErrorCode();  // 5
///
/// Sharing: copy construction and assignment share the source's error cell (assignment gives up
/// the target's own); the cell is freed once, with the last object that uses it.
///
/// Concurrency: the cell is read and written atomically, so tasks of a concurrent run may share
/// it; `SetFirstErrorCode` keeps the first failure when several tasks fail at once. Read the code
/// after the run has returned: the run's end orders every task's write before it.
///
/// Cost: construction allocates the cell; copies and the three accessors are O(1).
class BLOCKPAR_API CTOp {
public:
  /// An operation with an error cell of its own, holding 0.
  CTOp();
  /// Shares the source's error cell.
  CTOp(const CTOp& other);
  /// Gives up this operation's cell and shares the source's.
  CTOp& operator=(const CTOp& other);
  /// Releases the error cell and forgets it.
  virtual ~CTOp();

  /// Stores `code` in the shared cell; throws Exception "Null pointer" when there is no cell.
  void SetErrorCode(int code);
  /// The code in the shared cell; throws Exception "Null pointer" when there is no cell.
  int GetErrorCode() const;
  /// Stores `code` only when the cell holds 0 and returns whether it did: of several tasks that
  /// fail at once, the first to get here sets the code and the others leave it. Throws Exception
  /// "Null pointer" when there is no cell.
  bool SetFirstErrorCode(int code);

protected:
  /// The error cell, shared with every copy; never null for an object from the constructors.
  std::shared_ptr<std::int32_t> m_pErrorCode;
};

#endif
