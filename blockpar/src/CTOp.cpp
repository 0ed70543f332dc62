#include <blockpar/CTOp.h>

#include <ndarray/Exception.h>

CTOp::CTOp() : m_pErrorCode(std::make_shared<std::int32_t>(0)) {}

CTOp::CTOp(const CTOp& other) = default;

CTOp& CTOp::operator=(const CTOp& other) = default;

CTOp::~CTOp() { m_pErrorCode.reset(); }

// The checks name this unit "TOperation" with fixed lines, the same in every build.
void CTOp::SetErrorCode(int code) {
  Exception::Verify(m_pErrorCode != nullptr, "Null pointer", "TOperation", 27, 0);
  *m_pErrorCode = code;
}

int CTOp::GetErrorCode() const {
  Exception::Verify(m_pErrorCode != nullptr, "Null pointer", "TOperation", 32, 0);
  return *m_pErrorCode;
}
