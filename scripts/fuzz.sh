#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer; the
# `fuzz` preset) and runs each for a bounded time, starting from its committed seed corpus.
#   bash scripts/fuzz.sh [seconds per target]      (default 12)
# FUZZ_SEED=<n> fixes libFuzzer's random seed, so that a run repeats the same inputs (the test
# command does this, so that it gates on what was already explored; unset, each run explores anew).
# Each target compares part of the libraries with a plain reference and traps on any difference;
# a finding fails the run and leaves the input that shows it in build/fuzz/findings/. New corpus
# entries go to build/fuzz/corpus/, never into the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core fuzz

seconds=${1:-12}
seed_flag=()
[[ -z ${FUZZ_SEED:-} ]] || seed_flag=(-seed="$FUZZ_SEED")
jobs=${JOBS:-$(nproc)}
targets=(fuzz_strider fuzz_index_conversion fuzz_arrayn fuzz_nhood_steps fuzz_memalloc)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"

out=build/fuzz
mkdir -p "$out/findings"
total=0
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t
  mkdir -p "$corpus"
  log=$out/$t.log
  # The committed seeds are read, new entries are written to the build tree's corpus only.
  if ! "$out/fuzz/$t" -max_total_time="$seconds" -max_len=512 -print_final_stats=1 "${seed_flag[@]}" \
      -rss_limit_mb=4096 -artifact_prefix="$out/findings/$t-" "$corpus" "fuzz/corpus/$t" \
      >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: $t found a difference or a sanitizer report; input in $out/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  total=$((total + runs))
  echo "fuzz $t: $runs executions in ${seconds}s, no findings"
done
echo "fuzz: all ${#targets[@]} targets passed ($total executions)"
