#!/usr/bin/env bash
# Runs one command with the test environment of scripts/test.sh: a Wine prefix
# under DIR, an X display (Xvfb unless DISPLAY works), one wineserver for the
# duration. For working on one test program, e.g.
#   scripts/in-wine.sh /tmp/build-x64 /usr/lib/wine/wine64 /tmp/build-x64/icon_tests.exe
# A new prefix is copied from build/wineprefix when that exists (creating one takes minutes).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="$1"; shift
. "$ROOT/scripts/wine-env.sh"
seed_prefix "$ROOT"
trap glyphmint_cleanup EXIT
start_display
start_wine N
"$@"
