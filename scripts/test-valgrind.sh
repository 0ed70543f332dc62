#!/usr/bin/env bash
# Runs every unit-test program of the Linux build under valgrind memcheck: a release build with
# debug information (the `valgrind` preset). Any memcheck error, or any definitely or indirectly
# lost block, fails the run.
#   bash scripts/test-valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core valgrind

jobs=${JOBS:-$(nproc)}
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$jobs"

out=build/valgrind/memcheck
mkdir -p "$out"
# The test programs are those registered with gtest_discover_tests: each leaves a
# "<program>[1]_include.cmake" beside itself.
mapfile -t programs < <(find build/valgrind -name '*\[1\]_include.cmake' -not -path '*/CMakeFiles/*' |
  sed 's/\[1\]_include\.cmake$//' | sort)
((${#programs[@]})) || { echo "valgrind: no test programs found" >&2; exit 1; }

# A test program may replace the global operator new and delete (blockpar's allocation-failure
# tests do): memcheck then must leave the program's own allocation functions in place, or a block
# from its replacement new reaches the program's delete and injected failures never happen.
failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log=$out/$name.log
  start=$SECONDS
  if timeout 900 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
      --soname-synonyms=somalloc=nouserintercepts --suppressions=scripts/valgrind.supp --num-callers=30 --log-file="$log" "$program" --gtest_brief=1 >"$out/$name.out" 2>&1; then
    tests=$(grep -c '^\[       OK \]' "$out/$name.out" || true)
    summary=$(grep -m1 'ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== //')
    echo "valgrind $name: passed in $((SECONDS - start))s; $summary"
  else
    failed=1
    echo "valgrind $name: FAILED (memcheck log $log)" >&2
    tail -n 30 "$out/$name.out" >&2
    grep -E 'Invalid|uninitialised|definitely lost|indirectly lost|ERROR SUMMARY' "$log" | head -n 20 >&2 || true
  fi
done
((failed == 0)) || exit 1
echo "valgrind: all ${#programs[@]} test programs clean (no errors, no definitely or indirectly lost blocks)"
