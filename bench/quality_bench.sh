#!/usr/bin/env bash
# Icon image quality: glyphmint-cli (default and --smooth), ImageMagick's convert
# (-define icon:auto-resize) and Pillow's ICO writer each make 48, 32, 24 and 16
# pixel 32-bit images of three pictures (a detailed photo, a hard-edged drawing,
# a logo with transparency); each image is scored by PSNR against an area
# average computed in linear light. Prints the table and draws the 32 and 16
# pixel images of each tool side by side, enlarged (docs/quality-comparison.png).
# A benchmark to run by hand, not a test.
#
#   bench/quality_bench.sh
#
# The photo is astronaut.png of scikit-image's sample data, taken from Debian's
# python3-skimage package (downloaded, unpacked here, not installed); without it
# an ImageMagick fractal plasma stands in. Installs ImageMagick, Pillow and NumPy
# from Debian when they are missing. Environment: BUILD_DIR (default: the build
# that runs natively here), KEEP_FILES=1 to keep the pictures and icons.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/quality-setup.sh"
quality_setup quality
[ -n "$PHOTO" ] || echo "quality_bench: scikit-image's photo is not to be had; a fractal plasma stands in" >&2

WORK="$WORK" WINE="$WINE_LOADER" GLYPHMINT_CLI="$DIR/glyphmint-cli.exe" CONVERT=/usr/bin/convert PHOTO="$PHOTO" \
  FIGURE="${FIGURE:-$ROOT/docs/quality-comparison.png}" /usr/bin/python3 "$ROOT/bench/quality_bench.py"
