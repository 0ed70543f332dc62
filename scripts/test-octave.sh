#!/usr/bin/env bash
# The Octave stage of the tests: installs Octave, builds and installs the SDK into a temporary
# prefix, builds the example modules against the installed package alone, installs them and runs
# the Octave tests (ctest label "octave"). Then checks the installed layout: the bridge depends on
# no stand-in host library, and a fresh octave-cli with nothing but `addpath` runs a module.
#   bash scripts/test-octave.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave

jobs=${JOBS:-$(nproc)}
prefix=$PWD/build/octave-install
rm -rf "$prefix"

echo "== SDK build, installed into $prefix"
cmake -S . -B build/octave-sdk -DCMAKE_BUILD_TYPE=Release -DNDARRAY_BUILD_TESTS=OFF >/dev/null
cmake --build build/octave-sdk -j "$jobs"
cmake --install build/octave-sdk --prefix "$prefix" >/dev/null

echo "== example modules, built against the installed package"
cmake -S examples -B build/octave-examples -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/octave-examples -j "$jobs"
cmake --install build/octave-examples >/dev/null

echo "== installed layout"
mexdir=$prefix/lib/ndarray/mex
bridge=$prefix/lib/libmxbridge.so
needed=$(readelf -d "$bridge" | awk '/NEEDED/ {print $NF}' | tr '\n' ' ')
echo "the installed bridge needs: ${needed:-no library at all}"
if ldd "$bridge" | grep -E 'lib(mx|mex)\.so' || readelf -d "$bridge" | grep -E 'NEEDED.*lib(mx|mex)\.so'; then
  echo "FAIL: the installed bridge depends on a stand-in host library" >&2
  exit 1
fi
for module in "$mexdir"/*.mex; do
  if ldd "$module" | grep -E 'not found|lib(mx|mex)\.so'; then
    echo "FAIL: $module misses a library or depends on a stand-in host library" >&2
    exit 1
  fi
done
echo "ok: no stand-in host library among the dependencies of the bridge and the modules"
# A fresh session, no start-up files, no library path: addpath alone.
env -i PATH=/usr/bin:/bin HOME="$PWD/build" octave-cli --no-history --norc --quiet --eval \
  "addpath('$mexdir'); assert(nd_sub2ind([3 4 5], 2, 3, 4) == sub2ind([3 4 5], 2, 3, 4)); disp('ok: fresh octave-cli runs an installed module')"

echo "== Octave tests"
ctest --test-dir build/octave-examples -L octave --output-on-failure -j "$jobs" --no-tests=error
