#!/usr/bin/env bash
# Quality a scaled JPEG decode would cost smooth scaling: the quality
# benchmark's three pictures saved as JPEG (quality 92 at 4:4:4, quality 75 at
# 4:2:0) and the command-line benchmark's 4000x3000 plasma, each made into the
# ten Windows sizes by glyphmint-cli --smooth from the full decode and, modelled,
# from libjpeg-turbo's decode at 1/2, 1/4 or 1/8 (bench/scaled_jpeg_bench.py
# says how), scored by PSNR against the area average in linear light of the full
# decode; ImageMagick and Pillow alongside. A benchmark to run by hand, not a test.
#
#   bench/scaled_jpeg_bench.sh
#
# Needs what bench/quality_bench.sh needs and installs it the same way.
# Environment: BUILD_DIR (default: the build that runs natively here),
# KEEP_FILES=1 to keep the pictures and icons, PLASMA=0 to leave the plasma out
# (its averages take a minute).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/quality-setup.sh"
quality_setup scaled-jpeg
[ -n "$PHOTO" ] || echo "scaled_jpeg_bench: scikit-image's photo is not to be had; left out" >&2
# The command-line benchmark's picture.
PLASMA_JPEG=""
if [ "${PLASMA:-1}" != 0 ]; then
  PLASMA_JPEG="$WORK/plasma.jpg"
  /usr/bin/convert -seed 7 -size 4000x3000 plasma:fractal -quality 92 "$PLASMA_JPEG"
fi

WORK="$WORK" WINE="$WINE_LOADER" GLYPHMINT_CLI="$DIR/glyphmint-cli.exe" CONVERT=/usr/bin/convert PHOTO="$PHOTO" \
  PLASMA="$PLASMA_JPEG" PYTHONPATH="$ROOT/bench" /usr/bin/python3 "$ROOT/bench/scaled_jpeg_bench.py"
