#!/usr/bin/env bash
# A flake hunt: the whole suite (scripts/test.sh, as CI runs it) N times in a
# row on a Wine prefix made fresh at the start, then every test that ever
# failed, with how often and its first message. Not part of CI.
#
#   bash bench/flake_hunt.sh [RUNS]              20 runs by default
#   bash bench/flake_hunt.sh RUNS --load         with a parallel build of a
#                                                scratch tree running all along
#   FRESH_EACH=1 bash bench/flake_hunt.sh ...    a fresh prefix before every run
#
# The logs stay in build/flake-hunt/ (run-N.log, and summary.txt). What a test
# leaves running fails the run three ways, and shows up here too: a test
# program names the test whose child outlived it (tests/support/RunChecks.cpp),
# a group names what still runs in its prefix after its tests (scripts/test.sh),
# and after each run this script looks for any process of the run's prefixes.
#
# For the other kind of host, on one whose kernel runs 32-bit code:
#   bash bench/as_64bit_only_host.sh bash bench/flake_hunt.sh 20
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20}"
load=no
[ "${2:-}" = "--load" ] && load=yes
case "$runs" in '' | *[!0-9]* | 0) echo "flake hunt: RUNS must be a whole number from 1 up" >&2; exit 2 ;; esac
out="$ROOT/build/flake-hunt"
rm -rf "$out"
mkdir -p "$out"

load_pid=""
scratch=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -- "-$load_pid" 2>/dev/null || kill "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
  fi
  [ -z "$scratch" ] || rm -rf "$scratch"
}
trap stop_load EXIT

# The suite's own set-up and build first, so the load meets the tests, not the compiler.
CI=true bash "$ROOT/scripts/setup.sh" --tests >/dev/null
rm -rf "$ROOT/build/wineprefix" "$ROOT/build/wineprefix.part"

if [ "$load" = yes ]; then
  # Another tree of the same sources, built again and again on every core.
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/glyphmint-load.XXXXXX")"
  setsid bash -c '
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DGLYPHMINT_TESTS=OFF >/dev/null
    while :; do cmake --build "$2" --clean-first -j "$(nproc)" >/dev/null 2>&1 || sleep 1; done
  ' load "$ROOT" "$scratch" </dev/null >/dev/null 2>&1 &
  load_pid=$!
  echo "flake hunt: a parallel build of a scratch tree runs alongside (load)"
fi

# left_by_run: the processes whose Wine prefix lies under build/ (every group's
# copy included), one line each; a few seconds' grace for those ending now.
left_by_run() {
  local pid args found i
  for i in $(seq 1 50); do
    found=""
    for pid in $(pgrep -f . || true); do
      [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
      { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -q "^WINEPREFIX=$ROOT/build/" || continue
      args="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" || continue
      case "$args" in *flake_hunt.sh*) continue ;; esac
      found+="$pid $args"$'\n'
    done
    [ -n "$found" ] || return 0
    sleep 0.1
  done
  printf '%s' "$found"
}

passed=0
for i in $(seq 1 "$runs"); do
  if [ "${FRESH_EACH:-}" = 1 ]; then rm -rf "$ROOT/build/wineprefix"; fi
  started=$SECONDS
  rc=0
  CI=true GLYPHMINT_PREFIX_CACHE=off bash "$ROOT/scripts/test.sh" >"$out/run-$i.log" 2>&1 </dev/null || rc=$?
  load_now="$(cut -d' ' -f1-3 /proc/loadavg)"
  # Nothing of the run may outlive it: a process of any of its prefixes (Wine's,
  # a test's, its Xvfb) still there after the script ended fails the run.
  left="$(left_by_run)"
  if [ -n "$left" ]; then
    { echo "flake hunt: left running after the run:"; echo "$left" | sed 's/^/  /'; } >>"$out/run-$i.log"
    rc=1
  fi
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    echo "flake hunt: run $i passed in $((SECONDS - started)) s (load $load_now)"
  else
    echo "flake hunt: run $i FAILED in $((SECONDS - started)) s (load $load_now): $out/run-$i.log"
  fi
done

# What failed, by name: GoogleTest's failed tests, CTest's failed or timed-out
# programs and script tests, programs left running, and a 32-bit leg cut short.
summarize() {
  local log name
  for log in "$out"/run-*.log; do
    grep -hE '^\[  FAILED  \] [A-Za-z0-9_/.]+ \(' "$log" | sed -E 's/^\[  FAILED  \] ([^ ]+).*/\1/' | sort -u |
      while read -r name; do
        # The first failure message of that test in this run.
        printf '%s\t%s\n' "$name" "$(awk -v t="[ RUN      ] $name" '$0 == t {on = 1; next} on && /Failure|error|timed out/ {getline m; print $0 " " m; exit}' "$log" | tr '\t' ' ' | cut -c1-300)"
      done
    grep -hE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: [^ ]+ .*\*\*\*' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*\*\*\*(.*)/ctest:\1\t\2/' || true
    grep -hE '^(release|launcher) test: ' "$log" | grep -v 'passed$' | sed -E 's/^([a-z]+) test: (.*)/\1_test\t\2/' || true
    grep -hE '^\[  FAILED  \] [A-Za-z0-9_/.]+ left running what it started' "$log" |
      sed -E 's/^\[  FAILED  \] ([^ ]+) (.*)/\1\t\2/' || true
    if grep -q '^flake hunt: left running after the run' "$log"; then
      printf 'left running after the run\t%s\n' "$(grep -A3 '^flake hunt: left running after the run' "$log" | tail -n +2 | paste -sd' ' | cut -c1-300)"
    fi
    if grep -q 'still running after the tests' "$log"; then
      printf 'programs left running\t%s\n' "$(grep -A3 'still running after the tests' "$log" | tail -n +2 | paste -sd' ' | cut -c1-300)"
    fi
    grep -hE '^test: the 32-bit [a-z_]+ left no report' "$log" | sed 's/^/32-bit leg\t/' || true
  done | awk -F'\t' '{count[$1]++; if (!($1 in first)) first[$1] = $2} END {for (n in count) printf "%4d  %s\n      %s\n", count[n], n, first[n]}'
}

{
  echo "flake hunt: $passed of $runs runs passed$([ "$load" = yes ] && echo ', under load')"
  failures="$(summarize)"
  if [ -n "$failures" ]; then
    echo "flake hunt: every test that failed, with the number of runs it failed in and its first message:"
    echo "$failures"
  else
    echo "flake hunt: no test failed"
  fi
} | tee "$out/summary.txt"
[ "$passed" -eq "$runs" ]
