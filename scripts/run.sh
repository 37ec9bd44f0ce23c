#!/usr/bin/env bash
# Builds Glyphmint.exe, the 64-bit product (build-x64/), and starts it under
# wine64 on the current X display.
#
# It prints the time each stage took once the main window is on the display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# --install / --uninstall: the Linux launcher (commands and a menu entry), no display needed.
case "${1:-}" in
  --install) exec bash "$ROOT/scripts/launcher.sh" install ;;
  --uninstall) exec bash "$ROOT/scripts/launcher.sh" uninstall ;;
esac

# report_window: the stage times, once a window of Glyphmint is on the display
# (given up after two minutes).
report_window() {
  local i
  for i in $(seq 1 600); do
    if timeout 5 xwininfo -root -tree 2>/dev/null | grep '"Glyphmint' >/dev/null; then
      stage_done "until the main window shows"
      print_stages run
      return 0
    fi
    sleep 0.2
  done
}

if [ -z "${DISPLAY:-}" ]; then
  echo "Glyphmint needs an X display: DISPLAY is not set (run it on a desktop, or under xvfb-run)." >&2
  exit 1
fi
. "$ROOT/scripts/host.sh"
. "$ROOT/scripts/stage-times.sh"
bash "$ROOT/scripts/setup.sh"
stage_done "set-up (packages)"
# The test script's Wine prefix (build/wineprefix) serves both; it is made
# while the program builds.
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
. "$ROOT/scripts/wine-env.sh"
trap glyphmint_cleanup EXIT
# Only 64-bit programs run here: the prefix's 32-bit half is left out where it
# would be emulated (see create_prefix).
native_32bit || glyphmint_prefix_without_32bit=yes
begin_prefix
program_dir="$(bash "$ROOT/scripts/build.sh" --program)"
stage_done "configure and build Glyphmint.exe"
native_build "$ROOT"
echo "run: starting the 64-bit build ($program_dir/Glyphmint.exe) under wine64"
start_wine Y
stage_done "Wine prefix and start"
report_window &
watcher=$!
rc=0
"$native_wine" "$program_dir/Glyphmint.exe" || rc=$?
kill "$watcher" 2>/dev/null || true
exit "$rc"
