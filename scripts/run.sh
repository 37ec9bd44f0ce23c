#!/usr/bin/env bash
# Builds Glyphmint and starts it under Wine on the current X display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
if [ -z "${DISPLAY:-}" ]; then
  echo "Glyphmint needs an X display: DISPLAY is not set (run it on a desktop, or under xvfb-run)." >&2
  exit 1
fi
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
. "$ROOT/scripts/wine-env.sh"
trap glyphmint_cleanup EXIT
start_wine
window_manager Y
wine "$BUILD_DIR/Glyphmint.exe"
