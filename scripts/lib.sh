# Shared by the scripts that need an installed SDK with modules built against it.
#   source scripts/lib.sh
#   sdk_with_modules <preset> <prefix> [cmake options for the module projects...]
# Builds the SDK with the configure and build preset <preset>, installs it into <prefix> (emptied
# first), then configures, builds and installs each module project of the repository (modules/,
# then examples/) against the installed package alone, in build/<preset>-<project>, into the same
# prefix: modules land in <prefix>/lib/ndarray/mex. Extra options go to the module projects (a
# toolchain file, compiler flags). JOBS sets the parallel build jobs (default: every core).

jobs=${JOBS:-$(nproc)}

sdk_with_modules() {
  local preset=$1 prefix=$2
  shift 2
  rm -rf "$prefix"
  echo "== SDK (preset $preset), installed into $prefix"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  cmake --install "build/$preset" --prefix "$prefix" >/dev/null
  local project
  for project in modules examples; do
    [[ -f $project/CMakeLists.txt ]] || continue
    echo "== $project/, built against the installed SDK"
    cmake -S "$project" -B "build/$preset-$project" -DCMAKE_PREFIX_PATH="$prefix" \
      -Dndarray_DIR="$prefix/lib/cmake/ndarray" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
    cmake --build "build/$preset-$project" -j "$jobs"
    cmake --install "build/$preset-$project" >/dev/null
  done
}
