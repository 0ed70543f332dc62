#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
#   bash scripts/deps.sh [group...]
# With no group, the core build and test tools. Each group names what one stage of the tests needs.
set -euo pipefail

declare -A groups=(
  [core]="g++ cmake make binutils libgtest-dev libgmock-dev libbenchmark-dev"
  [octave]="octave liboctave-dev octave-image"
  [mingw]="g++-mingw-w64-x86-64-posix wine64 googletest"
  [bench]="python3"
  [peers]="libvigraimpex-dev libinsighttoolkit5-dev libopencv-dev"
  [fuzz]="clang libclang-rt-14-dev"
  [valgrind]="valgrind"
  [tidy]="clang-tidy"
  [docs]="doxygen"
  [packaging]="dpkg-dev file pkgconf"
)

selected=("$@")
((${#selected[@]})) || selected=(core)

missing=()
for group in "${selected[@]}"; do
  [[ -n ${groups[$group]+set} ]] || { echo "deps.sh: unknown group '$group'" >&2; exit 2; }
  for p in ${groups[$group]}; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
