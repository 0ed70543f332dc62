#include <blockpar/CTOp.h>

#include <ndarray/Exception.h>

CTOp::CTOp() : m_pErrorCode(std::make_shared<std::int32_t>(0)) {}

CTOp::CTOp(const CTOp& other) = default;

CTOp& CTOp::operator=(const CTOp& other) = default;

CTOp::~CTOp() { m_pErrorCode.reset(); }

// The cell is a plain int32 shared with derived classes; the compiler's atomic built-ins make its
// accesses safe between threads without changing its type. Relaxed order suffices: the cell
// orders nothing else, and a concurrent run's end orders the tasks' writes before the caller.

// The checks name this unit "TOperation" with fixed lines, the same in every build.
void CTOp::SetErrorCode(int code) {
  Exception::Verify(m_pErrorCode != nullptr, "Null pointer", "TOperation", 27, 0);
  __atomic_store_n(m_pErrorCode.get(), code, __ATOMIC_RELAXED);
}

int CTOp::GetErrorCode() const {
  Exception::Verify(m_pErrorCode != nullptr, "Null pointer", "TOperation", 32, 0);
  return __atomic_load_n(m_pErrorCode.get(), __ATOMIC_RELAXED);
}

bool CTOp::SetFirstErrorCode(int code) {
  Exception::Verify(m_pErrorCode != nullptr, "Null pointer", "TOperation", __LINE__, 0);
  std::int32_t expected = 0;
  return __atomic_compare_exchange_n(m_pErrorCode.get(), &expected, code, false, __ATOMIC_RELAXED,
                                     __ATOMIC_RELAXED);
}
