#!/usr/bin/env bash
# Builds Glyphmint with the mingw-w64 cross-compilers.
#
#   build.sh             the 32-bit build in build/ (or $BUILD_DIR); where the
#                        kernel cannot run 32-bit programs, also the 64-bit build
#                        of the same sources in build-x64/ (or $BUILD_DIR_X64),
#                        on which the suite runs
#   build.sh --tests     what the test script needs: the test programs, the
#                        programs they start and the benchmarks; where the suite
#                        runs on the 64-bit build, of the 32-bit build only
#                        icon_tests and the programs
#   build.sh --program   only Glyphmint.exe of the build that runs natively here
#                        (what the run script starts); prints that build's folder
#   build.sh --32bit-leg where the suite runs on the 64-bit build: what the
#                        32-bit icon tests under qemu need (32-bit icon_tests,
#                        and the 64-bit desktop holder their group starts), so
#                        they can run while the rest builds
#
# GOOGLETEST_SOURCE, when set, names GoogleTest's sources (default: Debian's
# googletest package in /usr/src/googletest).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/host.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
# ccache names the checkout's files relative to its root, so that the same
# sources in another folder are found in its cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

# configure_tree dir toolchain: configures the tree; a configured one again
# only when asked (GOOGLETEST_SOURCE) or when it does not yet know a target
# asked for (a target added since, which make alone would not find).
configure_tree() { # dir toolchain [target...]
  local dir="$1" args=(-S "$ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" -DCMAKE_BUILD_TYPE="$BUILD_TYPE")
  [ -n "${GOOGLETEST_SOURCE:-}" ] && args+=(-DGOOGLETEST_SOURCE="$GOOGLETEST_SOURCE")
  # ccache, where there is one: a later checkout (a fresh clone, another
  # branch) compiles what did not change from the machine's cache.
  if [ "${GLYPHMINT_CCACHE:-}" != off ] && command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  local known=yes t
  shift 2
  for t in "$@"; do grep -q "^$t:" "$dir/Makefile" 2>/dev/null || known=no; done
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
  local dir="$1" toolchain="$2"; shift 2
  mkdir -p "$dir"
  configure_tree "$dir" "$toolchain" "$@"
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" -- --no-print-directory
}

if [ "${1:-}" = "--program" ]; then
  if native_32bit; then
    build_tree "$BUILD_DIR" mingw-i686.cmake Glyphmint >&2
    echo "$BUILD_DIR"
  else
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake Glyphmint >&2
    echo "$BUILD_DIR_X64"
  fi
  exit 0
fi

if [ "${1:-}" = "--32bit-leg" ]; then
  if native_32bit; then
    echo "build: --32bit-leg: this host runs 32-bit programs itself; the suite runs on the 32-bit build" >&2
    exit 2
  fi
  build_tree "$BUILD_DIR" mingw-i686.cmake icon_tests
  build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake desktop_holder
  exit 0
fi

if native_32bit; then
  if [ "${1:-}" = "--tests" ]; then
    build_tree "$BUILD_DIR" mingw-i686.cmake test_programs
  else
    build_tree "$BUILD_DIR" mingw-i686.cmake
  fi
else
  if [ "${1:-}" = "--tests" ]; then
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake test_programs
    # Of the 32-bit build the tests run only icon_tests; the programs are built
    # too, as they are what ships.
    build_tree "$BUILD_DIR" mingw-i686.cmake icon_tests Glyphmint glyphmint-cli
  else
    build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake
    build_tree "$BUILD_DIR" mingw-i686.cmake
  fi
fi
