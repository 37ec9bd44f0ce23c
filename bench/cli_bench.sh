#!/usr/bin/env bash
# Times glyphmint-cli turning a 12-megapixel JPEG (4000x3000) into a seven-image
# icon (16, 20, 24, 32, 64, 128 and 256 pixels at 32 bits), by default and with
# --smooth, and, in the same run,
# ImageMagick's convert (-define icon:auto-resize) and Pillow (Image.save with
# sizes) doing the same. Prints the median time and the peak memory of each,
# their ratios, glyphmint-cli's peak above its start-up floor against the
# decoded 32-bit picture, and the time of each of glyphmint-cli's stages
# (GLYPHMINT_TIMINGS). The programs take turns, one timed run each a round
# (after an untimed one), so that a slow spell of a shared host does not fall on
# one of them only. Installs GNU
# time, ImageMagick and Pillow from Debian when they are missing. A benchmark to
# run by hand, not a test.
#
#   bench/cli_bench.sh [--also-32]
#
#   --also-32   also time the 32-bit build once (under qemu emulation where the
#               kernel runs no 32-bit code: slow, and not comparable)
#
# Environment: BUILD_DIR (32-bit build, default build/), BUILD_DIR_X64 (64-bit
# build, default build-x64/), RUNS (timed runs of each, default 3), CONVERT (the
# ImageMagick program to compare with, or none), KEEP_FILES=1 to keep the picture
# and the icons. The CLI is built when it is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR_32="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
RUNS="${RUNS:-3}"
ALSO_32=0
for arg in "$@"; do
  case "$arg" in
    --also-32) ALSO_32=1 ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "cli_bench: unknown argument $arg" >&2; exit 2 ;;
  esac
done

SIZES="16,20,24,32,64,128,256"

# The product, the 64-bit build; the 32-bit one (--also-32) runs natively or emulated.
. "$ROOT/scripts/host.sh"
native_build "$ROOT"
MAIN_DIR="$BUILD_DIR_X64"
if native_32bit; then EMULATED_32=0; else EMULATED_32=1; fi
MAIN_TOOLCHAIN="$native_toolchain"; MAIN_WINE="$native_wine"

