#!/usr/bin/env bash
# Cross-builds the Windows DLLs and every test with MinGW-w64 (the mingw preset) and runs the tests
# under Wine: headless, in a throw-away Wine prefix that is removed afterwards, with the Wine server
# stopped at the end; then installs the Windows SDK and cross-builds the module projects against it
# as .mexw64 DLLs whose tables are checked (scripts/lib.sh). Prints the ctest summary lines last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core mingw
source scripts/lib.sh

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/ndarray-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
log=$(mktemp "${TMPDIR:-/tmp}/ndarray-wine-ctest.XXXXXX")
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$log"
}
trap cleanup EXIT

echo "== mingw build (Windows x64 DLLs and tests)"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"

# One process makes the new prefix (about 10 s), not the first tests all at once.
build/mingw/wine-run.sh wineboot --init >/dev/null 2>&1 || true

echo "== mingw tests under Wine"
status=0
ctest --preset mingw -j "$jobs" 2>&1 | tee "$log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no ctest summary")

echo "== mingw SDK installed, module projects cross-built against it as .mexw64, tables checked"
sdk_with_modules mingw "$PWD/build/mingw-sdk" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64.cmake"
modules_status=0
: >"$log"
for project in modules examples; do
  [[ -d build/mingw-$project ]] || continue
  (cd "build/mingw-$project" && ctest --output-on-failure -j "$jobs" --no-tests=ignore) 2>&1 |
    tee -a "$log" || modules_status=$?
done
modules_summary=$(grep -E '^[0-9]+% tests passed' "$log" | tr '\n' ' ' || echo "no ctest summary")

echo "Windows modules (tables): $modules_summary"
echo "Windows (Wine): $summary"
((status == 0)) && exit "$modules_status"
exit "$status"
