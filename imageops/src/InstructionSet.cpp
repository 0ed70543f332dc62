/*
 * Probes the CPU, lowers the result to an optional environment cap and keeps the answer in
 * function-local statics, so later calls only read it.
 */
#include "InstructionSet.h"

#include <cstdlib>
#include <cstring>

namespace imageops {
namespace detail {
namespace {

InstructionSet Detected() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
  __builtin_cpu_init();
  // A CPU with only some of these four falls through to the AVX2 test, because kAvx512 promises
  // them all.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    return InstructionSet::kAvx512;
  if (__builtin_cpu_supports("avx2")) return InstructionSet::kAvx2;
#endif
  return InstructionSet::kBaseline;
}

InstructionSet Chosen() {
  const InstructionSet detected = Detected();
  const char* cap = std::getenv("IMAGEOPS_ISA");
  if (cap == nullptr) return detected;
  InstructionSet limit = detected;
  if (std::strcmp(cap, "baseline") == 0) limit = InstructionSet::kBaseline;
  if (std::strcmp(cap, "avx2") == 0) limit = InstructionSet::kAvx2;
  if (std::strcmp(cap, "avx512") == 0) limit = InstructionSet::kAvx512;
  // The cap can only lower: "avx512" on an AVX2 machine compares 2 < 1 and stays kAvx2.
  return limit < detected ? limit : detected;
}

}  // namespace

InstructionSet ChosenInstructionSet() {
  static const InstructionSet chosen = Chosen();
  return chosen;
}

bool ChosenAvx512HasVbmi() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
  // Asking for the chosen set first lets a lower cap rule out VBMI too, and ensures
  // __builtin_cpu_init has run.
  static const bool vbmi = ChosenInstructionSet() >= InstructionSet::kAvx512 &&
                           __builtin_cpu_supports("avx512vbmi");
  return vbmi;
#else
  return false;
#endif
}

}  // namespace detail
}  // namespace imageops
