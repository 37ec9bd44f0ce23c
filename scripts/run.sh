#!/usr/bin/env bash
# Builds Glyphmint.exe and starts it under Wine on the current X display. It
# starts the build that runs natively here: the 32-bit build where the kernel
# runs 32-bit programs, otherwise the 64-bit build of the same sources under
# wine64 (32-bit Wine would need qemu-i386 there, a minute per start).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# --install / --uninstall: the Linux launcher (commands and a menu entry), no display needed.
case "${1:-}" in
  --install) exec bash "$ROOT/scripts/launcher.sh" install ;;
  --uninstall) exec bash "$ROOT/scripts/launcher.sh" uninstall ;;
esac
if [ -z "${DISPLAY:-}" ]; then
  echo "Glyphmint needs an X display: DISPLAY is not set (run it on a desktop, or under xvfb-run)." >&2
  exit 1
fi
. "$ROOT/scripts/host.sh"
bash "$ROOT/scripts/setup.sh"
program_dir="$(bash "$ROOT/scripts/build.sh" --program)"
if native_32bit; then
  echo "run: starting the 32-bit build ($program_dir/Glyphmint.exe) natively"
  wine_loader=wine
else
  echo "run: starting the 64-bit build ($program_dir/Glyphmint.exe) under wine64: this kernel runs no 32-bit programs without emulation"
  wine_loader=/usr/lib/wine/wine64
fi
# The test script's Wine prefix (build/wineprefix) serves both builds.
export BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
. "$ROOT/scripts/wine-env.sh"
trap glyphmint_cleanup EXIT
start_wine Y
"$wine_loader" "$program_dir/Glyphmint.exe"
