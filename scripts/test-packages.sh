#!/usr/bin/env bash
# The packaging stage of the tests: makes the packages (scripts/package.sh), then checks each as a
# user gets it, in scratch folders that are removed afterwards:
# - every file name, the CMake package, the pkg-config files and the Octave DESCRIPTION carry the
#   version of project() in CMakeLists.txt;
# - the .deb declares its dependencies and, unpacked with dpkg-deb -x into an empty root, serves
#   a module built with CMake (ndarray_add_mex) and one built with mkoctfile + pkg-config, each run
#   in a fresh octave-cli; its own modules run from there too;
# - the Windows .zip holds the DLLs, import libraries, headers, CMake package, .def lists and
#   runtime DLLs, and a module cross-builds against it unzipped;
# - the Octave package, pkg install'ed into a scratch prefix and list (never the user's) against
#   the unpacked SDK, then pkg load'ed in a fresh octave-cli, gives modules equal to the image
#   package's functions, and `help` answers with each module's comment block.
#   bash scripts/test-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
# (Under pipefail a reader that stops early fails its pipeline: every grep and awk below reads
# its input to the end.)
echo "== checking the packages"

fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
out=build/packages
deb=$out/ndarray-sdk_${version}_amd64.deb
zip=$out/ndarray-sdk-$version-win64.zip
tgz=$out/ndimage-$version.tar.gz
for f in "$deb" "$zip" "$tgz"; do [[ -f $f ]] || fail "missing $f (version $version)"; done
echo "ok: $(basename "$deb"), $(basename "$zip"), $(basename "$tgz")"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ndarray-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# A fresh octave-cli: no start-up files, no library path, a home of its own.
octave() {
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" PKG_CONFIG_PATH="${PKG_CONFIG_PATH:-}" \
    octave-cli --no-history --norc --quiet --eval "$1"
}
mkdir -p "$scratch/home"

echo "== .deb"
dpkg-deb -f "$deb" Package Version Depends Recommends Suggests
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail ".deb version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in octave-abi- libc6 libstdc++6; do
  [[ $depends == *"$d"* ]] || fail ".deb declares no dependency on $d: $depends"
done
root=$scratch/root
mkdir "$root"
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for f in lib/libndarray.so lib/libimageops.so lib/libmxoctave.so include/ndmex/ndmex.h \
  lib/cmake/ndarray/ndarrayConfig.cmake lib/pkgconfig/ndarray.pc lib/pkgconfig/imageops.pc \
  lib/ndarray/mex/nd_imdilate.mex lib/ndarray/mex/nd_threads.mex; do
  [[ -e $usr/$f ]] || fail ".deb lacks /usr/$f"
done
grep -q "PACKAGE_VERSION \"$version\"" "$usr/lib/cmake/ndarray/ndarrayConfigVersion.cmake" ||
  fail "the CMake package's version is not $version"
export PKG_CONFIG_PATH=$usr/lib/pkgconfig
for pc in ndarray imageops; do
  [[ $(pkg-config --modversion $pc) == "$version" ]] || fail "$pc.pc's version is not $version"
