#!/usr/bin/env bash
# Builds the API reference with Doxygen into build/docs/html/ (open build/docs/html/index.html):
# the `///` blocks of the installed headers (ndarray, blockpar, imageops, mxbridge, ndmex), the
# guides in docs/ as related pages, the module tutorial as the main page (docs/Doxyfile). The
# version shown is the one of project() in CMakeLists.txt. Any warning, an undocumented public
# member or a reference that does not resolve, fails the run and is printed.
#   bash scripts/docs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh docs

version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "docs.sh: no version in project() of CMakeLists.txt" >&2; exit 1; }
out=build/docs
rm -rf "$out"
mkdir -p "$out"
status=0
NDARRAY_VERSION=$version NDARRAY_DOCS_OUT=$out doxygen docs/Doxyfile || status=$?
if [[ -s $out/warnings.log ]] || ((status != 0)); then
  cat "$out/warnings.log" >&2 || true
  echo "docs.sh: Doxygen reported the warnings above (status $status)" >&2
  exit 1
fi
echo "ok: API reference $version in $out/html/index.html, no warnings"
