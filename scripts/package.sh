#!/usr/bin/env bash
# Makes the packages of a release in build/packages/, all of the version in project() of the
# top-level CMakeLists.txt:
#   ndarray-sdk_<version>_amd64.deb   the SDK for Linux, by CPack: libraries, headers, the CMake
#                                     package, the pkg-config files and the host modules, under /usr;
#   ndarray-sdk-<version>-win64.zip   the Windows SDK from the mingw build, by CPack: DLLs, import
#                                     libraries, headers, the CMake package, the .def lists, the
#                                     compiler's runtime DLLs;
#   ndimage-<version>.tar.gz          the modules as a GNU Octave package (pkg install): sources
#                                     built at install time against the SDK found by pkg-config,
#                                     with help texts (packaging/octave/, docs/installing.md).
# Builds in build/sdk, build/sdk-modules and build/sdk-examples (as the Octave stage does) and in
# build/package-mingw. scripts/test-packages.sh checks what comes out.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh core octave mingw packaging
source scripts/lib.sh

out=$PWD/build/packages
rm -rf "$out"
mkdir -p "$out"

# Linux: the SDK and the modules built against it, both installed by CPack into the .deb. The
# modules find our libraries through $ORIGIN/../.. alone, no path of this machine (they are
# installed into the SDK's module folder here too, so the Octave stage's builds are served alike).
sdk_with_modules sdk "$PWD/build/package-sdk" -DCMAKE_BUILD_TYPE=Release \
  -DNDARRAY_MEX_ORIGIN_RPATH_ONLY=ON
cmake build/sdk -DNDARRAY_PACKAGE_MODULES="$PWD/build/sdk-modules" >/dev/null
echo "== .deb (CPack)"
(cd build/sdk && cpack -B "$out/cpack" >/dev/null)
mv "$out"/cpack/*.deb "$out"/
version=$(PKG_CONFIG_PATH=$PWD/build/package-sdk/lib/pkgconfig pkg-config --modversion ndarray)

# Windows: the libraries alone, cross-built; CPack zips their installed tree.
echo "== Windows SDK .zip (mingw build, CPack)"
cmake --preset mingw -B build/package-mingw -DNDARRAY_BUILD_TESTS=OFF >/dev/null
cmake --build build/package-mingw -j "$jobs"
(cd build/package-mingw && cpack -B "$out/cpack" >/dev/null)
mv "$out"/cpack/*.zip "$out"/
rm -rf "$out/cpack"

# GNU Octave: DESCRIPTION, INDEX, COPYING, inst/ (one function file per module, its help from the
# leading comment block of its source) and src/ (the sources and the Makefile pkg install runs,
# which builds the modules into inst/private/).
echo "== Octave package"
name=ndimage
stage=$(mktemp -d "${TMPDIR:-/tmp}/ndimage-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
pkgdir=$stage/$name-$version
mkdir -p "$pkgdir/inst" "$pkgdir/src"
modules=()
for source in modules/*.cpp; do
  modules+=("$(basename "$source" .cpp)")
done
date=$(git log -1 --format=%cs 2>/dev/null || date -u +%F)
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" \
  -e "s/@MODULES@/$(IFS=,; echo "${modules[*]}" | sed 's/,/, /g')/" \
  packaging/octave/DESCRIPTION.in >"$pkgdir/DESCRIPTION"
cp packaging/octave/COPYING "$pkgdir/COPYING"
sed -e "s/@VERSION@/$version/g" packaging/octave/Makefile >"$pkgdir/src/Makefile"
{
  echo "$name >> N-D image operations"
  echo "Modules"
  echo " ${modules[*]}"
} >"$pkgdir/INDEX"
cp modules/*.h "$pkgdir/src/"  # what the module sources share
for module in "${modules[@]}"; do
  cp "modules/$module.cpp" "$pkgdir/src/"
  # The function file that stands for the module: the source's leading // block as its help,
  # and a call to the compiled module of the same name in private/, which a call from here finds
  # before this file. The module always makes its first output, so asking for one when the caller
  # asks for none keeps `ans`.
  help=$(awk '/^\/\// { sub(/^\/\/ ?/, ""); print; next } { exit }' "modules/$module.cpp")
  if [[ -z $help ]]; then
    echo "package.sh: modules/$module.cpp has no leading comment block for its help" >&2
    exit 1
  fi
  {
    printf '%s\n' "$help" | sed 's/^/## /; s/ *$//'
    echo
    echo "function varargout = $module (varargin)"
    echo "  [varargout{1:max (nargout, 1)}] = $module (varargin{:});"
    echo "endfunction"
  } >"$pkgdir/inst/$module.m"
done
tar -C "$stage" -czf "$out/$name-$version.tar.gz" "$name-$version"

echo "== packages (version $version)"
ls -l "$out"
