#ifndef BLOCKPAR_CBLOCKTHREADLIST_H
#define BLOCKPAR_CBLOCKTHREADLIST_H

#include <vector>

#include <blockpar/CBlockThread.h>
#include <blockpar/blockpar_export.h>

/// The task pointers of a `CTOperation`, in the order in which they were added, in a growable
/// array. The list never owns the tasks: its destructor frees only its own storage, and deleting
/// the tasks is the operation's business.
///
/// Cost: `Add` is amortised O(1) and leaves the list unchanged when it cannot grow; `Size` and
/// `operator[]` are O(1) and inline.
class BLOCKPAR_API CBlockThreadList {
public:
  CBlockThreadList() = default;
  CBlockThreadList(const CBlockThreadList&) = delete;
  CBlockThreadList& operator=(const CBlockThreadList&) = delete;
  virtual ~CBlockThreadList();

  /// Appends `task`; throws std::bad_alloc, list unchanged, when the storage cannot grow.
  void Add(CBlockThread* task) { m_tasks.push_back(task); }
  /// Number of entries, null ones included.
  int Size() const { return static_cast<int>(m_tasks.size()); }
  /// The entry at `index`, which lies in 0 .. Size() - 1.
  CBlockThread* operator[](int index) const { return m_tasks[static_cast<std::size_t>(index)]; }
  /// Hands every entry to the caller, in order, and leaves the list empty.
  std::vector<CBlockThread*> TakeAll() {
    std::vector<CBlockThread*> taken;
    taken.swap(m_tasks);
    return taken;
  }

private:
  std::vector<CBlockThread*> m_tasks;
};

#endif