done
# The modules it carries load our libraries from the unpacked root ($ORIGIN), nothing else.
for module in "$usr"/lib/ndarray/mex/*.mex; do
  if ldd "$module" | grep -E 'not found|lib(ndarray|blockpar|imageops|ipprt|mxbridge|mxoctave)\.so' |
    grep -v "=> $usr/lib/" >/dev/null; then
    fail "$(basename "$module") resolves our libraries outside the unpacked root"
  fi
done
for module in "$usr"/lib/ndarray/mex/*.mex; do
  if readelf -d "$module" | grep -E 'R(UN)?PATH' | grep -v '\[\$ORIGIN/\.\./\.\.\]' >/dev/null; then
    fail "$(basename "$module") has a run path other than \$ORIGIN/../..:" \
      "$(readelf -d "$module" | grep PATH)"
  fi
done
octave "addpath('$usr/lib/ndarray/mex');
  assert(nd_sub2ind([3 4 5], 2, 3, 4) == sub2ind([3 4 5], 2, 3, 4));
  disp('ok: the packaged modules run from the unpacked root')"

# A module built with CMake against the unpacked root.
proj=$scratch/cmake-module
mkdir "$proj"
cp examples/tutorial/times_two.cpp "$proj/"
cat >"$proj/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(times_two LANGUAGES CXX)
find_package(ndarray CONFIG REQUIRED)
ndarray_add_mex(times_two times_two.cpp)
CMAKE
cmake -S "$proj" -B "$proj/build" -DCMAKE_PREFIX_PATH="$usr" >/dev/null
cmake --build "$proj/build" -j "${JOBS:-2}" >/dev/null
octave "addpath('$proj/build'); assert(isequal(times_two([1 2; 3 4]), [2 4; 6 8]));
  disp('ok: a module built with CMake against the unpacked .deb runs')"

# Modules built with mkoctfile + pkg-config, as the README shows.
pcdir=$scratch/pc-module
mkdir "$pcdir"
cp examples/tutorial/times_two.cpp modules/nd_imerode.cpp modules/*.h "$pcdir/"
(
  cd "$pcdir"
  mkoctfile --mex times_two.cpp $(pkg-config --cflags --libs ndarray)
  mkoctfile --mex nd_imerode.cpp $(pkg-config --cflags --libs ndarray imageops)
)
octave "pkg load image; addpath('$pcdir');
  assert(isequal(times_two([1 2 3]), [2 4 6]));
  rand('seed', 3); A = uint8(randi([0 255], 40, 30, 6)); nh = rand(3, 3, 3) > 0.4;
  assert(isequal(nd_imerode(A, nh), imerode(A, nh)));
  disp('ok: modules built with mkoctfile + pkg-config against the unpacked .deb run')"
unset PKG_CONFIG_PATH

echo "== Windows .zip"
listing=$(cmake -E tar tf "$zip")
top=ndarray-sdk-$version-win64
for f in bin/ipprt.dll bin/ndarray.dll bin/blockpar.dll bin/imageops.dll bin/mxbridge.dll \
  bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
  lib/libmx.def lib/libmex.def lib/libmx.lib lib/libmex.lib \
  lib/cmake/ndarray/ndarrayConfig.cmake lib/cmake/ndarray/ndarrayConfigVersion.cmake \
  lib/cmake/ndarray/CheckPeTables.cmake include/ndmex/ndmex.h include/imageops/imageops.h; do
  grep -qx "$top/$f" <<<"$listing" || fail ".zip lacks $top/$f"
done
implibs=$(grep -cE '^'"$top"'/lib/[^/]+\.dll\.a$' <<<"$listing" || true)
((implibs >= 5)) || fail ".zip holds $implibs import libraries, not one per DLL"
echo "ok: the .zip holds the DLLs, $implibs import libraries, headers, CMake package, .def lists, runtime DLLs"
# The same module, cross-built against the unzipped SDK alone: a DLL whose one export is the gateway.
win=$scratch/win
mkdir "$win"
(cd "$win" && cmake -E tar xf "$OLDPWD/$zip")
cmake -S "$proj" -B "$win/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64.cmake" \
  -Dndarray_DIR="$win/$top/lib/cmake/ndarray" >/dev/null
cmake --build "$win/build" -j "${JOBS:-2}" >/dev/null
exports=$(x86_64-w64-mingw32-objdump -p "$win/build/times_two.mexw64" |
  awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { on = 0 } on { print $NF }')
[[ $exports == mexFunction ]] || fail "times_two.mexw64 built against the .zip exports: $exports"
echo "ok: a module cross-built against the unzipped SDK exports mexFunction alone"

echo "== Octave package"
pkgs=$scratch/octave-packages
mkdir -p "$pkgs"
tar -xzOf "$tgz" "ndimage-$version/DESCRIPTION" | grep -x "Version: $version" >/dev/null ||
  fail "DESCRIPTION's version is not $version"
# Installed into a scratch prefix and list; the SDK is the unpacked .deb.
PKG_CONFIG_PATH=$usr/lib/pkgconfig octave "
  pkg prefix '$pkgs' '$pkgs'; pkg local_list '$pkgs/list';
  pkg install -local '$PWD/$tgz';
  disp('ok: pkg install')"
# The first line of the module's comment block, quoted for Octave.
help_line=$(head -n 1 modules/nd_imdilate.cpp | sed "s|^// *||; s/'/''/g")
octave "
  pkg local_list '$pkgs/list'; pkg load ndimage; pkg load image;
  try, nd_imdilate(1); error('nd_imdilate took one argument');
  catch err, assert(strncmp(err.message, 'nd_imdilate: ', 13), err.message); end
  rand('seed', 5); A = uint8(randi([0 255], 30, 20, 5)); nh = rand(3, 3, 3) > 0.3;
  assert(isequal(nd_imdilate(A, nh), imdilate(A, nh)));
  assert(isequal(nd_imerode(A, nh), imerode(A, nh)));
  B = single(randn(25, 25)); nh2 = ones(3, 5);
  assert(isequal(nd_imdilate(B, nh2), imdilate(B, nh2)));
  mask = uint8(randi([0 255], 20, 20, 4)); marker = mask - 40;
  assert(isequal(nd_imreconstruct(marker, mask), imreconstruct(marker, mask)));
  assert(isequal(nd_sub2ind([3 4 5], [1 3], [2 4], [1 5]), sub2ind([3 4 5], [1 3], [2 4], [1 5])));
  [r, c] = nd_ind2sub([3 4], 7); assert(r == 1 && c == 3);
  assert(nd_threads() >= 1);
  text = evalc('help nd_imdilate');
  if (isempty(strfind(text, '$help_line'))), error('help nd_imdilate does not answer: %s', text); end
  disp('ok: pkg load ndimage: the modules equal the image package, help answers')"
echo "ok: packages checked"
