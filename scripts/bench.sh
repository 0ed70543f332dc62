#!/usr/bin/env bash
# Builds the benchmarks at -O3 (preset bench) and at -O2 (preset bench-o2), runs every one of them
# and writes bench/RESULTS.md: each figure beside its reference, measured in the same run.
#   bash scripts/bench.sh [--with-peers]
#   bash scripts/bench.sh --octave
# --with-peers first installs VIGRA and ITK, so that the ROI walk is also compared with their
# iterators; without it they are compared only when already installed.
# --octave runs only the modules against GNU Octave's own functions (bench/octave/bench_modules.m,
# installing Octave and its image package when missing): it builds the SDK and the modules as
# scripts/test-octave.sh does, runs the benchmark on one thread then on the default thread count
# (OCTAVE_REPETITIONS interleaved runs of each case, default 7), and replaces the "In GNU Octave"
# section of bench/RESULTS.md, leaving the rest as it is. A full run keeps the last such figures.
# REPETITIONS (default 9) and MIN_TIME (seconds per repetition, default 0.1) tune the run. The
# repetitions of a program's benchmarks run interleaved in random order: a figure and its
# reference then share the machine's conditions (cache, clock, neighbours) rather than meeting
# them one after the other. The JSON files keep every repetition; the report takes the fastest.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/bench-results

if [[ ${1:-} == --octave ]]; then
  bash scripts/deps.sh core octave
  source scripts/lib.sh
  prefix=$PWD/build/octave-install
  sdk_with_modules sdk "$prefix" -DCMAKE_BUILD_TYPE=Release
  mkdir -p "$out/octave"
  rm -f "$out/octave"/*.json
  for threads in 1 default; do
    echo "== Octave: bench_modules, threads: $threads"
    arg=$([[ $threads == default ]] && echo 0 || echo "$threads")
    octave-cli --no-history --norc --quiet --eval "addpath('$prefix/lib/ndarray/mex'); \
      addpath('$PWD/bench/octave'); \
      bench_modules(${OCTAVE_REPETITIONS:-7}, $arg, '$PWD/$out/octave/threads-$threads.json')"
  done
  python3 scripts/bench_report.py "$out" --octave-into bench/RESULTS.md > "$out/RESULTS.md.new"
  mv "$out/RESULTS.md.new" bench/RESULTS.md
  echo "== wrote the Octave section of bench/RESULTS.md"
  exit 0
fi

groups=(core bench)
[[ ${1:-} == --with-peers ]] && groups+=(peers)
bash scripts/deps.sh "${groups[@]}"

reps=${REPETITIONS:-9}
min_time=${MIN_TIME:-0.1}
jobs=${JOBS:-$(nproc)}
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
