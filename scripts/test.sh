#!/usr/bin/env bash
# The whole test suite: set-up, build, then every test under Wine through CTest.
# Extra arguments go to ctest (for example -R icon).
#
# The suite runs on the product, the 64-bit build (build-x64/), under wine64 on
# every host. The 32-bit build (build/, for 32-bit Windows) has a leg of its
# own: the icon engine's tests and the known-bytes tests, natively where the
# kernel runs 32-bit programs, else under qemu-i386 (every instruction
# emulated), which setup.sh --tests registers.
#
# A run never waits without a limit: each test program has a deadline
# (GLYPHMINT_TEST_TIMEOUT seconds, three times that under qemu), no test runs
# past GLYPHMINT_TEST_BUDGET seconds (75 minutes) after the script started, and
# CTest fails a run that found no tests. Under CI (CI=true) a test program that
# skipped a test or ran none fails (tests/support/RunChecks.cpp).
#
# The whole suite runs as parallel groups, each in a Wine prefix (a copy of the
# finished one) and an X display of its own, since the programs of one prefix
# share its clipboard, foreground window and desktop: app_tests, the longest,
# split into GLYPHMINT_APP_SHARDS parts by GoogleTest's sharding (default 2),
# the other programs, window_tests (the window at 200% is wider than the usual
# 1280x1024 screen: its group has a 2560x1600 one), and the 32-bit leg. Only
# what the build needs is installed before it; the rest of the set-up and the
# Wine prefix are made while it builds. The 32-bit leg is built first and runs
# while the rest builds. The stage times are printed at the end.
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
app_shards="${GLYPHMINT_APP_SHARDS:-2}"
case "$app_shards" in
  '' | *[!0-9]* | 0) echo "test: GLYPHMINT_APP_SHARDS must be a whole number from 1 up, not '$app_shards'" >&2; exit 2 ;;
esac
. "$ROOT/scripts/host.sh"
. "$ROOT/scripts/stage-times.sh"
trap 'print_stages test' EXIT

bash "$ROOT/scripts/setup.sh" --build
stage_done "set-up: what the build needs"

googletest="${GOOGLETEST_SOURCE:-/usr/src/googletest}"
if [ ! -f "$googletest/CMakeLists.txt" ]; then
  echo "test: GoogleTest's sources are missing: $googletest holds no CMakeLists.txt." >&2
  echo "test: install Debian's googletest package, or set GOOGLETEST_SOURCE to a GoogleTest source tree." >&2
  exit 1
fi

. "$ROOT/scripts/wine-env.sh"
trap 'glyphmint_cleanup; print_stages test' EXIT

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

