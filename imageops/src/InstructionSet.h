#ifndef IMAGEOPS_SRC_INSTRUCTIONSET_H
#define IMAGEOPS_SRC_INSTRUCTIONSET_H

namespace imageops {
namespace detail {

/// The widest vector instructions that the loops of this library take, in order. kAvx512 is
/// AVX-512 F, BW, DQ and VL together.
enum class InstructionSet { kBaseline, kAvx2, kAvx512 };

/// The instruction set the loops take in this process, chosen once, at the first call: the widest
/// the CPU has where the wider loops are compiled in (x86-64 with GCC or Clang, not Windows), the
/// baseline elsewhere. The environment variable IMAGEOPS_ISA ("baseline", "avx2" or "avx512")
/// caps it, so that tests and benchmarks can run every path on one machine; any other value is
/// ignored. Each loop family keeps what it chose: set the variable before the process starts.
///
///     if (ChosenInstructionSet() >= InstructionSet::kAvx2) ...
InstructionSet ChosenInstructionSet();

/// True where AVX-512 is chosen and the CPU also has VBMI (permutes of bytes across a whole vector
/// and a second source).
bool ChosenAvx512HasVbmi();

}  // namespace detail
}  // namespace imageops

#endif
