#!/usr/bin/env bash
# Builds Glyphmint with the mingw-w64 cross-compilers: the product, the 64-bit
# build, in build-x64/ (or $BUILD_DIR_X64), and the 32-bit build for 32-bit
# Windows in build/ (or $BUILD_DIR).
#
#   build.sh             every target of the 64-bit build, and the two 32-bit
#                        programs
#   build.sh --tests     what the test script needs: --suite and --32bit-leg
#   build.sh --suite     what the suite needs of the 64-bit build: the test
#                        programs, the programs they start and the benchmarks
#   build.sh --32bit-leg what the 32-bit build's own leg needs: its icon_tests
#                        and its two programs (which the release carries too)
#   build.sh --program   only the 64-bit Glyphmint.exe (what the run script
#                        starts); prints its build's folder
#
# GOOGLETEST_SOURCE, when set, names GoogleTest's sources (default: Debian's
# googletest package in /usr/src/googletest).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
# ccache names the checkout's files relative to its root, so that the same
# sources in another folder are found in its cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

# tree_generator dir: the generator a tree was made with; for a new one Ninja
# where it is installed (its one graph of the whole tree keeps every core busy
# across targets, where make builds a target's dependencies first), else make.
tree_generator() {
  local made
  made="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null)"
  if [ -n "$made" ]; then echo "$made"
  elif command -v ninja >/dev/null; then echo Ninja
  else echo "Unix Makefiles"; fi
}

# configure_tree dir toolchain [target...]: configures the tree; a configured
# one again only when asked (GOOGLETEST_SOURCE) or when it does not yet know a
# target asked for (a target added since, which the build tool alone would not find).
configure_tree() {
  local dir="$1" generator args known=yes t
  generator="$(tree_generator "$dir")"
  args=(-G "$generator" -S "$ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" -DCMAKE_BUILD_TYPE="$BUILD_TYPE")
  [ -n "${GOOGLETEST_SOURCE:-}" ] && args+=(-DGOOGLETEST_SOURCE="$GOOGLETEST_SOURCE")
  # ccache, where there is one: a later checkout (a fresh clone, another
  # branch) compiles what did not change from the machine's cache.
  if [ "${GLYPHMINT_CCACHE:-}" != off ] && command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  shift 2
  for t in "$@"; do
    if [ "$generator" = Ninja ]; then grep -q "^build $t: phony" "$dir/build.ninja" 2>/dev/null || known=no
    else grep -q "^$t:" "$dir/Makefile" 2>/dev/null || known=no; fi
  done
  if [ ! -f "$dir/CMakeCache.txt" ] || [ -n "${GOOGLETEST_SOURCE:-}" ] || [ "$known" = no ]; then
    if ! cmake "${args[@]}" >"$dir/configure.log" 2>&1; then
      cat "$dir/configure.log" >&2
      echo "build: configuring $dir failed (see above)" >&2
      return 1
    fi
  fi
}

# build_tree dir toolchain [target...]
build_tree() {
  local dir="$1" toolchain="$2" targets=() t
  shift 2
  mkdir -p "$dir"
  configure_tree "$dir" "$toolchain" "$@"
  for t in "$@"; do targets+=(--target "$t"); done
  if [ "$(tree_generator "$dir")" = Ninja ]; then
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
  else
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}" -- --no-print-directory
  fi
}

case "${1:-}" in
  --program)
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake Glyphmint >&2
    echo "$BUILD_DIR_X64" ;;
  --suite)
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake test_programs ;;
  --32bit-leg)
    build_tree "$BUILD_DIR" mingw-i686.cmake icon_tests Glyphmint glyphmint-cli ;;
  --tests)
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake test_programs
    build_tree "$BUILD_DIR" mingw-i686.cmake icon_tests Glyphmint glyphmint-cli ;;
  '')
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake
    build_tree "$BUILD_DIR" mingw-i686.cmake Glyphmint glyphmint-cli ;;
  *)
    echo "usage: build.sh [--tests | --suite | --32bit-leg | --program]" >&2
    exit 2 ;;
esac