# run_group name [VAR=value...] -- command...: one group in the background, in
# a prefix and X display of its own (the copy of the finished prefix
# copy_prefixes makes, waited for, and an Xvfb), running command (run_ctest or
# the 32-bit leg), its output kept in its log until wait_groups shows it.
group_root="$BUILD_DIR/test-groups"
group_names=()
group_pids=()
run_group() {
  local name="$1"
  shift
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  mkdir -p "$group_root"
  (
    started=$SECONDS
    # The prefix's making is the script's to wait for; a group waits for its copy.
    glyphmint_prefix_job=""
    wait_for_copy "$name" || exit 1
    export WINEPREFIX="$group_root/$name/wineprefix"
    export GLYPHMINT_WINEPREFIX="$WINEPREFIX"
    # Wine is installed by now (the set-up came before the copy).
    find_wine
    native_build "$ROOT"
    glyphmint_xvfb_pid=""
    trap 'glyphmint_cleanup; echo $((SECONDS - started)) >"$group_root/$name.seconds"; rm -rf "${WINEPREFIX%/wineprefix}"' EXIT
    [ ${#vars[@]} -eq 0 ] || export "${vars[@]}"
    start_display own
    start_wine N
    hold_desktop "$native_wine" "$BUILD_DIR_X64/desktop_holder.exe"
    echo "test: $name: Wine started in $((SECONDS - started)) s on display $DISPLAY"
    rc=0
    "$@" || rc=$?
    no_strays || rc=1
    exit "$rc"
  ) >"$group_root/$name.log" 2>&1 </dev/null &
  group_names+=("$name")
  group_pids+=($!)
}

# leg_32bit: the 32-bit build's own tests: its icon_tests, the release test
# (which packs and installs both builds), and the known-bytes tests on its
# glyphmint-cli. Those run in the 64-bit app_tests, copied beside the 32-bit
# glyphmint-cli, which it then starts (it takes the program beside itself): a
# 32-bit test program that starts another dies under qemu-i386 (Wine 8, qemu
# 7.2: a segmentation fault or a hang as soon as the child ends), so the
# window's half of those tests runs in the 64-bit build only.
leg_32bit() {
  local rc=0 dir="$BUILD_DIR/known-bytes"
  run_ctest "$BUILD_DIR" "$timeout_32bit" -R '^(icon_tests|release_test)$' || rc=1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$BUILD_DIR_X64/app_tests.exe" "$BUILD_DIR/glyphmint-cli.exe" "$dir/"
  echo "test: the known-bytes tests on the 32-bit glyphmint-cli ($dir)"
  timeout -k 10 "$timeout_32bit" "$native_wine" "$dir/app_tests.exe" --gtest_color=no \
    --gtest_filter=CliAndWindow.FilesKeepTheirKnownBytes || { echo "test: the known-bytes tests failed" >&2; rc=1; }
  return "$rc"
}

# copy_prefixes name...: the finished prefix copied for each group, all at once, before any Wine runs in it (made alongside the build);
# each copy says when it is whole ("copied") or that it failed.
copy_prefixes() {
  local name pid pids=()
  for name in "$@"; do
    mkdir -p "$group_root/$name"
    { if cp -a "$WINEPREFIX" "$group_root/$name/wineprefix"; then touch "$group_root/$name/copied"
      else touch "$group_root/$name/copy-failed"; fi; } &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}

# prepare_prefixes group...: the copies for the groups, then the prefix of
# 32-bit Windows that the release test installs in (copied there; made now,
# while the build runs, or copied from the one the machine keeps).
prepare_prefixes() {
  copy_prefixes "$@"
  win32_prefix "$BUILD_DIR/wineprefix-win32"
}

# wait_for_copy name: waits until the group's copy of the prefix is whole; fails
# when the set-up, the copy or the prefix itself failed, or when none is done by
# their deadlines (half an hour for installing packages, two tries at making
# the prefix, then the copy).
wait_for_copy() {
  local i
  for i in $(seq 1 $(( (1800 + 2 * glyphmint_prefix_seconds + 300) * 10 ))); do
    [ ! -f "$group_root/$1/copied" ] || return 0
    if [ -f "$group_root/$1/copy-failed" ] || [ -f "$WINEPREFIX.failed" ]; then
      echo "test: $1: no copy of the Wine prefix (see the prefix's messages)" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "test: $1: the copy of the Wine prefix was not there in time" >&2
  return 1
}

# wait_groups: waits for every group, then shows each one's output and time in
# turn; fails when one failed.
wait_groups() {
  local i rc failed=0
  for i in "${!group_pids[@]}"; do
    rc=0
    wait "${group_pids[$i]}" || rc=$?
    echo "test: ---- ${group_names[$i]} ----"
    cat "$group_root/${group_names[$i]}.log"
    if [ "$rc" -ne 0 ]; then
      echo "test: ${group_names[$i]} failed" >&2
      failed=1
    fi
    stage_note "$(printf '  %-40s %4s s' "${group_names[$i]}" "$(cat "$group_root/${group_names[$i]}.seconds" 2>/dev/null)")"
  done
  return "$failed"
}

# The rest of the set-up (Wine among it) and the prefix are made while the
# build runs: the build is mostly compiling, they mostly install and wait.
# A prefix made by run.sh or the launcher on a host without 32-bit support
# lacks the 32-bit half that the tests' 32-bit programs need: it is made again.
if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
  echo "test: the Wine prefix has no 32-bit half; making it again"
  rm -rf "$WINEPREFIX"
fi
# The whole suite runs in groups (see above), each in a copy of the prefix made
# alongside the build too.
groups=()
rm -rf "$group_root"
if [ $# -eq 0 ]; then
  for i in $(seq 1 "$app_shards"); do groups+=("app_tests-$i"); done
  groups+=(other-programs window-scales 32-bit-leg)
  begin_prefix --setup --tests prepare_prefixes "${groups[@]}"
else
  begin_prefix --setup --tests
fi
suite_dir="$BUILD_DIR_X64"
# The 32-bit programs run natively where the kernel runs them; elsewhere
# setup.sh --tests (running now) registers qemu-i386 for them.
if native_32bit; then timeout_32bit="$timeout_native"; else timeout_32bit="$timeout_qemu"; fi

echo "test: the suite on the 64-bit build (build-x64/) under wine64; the 32-bit build's leg on build/"
bash "$ROOT/scripts/build.sh" --suite
stage_done "configure and build the 64-bit suite"
if [ $# -eq 0 ]; then
  # The 64-bit groups start, each as soon as its copy of the prefix is there,
  # while the 32-bit leg builds.
  for i in $(seq 1 "$app_shards"); do
    run_group "app_tests-$i" GTEST_TOTAL_SHARDS="$app_shards" GTEST_SHARD_INDEX=$((i - 1)) -- \
      run_ctest "$suite_dir" "$timeout_native" -R '^app_tests$'
  done
  run_group other-programs -- run_ctest "$suite_dir" "$timeout_native" -E '^(app_tests|window_tests|release_test)$'
  run_group window-scales GLYPHMINT_SCREEN=2560x1600x24 -- run_ctest "$suite_dir" "$timeout_native" -R '^window_tests$'
fi
# The 32-bit compiler comes with the rest of the set-up.
wait_for_setup
bash "$ROOT/scripts/build.sh" --32bit-leg
stage_done "configure and build the 32-bit leg"
# The prefix of 32-bit Windows, which the release test copies, is the job's last work.
finish_prefix
stage_done "set-up and prefix (wait after build)"
[ -z "$glyphmint_setup_took" ] || stage_note "  (the rest of the set-up took $glyphmint_setup_took s, alongside the build)"
[ -z "$glyphmint_prefix_made_in" ] || stage_note "  (making the prefix took $glyphmint_prefix_made_in s, alongside the build)"
win32_made_in="$(sed -n 's/^wine-env: the prefix of 32-bit Windows took \([0-9]*\) s$/\1/p' "$WINEPREFIX.log")"
[ -z "$win32_made_in" ] || stage_note "  (and the prefix of 32-bit Windows $win32_made_in s)"
if [ $# -eq 0 ]; then
  # Under qemu-i386, 32-bit Wine can die while GoogleTest reports a skip or a
  # failure, or before the program's first line, sometimes with exit code 0.
  # GoogleTest writes its XML report when the whole run has ended: only a
  # report of each program that counts tests, and no failure, is a run that passed.
  reports_32bit="$BUILD_DIR/reports-32bit"
  rm -rf "$reports_32bit"
  mkdir -p "$reports_32bit"
  run_group 32-bit-leg GTEST_OUTPUT="xml:$(winepath_of "$reports_32bit")\\" -- leg_32bit
  echo "test: ${#groups[@]} groups run in parallel: ${groups[*]}"
fi

# CTest takes a stop time already past for one on the next day: stop here instead.
if [ $(( stop_at - $(date +%s) )) -lt 60 ]; then
  echo "test: set-up, builds and Wine took ${SECONDS} s of the ${budget} s budget: no time is left for the tests" >&2
  exit 1
fi

find_wine
native_build "$ROOT"

if [ $# -gt 0 ]; then
  # The tests asked for, one after another.
  start_display
  start_wine N
  hold_desktop "$native_wine" "$suite_dir/desktop_holder.exe"
  stage_done "Wine start"
  run_ctest "$suite_dir" "$timeout_native" "$@"
  no_strays
  stage_done "tests"
  echo "test: passed in $SECONDS s"
  exit 0
fi

suite_rc=0
wait_groups || suite_rc=$?
if [ "$suite_rc" -eq 0 ]; then
  for program in icon_tests app_tests; do
    ran="$(sed -n 's/^<testsuites tests="\([0-9]*\)" failures="\([0-9]*\)".*/\1 \2/p' "$reports_32bit/$program.xml" 2>/dev/null || true)"
    if [ -z "$ran" ] || [ "${ran% *}" -eq 0 ] || [ "${ran#* }" -ne 0 ]; then
      echo "test: the 32-bit leg's $program left no report of a whole run (tests and failures: ${ran:-none}); under qemu-i386, 32-bit Wine can die early" >&2
      suite_rc=1
    fi
  done
fi
stage_done "the suite, groups in parallel"
[ "$suite_rc" -eq 0 ] || exit 1
echo "test: passed in $SECONDS s"
