#!/usr/bin/env bash
# Builds the benchmarks at -O3 (preset bench) and at -O2 (preset bench-o2), runs every one of them
# and writes bench/RESULTS.md: each figure beside its reference, measured in the same run.
#   bash scripts/bench.sh [--with-peers]
# --with-peers first installs VIGRA and ITK, so that the ROI walk is also compared with their
# iterators; without it they are compared only when already installed.
# REPETITIONS (default 9) and MIN_TIME (seconds per repetition, default 0.1) tune the run. The
# repetitions of a program's benchmarks run interleaved in random order: a figure and its
# reference then share the machine's conditions (cache, clock, neighbours) rather than meeting
# them one after the other. The JSON files keep every repetition; the report takes the fastest.
set -euo pipefail
cd "$(dirname "$0")/.."

groups=(core bench)
[[ ${1:-} == --with-peers ]] && groups+=(peers)
bash scripts/deps.sh "${groups[@]}"

reps=${REPETITIONS:-9}
min_time=${MIN_TIME:-0.1}
jobs=${JOBS:-$(nproc)}
out=build/bench-results
mkdir -p "$out"
rm -f "$out"/*.json

for preset in bench bench-o2; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  for program in build/"$preset"/bench/bench_*; do
    [[ -x $program && ! -d $program ]] || continue
    name=$(basename "$program")
    echo "== $preset: $name"
    "$program" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_display_aggregates_only=true \
      --benchmark_min_time="$min_time" --benchmark_out="$out/$preset-$name.json" \
      --benchmark_out_format=json >/dev/null
  done
done

python3 scripts/bench_report.py "$out" > bench/RESULTS.md
echo "== wrote bench/RESULTS.md"
