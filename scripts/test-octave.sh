#!/usr/bin/env bash
# The Octave stage of the tests: installs Octave and its image package when missing, builds the
# SDK, installs it into a temporary prefix and builds the module projects (modules/, examples/)
# against the installed package alone (scripts/lib.sh). Checks the installed layout: the bridge
# depends on no stand-in host library, and a fresh octave-cli with nothing but `addpath` runs a
# module. Then runs the Octave tests of both projects (ctest label "octave").
#   bash scripts/test-octave.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave
source scripts/lib.sh

prefix=$PWD/build/octave-install
sdk_with_modules sdk "$prefix" -DCMAKE_BUILD_TYPE=Release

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
for project in modules examples; do
  [[ -d build/sdk-$project ]] || continue
  ctest --test-dir "build/sdk-$project" -L octave --output-on-failure -j "$jobs" --no-tests=ignore
done
