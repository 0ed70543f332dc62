#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer; the
# `fuzz` preset) and runs each for a bounded time, starting from its committed seed corpus.
#   bash scripts/fuzz.sh [seconds per target]      (default 12)
# FUZZ_SEED=<n> fixes libFuzzer's random seed, so that a run repeats the same inputs (the test
# command does this, so that it gates on what was already explored; unset, each run explores anew).
# Each target compares part of the libraries with a plain reference and traps on any difference;
# a finding fails the run and leaves the input that shows it in build/fuzz/findings/. New corpus
# entries go to build/fuzz/corpus/, never into the committed seeds.
#   bash scripts/fuzz.sh --gate
# is the test command's form: libFuzzer's seed fixed and a fixed number of inputs per target (about
# 12 s each here), so that the verdict repeats on any machine whatever its speed; a run that takes
# longer than two minutes is cut there.
#   bash scripts/fuzz.sh --merge [corpus dir...]
# minimises the committed seeds with a libFuzzer merge, taking in the given corpora too (say
# build/fuzz/corpus after a long run): each target keeps its named seeds (the findings' inputs)
# as they are, and of the other inputs a few that together reach every edge, under hashed names.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core fuzz

merge=false
gate=false
case ${1:-} in
  --merge) merge=true; shift ;;
  --gate) gate=true; shift ;;
esac
seconds=${1:-12}
seed_flag=()
[[ -z ${FUZZ_SEED:-} ]] || seed_flag=(-seed="$FUZZ_SEED")
# Inputs per target in the gate, from each target's speed under the sanitizers.
declare -A gate_runs=([fuzz_strider]=60000 [fuzz_index_conversion]=60000 [fuzz_arrayn]=7000
                      [fuzz_nhood_steps]=6000 [fuzz_memalloc]=150000)
if $gate; then
  seconds=120
  seed_flag=(-seed=1)
fi
jobs=${JOBS:-$(nproc)}
targets=(fuzz_strider fuzz_index_conversion fuzz_arrayn fuzz_nhood_steps fuzz_memalloc)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"

out=build/fuzz
if $merge; then
  for t in "${targets[@]}"; do
    seeds=fuzz/corpus/$t
    kept=$out/merge/$t
    rm -rf "$kept"
    mkdir -p "$kept" "$seeds"
    # Named seeds first: a merge keeps everything already in its first directory.
    find "$seeds" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$kept/" \;
    extra=()
    for dir in "$@"; do [[ -d $dir/$t ]] && extra+=("$dir/$t"); done
    # The set-cover form of the merge, on edges alone (no hit counts, no comparison traces): the
    # fewest inputs that reach every edge the corpora reach, not every input that adds one.
    "$out/fuzz/$t" -set_cover_merge=1 -use_counters=0 -use_cmp=0 -rss_limit_mb=4096 \
      "$kept" "$seeds" "${extra[@]}" >"$out/$t.merge.log" 2>&1
    before=$(find "$seeds" -maxdepth 1 -type f | wc -l)
    find "$seeds" -maxdepth 1 -type f -delete
    cp "$kept"/* "$seeds/"
    echo "fuzz merge $t: $before seeds before, $(find "$seeds" -maxdepth 1 -type f | wc -l) after"
  done
  exit 0
fi
mkdir -p "$out/findings"
total=0
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t
  if $gate; then
    # The gate starts from the committed seeds alone, never from what earlier runs here found.
    corpus=$out/gate-corpus/$t
    rm -rf "$corpus"
  fi
  mkdir -p "$corpus"
  log=$out/$t.log
  # The committed seeds are read, new entries are written to the build tree's corpus only.
  bound=()
  ! $gate || bound=(-runs="${gate_runs[$t]}")
  if ! "$out/fuzz/$t" -max_total_time="$seconds" "${bound[@]}" -max_len=512 -print_final_stats=1 "${seed_flag[@]}" \
      -rss_limit_mb=4096 -artifact_prefix="$out/findings/$t-" "$corpus" "fuzz/corpus/$t" \
      >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: $t found a difference or a sanitizer report; input in $out/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  total=$((total + runs))
  echo "fuzz $t: $runs executions, no findings"
done
echo "fuzz: all ${#targets[@]} targets passed ($total executions)"
