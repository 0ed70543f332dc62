#!/usr/bin/env bash
# Hostile host input: builds the SDK and the module projects with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset sdk-sanitize, scripts/lib.sh), installs them into a temporary
# prefix, and drives every installed module from GNU Octave (the sanitizer runtime preloaded into
# octave-cli) with generated bad and edge arguments (hostile_modules.m): wrong counts, every class,
# empty and zero-size arrays, huge dimension values, NaN and Inf, arrays of different sizes. Each
# call must return (the host's own answer, where its function answers the same call) or raise a
# host error; a crash or any sanitizer report fails. The modules run with threads on
# (NDARRAY_THREADS, default 2): their block tasks on the pool's workers.
#   bash scripts/test-hostile.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave
source scripts/lib.sh

prefix=$PWD/build/hostile-install
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
sdk_with_modules sdk-sanitize "$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"

mexdir=$prefix/lib/ndarray/mex
ls "$mexdir"/*.mex >/dev/null
log=build/hostile.log
echo "== hostile calls into $(ls "$mexdir"/*.mex | wc -l) modules (log: $log)"
# The host itself is not leak-clean, so leak checking is off; everything else stops the run.
status=0
env LD_PRELOAD="$(gcc -print-file-name=libasan.so)" NDARRAY_THREADS="${NDARRAY_THREADS:-2}" \
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  timeout 1200 octave-cli --no-history --norc --quiet --eval \
  "addpath('$mexdir'); addpath('$PWD/modules/test'); hostile_modules('$mexdir')" \
  >"$log" 2>&1 || status=$?
if ((status != 0)) || grep -qE 'ERROR: AddressSanitizer|runtime error:|SUMMARY: ' "$log" ||
    ! grep -q '^hostile: ' "$log"; then
  tail -n 60 "$log" >&2
  echo "hostile input: FAILED (status $status)" >&2
  exit 1
fi
grep -E '^hostile' "$log"
if ! grep -qE '^hostile: the modules ran on ([2-9]|[1-9][0-9]+) threads' "$log"; then
  echo "hostile input: FAILED (the modules did not run with threads on)" >&2
  exit 1
fi
