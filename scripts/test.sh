#!/usr/bin/env bash
# The whole test suite: set-up, build, then every test under Wine through CTest.
# Extra arguments go to ctest (for example -R icon).
#
# Where the kernel runs 32-bit programs, the suite runs on the 32-bit build.
# Where 32-bit Wine only runs under qemu-i386 (about a minute per program
# start), the suite runs on the 64-bit build of the same sources, and the icon
# engine's tests run once more on the real 32-bit build.
#
# A run never waits without a limit: each test program has a deadline
# (GLYPHMINT_TEST_TIMEOUT seconds, three times that under qemu), no test runs
# past GLYPHMINT_TEST_BUDGET seconds (75 minutes) after the script started, and
# CTest fails a run that found no tests. Under CI (CI=true) a test program that
# skipped a test or ran none fails (tests/support/RunChecks.cpp).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
export BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
timeout_native="${GLYPHMINT_TEST_TIMEOUT:-600}"
timeout_qemu=$((timeout_native * 3))
# Whatever happens, no test runs past this many seconds after the start of the
# script, so a run ends well inside CI's 90 minutes.
budget="${GLYPHMINT_TEST_BUDGET:-4500}"
stop_at=$(( $(date +%s) + budget ))
stop_time="$(date -d "@$stop_at" +%H:%M:%S)"
. "$ROOT/scripts/host.sh"

bash "$ROOT/scripts/setup.sh" --tests

googletest="${GOOGLETEST_SOURCE:-/usr/src/googletest}"
if [ ! -f "$googletest/CMakeLists.txt" ]; then
  echo "test: GoogleTest's sources are missing: $googletest holds no CMakeLists.txt." >&2
  echo "test: install Debian's googletest package, or set GOOGLETEST_SOURCE to a GoogleTest source tree." >&2
  exit 1
fi

bash "$ROOT/scripts/build.sh"
. "$ROOT/scripts/wine-env.sh"
trap glyphmint_cleanup EXIT
start_display
start_wine N

run_ctest() { # dir timeout ctest-arguments...
  local dir="$1" seconds="$2"
  shift 2
  # CTest takes a stop time already past for one on the next day: stop here instead.
  local left=$(( stop_at - $(date +%s) ))
  if [ "$left" -lt 60 ]; then
    echo "test: ${left} s of the ${budget} s budget are left, less than a minute: the tests in $dir do not run" >&2
    return 1
  fi
  if ! (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout "$seconds" --stop-time "$stop_time" "$@"); then
    # A test that timed out may have left programs behind: say which.
    show_running
    return 1
  fi
}

if native_32bit; then
  echo "test: the suite on the 32-bit build (build/), natively"
  run_ctest "$BUILD_DIR" "$timeout_native" "$@"
else
  echo "test: the suite on the 64-bit build (build-x64/) under wine64: this host runs 32-bit Wine only under qemu-i386"
  run_ctest "$BUILD_DIR_X64" "$timeout_native" "$@"
  if [ $# -eq 0 ]; then
    echo "test: the icon engine's tests on the 32-bit build (build/) under qemu-i386"
    # Under qemu-i386, 32-bit Wine can die while GoogleTest reports a skip or a
    # failure, sometimes with exit code 0. GoogleTest makes this file when the
    # run starts and removes it at its end: one left behind is a run cut short.
    unfinished="$BUILD_DIR/icon_tests.unfinished"
    rm -f "$unfinished"
    TEST_PREMATURE_EXIT_FILE="$(winepath_of "$unfinished")" run_ctest "$BUILD_DIR" "$timeout_qemu" -R '^icon_tests$'
    if [ -e "$unfinished" ]; then
      echo "test: icon_tests ended before GoogleTest finished its run (under qemu-i386, 32-bit Wine can die while a skip or a failure is reported)" >&2
      exit 1
    fi
  fi
fi
echo "test: passed in $SECONDS s"
