#!/usr/bin/env bash
# Builds Glyphmint for 32-bit Windows into build/ (or $BUILD_DIR). Where 32-bit
# Wine only runs emulated, also builds the same sources for 64-bit Windows into
# build-x64/ (or $BUILD_DIR_X64) so the test suite runs at native speed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
BUILD_TYPE="${BUILD_TYPE:-Release}"

build_tree() { # dir toolchain
  if [ ! -f "$1/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" \
      -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
  fi
  cmake --build "$1" -j "$(nproc)" -- --no-print-directory
}

build_tree "$BUILD_DIR" mingw-i686.cmake
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  build_tree "$BUILD_DIR_X64" mingw-x86_64.cmake
fi
