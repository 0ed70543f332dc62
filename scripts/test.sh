#!/usr/bin/env bash
# Runs every test, stage by stage:
#   - a release build and a build with AddressSanitizer and UndefinedBehaviorSanitizer (any report
#     fails the run);
#   - the thread-safety tests under ThreadSanitizer;
#   - the example host modules inside GNU Octave, built against the installed SDK
#     (scripts/test-octave.sh);
#   - the Windows DLLs and tests cross-built with MinGW-w64, the tests run under Wine
#     (scripts/test-windows.sh).
# Missing packages are installed with apt-get (scripts/deps.sh).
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
cmake --build --preset tsan -j "$jobs" --target ndarray_thread_tests
ctest --preset tsan

echo "== octave stage (modules built against the installed SDK, run in GNU Octave)"
bash scripts/test-octave.sh

echo "== windows: MinGW-w64 cross-build, tests under Wine"
bash scripts/test-windows.sh

echo "== fuzz (every libFuzzer target for a short, bounded time)"
FUZZ_SEED=1 bash scripts/fuzz.sh 12

echo "== valgrind memcheck (every unit-test program, release build with debug information)"
bash scripts/test-valgrind.sh

echo "== clang-tidy (the libraries' sources)"
bash scripts/test-tidy.sh

echo "== hostile host input (modules and libraries under AddressSanitizer, in octave-cli)"
bash scripts/test-hostile.sh
