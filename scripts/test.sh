#!/usr/bin/env bash
# Runs every test, stage by stage; any failure stops the run:
#   1. release build, all unit tests (ctest preset release: labels unit, threads, imageops, ...);
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build, the same tests (any report fails);
#   3. the thread-safety tests under ThreadSanitizer (label threads: shared counts, concurrent
#      runs and the pool, the host-thread check, unloading a module whose tasks ran on workers);
#   4. GNU Octave: SDK installed, modules/ and examples/ built against it, their Octave tests
#      (scripts/test-octave.sh);
#   5. Windows: the DLLs and tests cross-built with MinGW-w64, the tests under Wine, the modules'
#      tables (scripts/test-windows.sh);
#   6. fuzzing: every libFuzzer target from its seeds, a fixed seed and number of inputs
#      (scripts/fuzz.sh --gate, about a minute);
#   7. valgrind memcheck over every unit-test program (scripts/test-valgrind.sh);
#   8. clang-tidy over the libraries' sources (scripts/test-tidy.sh);
#   9. hostile host input: sanitized modules called with bad arguments in octave-cli
#      (scripts/test-hostile.sh);
#  10. the API reference: Doxygen over the installed headers and docs/, no warning allowed
#      (scripts/docs.sh, about 2 s);
#  11. packaging: the .deb, the Windows .zip and the Octave package made (scripts/package.sh) and
#      checked as a user gets them (scripts/test-packages.sh; a few minutes: the mingw libraries
#      are built once more, without tests).
# Missing packages are installed with apt-get (scripts/deps.sh).
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=${JOBS:-$(nproc)}
for preset in release sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== tsan build (thread-safety tests)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target thread_tests
ctest --preset tsan

echo "== octave stage (modules built against the installed SDK, run in GNU Octave)"
bash scripts/test-octave.sh

echo "== windows: MinGW-w64 cross-build, tests under Wine"
bash scripts/test-windows.sh

echo "== fuzz (every libFuzzer target, a fixed seed and number of inputs)"
bash scripts/fuzz.sh --gate

echo "== valgrind memcheck (every unit-test program, release build with debug information)"
bash scripts/test-valgrind.sh

echo "== clang-tidy (the libraries' sources)"
bash scripts/test-tidy.sh

echo "== hostile host input (modules and libraries under AddressSanitizer, in octave-cli)"
bash scripts/test-hostile.sh

echo "== API reference (Doxygen, warnings are errors)"
bash scripts/docs.sh

echo "== packages (.deb, Windows .zip, Octave package), made and checked"
bash scripts/test-packages.sh
