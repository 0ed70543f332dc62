#!/usr/bin/env bash
# The main job: builds the SDK, installs it (headers, libraries, CMake package) into ./_install,
# builds the host modules in modules/ and the examples in examples/ against the installed package
# alone and installs the modules into ./_install/lib/ndarray/mex, runs the demo program, then a
# short GNU Octave session that calls the modules and prints their benchmark table
# (bench/octave/bench_modules.m). Octave is installed with apt-get when missing.
#   bash scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave
source scripts/lib.sh

prefix=$PWD/_install
sdk_with_modules sdk "$prefix" -DCMAKE_BUILD_TYPE=Release
build/sdk-examples/demo

echo
echo "== GNU Octave with the modules in $prefix/lib/ndarray/mex"
octave-cli --no-history --norc --quiet --eval "
  addpath('$prefix/lib/ndarray/mex'); addpath('$PWD/bench/octave');
  ind = nd_sub2ind([3 4 5], [1 3], [2 4], [1 5])
  [r, c, p] = nd_ind2sub([3 4 5], ind)
  try, nd_sub2ind([3 4], 4, 1); catch err, disp(['refused as expected: ' err.message]); end
  bench_modules"
