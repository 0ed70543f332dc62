#!/usr/bin/env bash
# Static analysis of the libraries' sources (ipprt, ndarray, blockpar, imageops, mxbridge and its
# host layer)
# with clang-tidy and the checked-in .clang-tidy; any finding fails the run.
#   bash scripts/test-tidy.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core tidy

jobs=${JOBS:-$(nproc)}
build=build/tidy
cmake --preset tidy >/dev/null
shopt -s nullglob
sources=(ipprt/src/*.cpp ndarray/src/*.cpp blockpar/src/*.cpp imageops/src/*.cpp mxbridge/src/*.cpp
  mxbridge/host/src/*.cpp)
# The 3 x 3 window's row loops (intrinsics instantiated for ten element types at two instruction
# sets) kept clang-tidy 14 busy for over 15 minutes without an answer: left out of this stage
# until its analysis is bounded; compiled with -Wall -Wextra -Werror and run under both
# sanitizers and valgrind like every other source.
for i in "${!sources[@]}"; do
  [[ ${sources[i]} == imageops/src/SmallWindow.cpp ]] && unset 'sources[i]'
done

log=$build/clang-tidy.log
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" "${sources[@]}" >"$log" 2>&1 || status=$?
# Findings are errors (WarningsAsErrors); count them from the log as well as from the status.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -cE ': (warning|error): ' || true)
if ((status != 0 || findings != 0)); then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ': (warning|error): ' | sort -u >&2 || true
  echo "clang-tidy: $findings findings (log: $log)" >&2
  exit 1
fi
echo "clang-tidy: ${#sources[@]} library sources clean"