build_cli() { # dir toolchain
  if [ ! -f "$1/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$1" -j "$(nproc)" --target glyphmint-cli -- --no-print-directory >/dev/null
}
build_cli "$MAIN_DIR" "$MAIN_TOOLCHAIN"
if [ "$ALSO_32" = 1 ]; then build_cli "$BUILD_DIR_32" mingw-i686.cmake; fi

# What the comparison needs, from Debian's packages.
need=()
[ -x /usr/bin/time ] || need+=(time)
[ -n "${CONVERT:-}" ] || [ -x /usr/bin/convert ] || need+=(imagemagick)
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
install_packages cli_bench "${need[@]}" || echo "cli_bench: could not install ${need[*]}; comparing with what there is" >&2
if ! [ -x /usr/bin/time ]; then
  echo "cli_bench: GNU time is needed for peak memory: apt-get install -y time" >&2
  exit 1
fi
PILLOW=""
/usr/bin/python3 -c 'import PIL' 2>/dev/null && PILLOW=/usr/bin/python3

# ImageMagick's own binary: a wrapper found earlier in PATH would be timed with it.
case "${CONVERT:-}" in
  none) CONVERT="" ;;
  "")
    if command -v magick >/dev/null 2>&1; then CONVERT="$(command -v magick)"
    elif [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert
    elif command -v convert >/dev/null 2>&1; then CONVERT="$(command -v convert)"
    fi ;;
esac

# The Wine environment of the test scripts, with the prefix of the measured build's dir.
export BUILD_DIR="$MAIN_DIR"
. "$ROOT/bench/bench-wine.sh"
bench_wine cli-bench

# ---- The picture ---------------------------------------------------------------
PICTURE="$WORK/picture.jpg"
if [ -n "$CONVERT" ]; then
  # Fractal plasma: photo-like detail, so the JPEG is about as large as a camera's.
  "$CONVERT" -seed 7 -size 4000x3000 plasma:fractal -quality 92 "$PICTURE"
  PICTURE_KIND="ImageMagick fractal plasma, quality 92"
else
  # Without ImageMagick: a baseline JPEG of flat 8x8 blocks, which needs no DCT to
  # write. It decodes through the same code, but compresses far better than a photo.
  python3 - "$PICTURE" <<'PY'
import struct, sys
W, H = 4000, 3000
BW, BH = W // 8, H // 8
# DC table of JPEG's Annex K (luminance), used for all three components.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
codes, code, k = {}, 0, 0
for length in range(1, 17):
    for _ in range(DC_BITS[length - 1]):
        codes[k] = (code, length); code += 1; k += 1
    code <<= 1
out = bytearray(b'\xff\xd8')
def segment(marker, payload):
    out.extend(struct.pack('>BBH', 0xFF, marker, len(payload) + 2)); out.extend(payload)
segment(0xE0, b'JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00')
segment(0xDB, b'\x00' + b'\x01' * 64)  # every coefficient unquantised
segment(0xC0, struct.pack('>BHHB', 8, H, W, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00')
segment(0xC4, b'\x00' + bytes(DC_BITS) + bytes(range(12)) +
        b'\x10' + bytes([1] + [0] * 15) + b'\x00')  # AC: end-of-block only, code "0"
segment(0xDA, b'\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00')
data = bytearray(); acc = 0; nbits = 0
def put(value, length):
    global acc, nbits
    acc = (acc << length) | value; nbits += length
    while nbits >= 8:
        nbits -= 8; b = (acc >> nbits) & 0xFF; data.append(b)
        if b == 0xFF: data.append(0)
    acc &= (1 << nbits) - 1
pred = [0, 0, 0]
for by in range(BH):
    for bx in range(BW):
        if ((bx * 8) // 250 + (by * 8) // 250) % 5 == 0:
            r, g, b = 255, 0, 255
        else:
            r, g, b = bx * 255 // (BW - 1), by * 255 // (BH - 1), ((bx ^ by) & 31) * 8
        ycc = (0.299 * r + 0.587 * g + 0.114 * b,
               128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
               128 + 0.5 * r - 0.418688 * g - 0.081312 * b)
        for c in range(3):
            dc = int(round(8 * (ycc[c] - 128)))  # a flat block's DC coefficient
            diff = dc - pred[c]; pred[c] = dc
            size = abs(diff).bit_length()
            put(*codes[size])
            if size:
                put(diff if diff > 0 else diff + (1 << size) - 1, size)
            put(0, 1)  # end of block
if nbits:
    put((1 << (8 - nbits)) - 1, 8 - nbits)
out.extend(data); out.extend(b'\xff\xd9')
open(sys.argv[1], 'wb').write(out)
PY
  PICTURE_KIND="generated flat 8x8 blocks (no ImageMagick)"
fi

# ---- Timing ----------------------------------------------------------------------

# A run that fails ends the benchmark with its output.
declare -A TIMES PEAKS
time_once() { # KEY LABEL command...: one timed run, its seconds added to TIMES[KEY]
  local key="$1" label="$2"; shift 2
  # An untimed run first: this kind of machine drops files from its cache after
  # seconds of disuse, and a program would otherwise be timed reading its own
  # libraries (Wine's) back from disk while the one before it was not.
  "$@" >/dev/null 2>&1 || true
  if ! /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>&1; then
    echo "cli_bench: $label failed:" >&2; cat "$WORK/out.txt" >&2; exit 1
  fi
  local secs kb
  read -r secs kb <"$WORK/time.txt"
  TIMES[$key]+="$secs "
  [ "$kb" -gt "${PEAKS[$key]:-0}" ] && PEAKS[$key]="$kb"
  return 0
}
median() { printf '%s\n' $1 | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# measure LABEL RUNS command...: times the command RUNS times; sets MEDIAN_S and PEAK_KB.
measure() {
  local label="$1" runs="$2" i; shift 2
  TIMES[m]=""; PEAKS[m]=0
  for ((i = 0; i < runs; i++)); do time_once m "$label" "$@"; done
  MEDIAN_S="$(median "${TIMES[m]}")"; PEAK_KB="${PEAKS[m]}"
}

ico_count() { od -An -tu2 -j4 -N2 "$1" | tr -d ' '; }

CLI_ARGS=()
for s in ${SIZES//,/ }; do CLI_ARGS+=(-f "${s}x${s}@32"); done
CLI_ICO="$WORK/cli.ico"
SMOOTH_ICO="$WORK/smooth.ico"
CLI_EXE="$MAIN_DIR/glyphmint-cli.exe"
IM_ICO="$WORK/convert.ico"
PIL_ICO="$WORK/pillow.ico"
cat >"$WORK/pillow_ico.py" <<'PY'
import sys
from PIL import Image
sizes = [(int(s), int(s)) for s in sys.argv[3].split(",")]
Image.open(sys.argv[1]).save(sys.argv[2], sizes=sizes)
PY

# Rounds of one timed run each, so that a slow spell of a shared host falls on
# all of them alike rather than on whichever program was being timed.
for ((round = 0; round < RUNS; round++)); do
  # Wine's own start for one small program, for reading the CLI's figure.
  time_once help "glyphmint-cli --help" "$MAIN_WINE" "$CLI_EXE" --help
  time_once cli "glyphmint-cli" "$MAIN_WINE" "$CLI_EXE" "$(winepath_of "$PICTURE")" "$(winepath_of "$CLI_ICO")" "${CLI_ARGS[@]}"
  time_once smooth "glyphmint-cli --smooth" "$MAIN_WINE" "$CLI_EXE" "$(winepath_of "$PICTURE")" "$(winepath_of "$SMOOTH_ICO")" \
    "${CLI_ARGS[@]}" --smooth
  [ -z "$CONVERT" ] || time_once convert "convert" "$CONVERT" "$PICTURE" -define icon:auto-resize="$SIZES" "$IM_ICO"
  [ -z "$PILLOW" ] || time_once pillow "Pillow" "$PILLOW" "$WORK/pillow_ico.py" "$PICTURE" "$PIL_ICO" "$SIZES"
done
START_S="$(median "${TIMES[help]}")"; START_KB="${PEAKS[help]}"
CLI_S="$(median "${TIMES[cli]}")"; CLI_KB="${PEAKS[cli]}"
SMOOTH_S="$(median "${TIMES[smooth]}")"; SMOOTH_KB="${PEAKS[smooth]}"
[ "$(ico_count "$CLI_ICO")" = 7 ] || { echo "cli_bench: glyphmint-cli's icon does not hold 7 images" >&2; exit 1; }
[ "$(ico_count "$SMOOTH_ICO")" = 7 ] || { echo "cli_bench: glyphmint-cli --smooth's icon does not hold 7 images" >&2; exit 1; }
if [ -n "$CONVERT" ]; then
  IM_S="$(median "${TIMES[convert]}")"; IM_KB="${PEAKS[convert]}"
  [ "$(ico_count "$IM_ICO")" = 7 ] || { echo "cli_bench: convert's icon does not hold 7 images" >&2; exit 1; }
fi
if [ -n "$PILLOW" ]; then
  PIL_S="$(median "${TIMES[pillow]}")"; PIL_KB="${PEAKS[pillow]}"
  [ "$(ico_count "$PIL_ICO")" = 7 ] || { echo "cli_bench: Pillow's icon does not hold 7 images" >&2; exit 1; }
fi
# One more run for the time of each stage, printed by the CLI on standard error
# (after an untimed one, as above).
"$MAIN_WINE" "$CLI_EXE" "$(winepath_of "$PICTURE")" "$(winepath_of "$CLI_ICO")" "${CLI_ARGS[@]}" >/dev/null 2>&1 || true
STAGES="$(GLYPHMINT_TIMINGS=1 "$MAIN_WINE" "$CLI_EXE" "$(winepath_of "$PICTURE")" "$(winepath_of "$CLI_ICO")" "${CLI_ARGS[@]}" 2>&1 \
  | sed -n 's/^glyphmint-cli: timings (ms): //p' | tr -d '\r')"
SMOOTH_STAGES="$(GLYPHMINT_TIMINGS=1 "$MAIN_WINE" "$CLI_EXE" "$(winepath_of "$PICTURE")" "$(winepath_of "$SMOOTH_ICO")" "${CLI_ARGS[@]}" \
  --smooth 2>&1 | sed -n 's/^glyphmint-cli: timings (ms): //p' | tr -d '\r')"

if [ "$ALSO_32" = 1 ]; then
  GLYPHMINT_TIMINGS=1 measure "32-bit glyphmint-cli" 1 /usr/lib/wine/wine "$BUILD_DIR_32/glyphmint-cli.exe" \
    "$(winepath_of "$PICTURE")" "$(winepath_of "$WORK/cli32.ico")" "${CLI_ARGS[@]}"
  CLI32_S="$MEDIAN_S"; CLI32_KB="$PEAK_KB"
  STAGES32="$(sed -n 's/^glyphmint-cli: timings (ms): //p' "$WORK/out.txt" | tr -d '\r')"
  cmp -s "$CLI_ICO" "$WORK/cli32.ico" && SAME32="the same bytes as the 64-bit build's" || SAME32="bytes differ from the 64-bit build's"
fi

# ---- Report --------------------------------------------------------------------
mb() { awk -v k="$1" 'BEGIN {printf "%.0f MB", k / 1024}'; }
row() { printf '  %-44s %8.2f s  %9s\n' "$1" "$2" "$(mb "$3")"; }
echo "glyphmint-cli benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -m)"
echo "picture: 4000x3000 JPEG, $(stat -c %s "$PICTURE") bytes, $PICTURE_KIND"
echo "icon: $SIZES pixels at 32 bits, 7 images, in that order"
echo "build: 64-bit glyphmint-cli under wine64 (the product)"
echo "median of $RUNS rounds (each program once a round); peak = GNU time's maximum resident set size, highest of the runs"
echo "  (for glyphmint-cli that of the Wine process: Wine's own libraries included, wineserver not)"
row "glyphmint-cli ($(stat -c %s "$CLI_ICO") bytes written)" "$CLI_S" "$CLI_KB"
row "glyphmint-cli --smooth ($(stat -c %s "$SMOOTH_ICO") bytes)" "$SMOOTH_S" "$SMOOTH_KB"
row "  Wine start alone (glyphmint-cli --help)" "$START_S" "$START_KB"
if [ -n "$CONVERT" ]; then
  row "$("$CONVERT" -version | head -1 | awk '{print $2, $3}') convert ($(stat -c %s "$IM_ICO") bytes)" "$IM_S" "$IM_KB"
fi
if [ -n "$PILLOW" ]; then
  row "Pillow $("$PILLOW" -c 'import PIL; print(PIL.__version__)') ($(stat -c %s "$PIL_ICO") bytes)" "$PIL_S" "$PIL_KB"
fi
if [ -n "$CONVERT" ]; then
  awk -v c="$CLI_S" -v i="$IM_S" -v ck="$CLI_KB" -v ik="$IM_KB" 'BEGIN {
    printf "ratio glyphmint-cli / convert: time %.2f (goal at most 0.30), peak memory %.2f\n", (i > 0 ? c / i : 0), (ik > 0 ? ck / ik : 0) }'
  paste <(printf '%s\n' ${TIMES[cli]}) <(printf '%s\n' ${TIMES[convert]}) | awk '$2 > 0 { r = $1 / $2
    if (n == 0 || r < lo) lo = r; if (n == 0 || r > hi) hi = r; n++ }
    END { if (n) printf "  (the same ratio within each round: %.2f to %.2f)\n", lo, hi }'
  awk -v c="$SMOOTH_S" -v i="$IM_S" 'BEGIN {
    printf "ratio glyphmint-cli --smooth / convert: time %.2f (goal at most 0.25)\n", (i > 0 ? c / i : 0) }'
else
  echo "convert: no comparison (ImageMagick not installed: apt-get install -y imagemagick; or CONVERT=none)"
fi
if [ -n "$PILLOW" ]; then
  awk -v c="$CLI_S" -v p="$PIL_S" -v ck="$CLI_KB" -v pk="$PIL_KB" 'BEGIN {
    printf "ratio glyphmint-cli / Pillow: time %.2f, peak memory %.2f\n", (p > 0 ? c / p : 0), (pk > 0 ? ck / pk : 0) }'
fi
# The decoded picture at 32 bits: 4000 x 3000 x 4 bytes.
awk -v ck="$CLI_KB" -v sk="$START_KB" 'BEGIN { pic = 4000 * 3000 * 4 / 1024;
  printf "glyphmint-cli peak above its start-up floor: %.0f MB = %.2f x the decoded 32-bit picture (%.0f MB; goal at most 2)\n",
    (ck - sk) / 1024, (ck - sk) / pic, pic / 1024 }'
echo "glyphmint-cli stages, one run (ms): $STAGES"
echo "glyphmint-cli --smooth stages, one run (ms): $SMOOTH_STAGES"
echo "  (start: from the process's creation to main; decode: the JPEG into the picture holder;"
echo "   read: the picture for all images, once; write: the .ico file)"
echo "  (convert scales with its default resize filter and Pillow with its own; glyphmint-cli drops"
echo "   and repeats pixels as the window does, the magenta transparent colour on, its default)"
if [ -n "${CLI32_S:-}" ]; then
  if [ "$EMULATED_32" = 1 ]; then
    row "32-bit glyphmint-cli under qemu-i386, 1 run" "$CLI32_S" "$CLI32_KB"
    echo "  (emulated: not comparable; the icon has $SAME32)"
  else
    row "32-bit glyphmint-cli, 1 run" "$CLI32_S" "$CLI32_KB"
    echo "  (the icon has $SAME32)"
  fi
  echo "  stages (ms): $STAGES32"
fi
