#!/usr/bin/env bash
# Builds the libraries, installs the SDK (headers, libraries, CMake package) into ./_install, then
# builds the examples in examples/ against the installed package alone: the demo program, which it
# runs, and the host modules, which it installs into ./_install/lib/ndarray/mex. A short GNU Octave
# session then calls the modules and prints the benchmark table (bench/octave/bench_modules.m).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave

prefix=$PWD/_install
jobs=${JOBS:-$(nproc)}
cmake -S . -B build/sdk -DCMAKE_BUILD_TYPE=Release -DNDARRAY_BUILD_TESTS=OFF >/dev/null
cmake --build build/sdk -j "$jobs"
cmake --install build/sdk --prefix "$prefix" >/dev/null

cmake -S examples -B build/demo -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/demo -j "$jobs"
cmake --install build/demo >/dev/null
build/demo/demo

echo
echo "== GNU Octave with the modules in $prefix/lib/ndarray/mex"
octave-cli --no-history --norc --quiet --eval "
  addpath('$prefix/lib/ndarray/mex'); addpath('$PWD/bench/octave');
  ind = nd_sub2ind([3 4 5], [1 3], [2 4], [1 5])
  [r, c, p] = nd_ind2sub([3 4 5], ind)
  try, nd_sub2ind([3 4], 4, 1); catch err, disp(['refused: ' err.message]); end
  bench_modules"
