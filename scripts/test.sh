#!/usr/bin/env bash
# The whole test suite: set-up, build, then every test under Wine through CTest.
# Extra arguments go to ctest (for example -R icon).
#
# Where 32-bit Wine runs natively, the suite runs on the 32-bit build. Where it
# only runs under qemu-i386 (about a minute per program start), the suite runs
# on the 64-bit build of the same sources, and the icon engine's tests run once
# more on the real 32-bit build.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
export BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
. "$ROOT/scripts/wine-env.sh"
trap glyphmint_cleanup EXIT
start_display
start_wine
window_manager N
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  (cd "$BUILD_DIR_X64" && ctest --output-on-failure --timeout 900 "$@")
  if [ $# -eq 0 ]; then
    echo "32-bit build under qemu-i386: icon engine tests"
    (cd "$BUILD_DIR" && ctest --output-on-failure --timeout 1800 -R '^icon_tests$')
  fi
else
  (cd "$BUILD_DIR" && ctest --output-on-failure --timeout 900 "$@")
fi
