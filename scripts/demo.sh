#!/usr/bin/env bash
# Builds the libraries, installs the SDK (headers, libraries, CMake package) into ./_install, then
# builds the demo in examples/ against the installed package alone and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

prefix=$PWD/_install
jobs=${JOBS:-$(nproc)}
cmake -S . -B build/sdk -DCMAKE_BUILD_TYPE=Release -DNDARRAY_BUILD_TESTS=OFF >/dev/null
cmake --build build/sdk -j "$jobs"
cmake --install build/sdk --prefix "$prefix" >/dev/null

cmake -S examples -B build/demo -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/demo -j "$jobs"
build/demo/demo
