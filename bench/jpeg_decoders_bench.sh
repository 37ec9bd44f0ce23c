#!/usr/bin/env bash
# Two JPEG decoders that build for Windows from Debian's packages, weighed for
# a decode at 1/2, 1/4 or 1/8 of a picture's size: libjpeg-turbo (its source
# package; the decoder's C files, no SIMD) and stb_image (libstb-dev; whole
# pictures only). Each decodes the command-line benchmark's 4000x3000 plasma,
# at 4:4:4 and at 4:2:0, under Wine (64-bit) into one 24-bit buffer: time and
# peak working set of each way, RUNS times. Then each is fuzzed natively
# (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer) for
# FUZZ_SECONDS. None of this is in the product; bench/JpegDecodeProbe.cpp does
# the same for the platform's decoders. A benchmark to run by hand, not a test.
#
#   bench/jpeg_decoders_bench.sh
#
# Environment: RUNS (default 2), FUZZ_SECONDS (default 240; 0 leaves the
# fuzzing out), KEEP_FILES=1 to keep the work folder (crashing inputs included).
# Installs dpkg-dev, libstb-dev, ImageMagick, clang and its runtime when
# missing; libjpeg-turbo's source package is fetched into the work folder with
# apt-get source, from a source list of its own (the system's stays as it is).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${RUNS:-2}"
FUZZ_SECONDS="${FUZZ_SECONDS:-240}"
HERE="$ROOT/bench/jpeg_decoders"
. "$ROOT/scripts/host.sh"

need=()
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
[ -f /usr/include/stb/stb_image.h ] || need+=(libstb-dev)
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
if [ "$FUZZ_SECONDS" != 0 ]; then
  command -v clang >/dev/null || need+=(clang)
  if ! echo 'int LLVMFuzzerTestOneInput(const unsigned char*d, unsigned long n){return 0;}' \
       | clang -x c -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
    version=$( (clang --version 2>/dev/null || true) | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    need+=("libclang-rt-${version:-14}-dev")
  fi
fi
install_packages jpeg_decoders_bench "${need[@]}"

export BUILD_DIR="$ROOT/build-x64"
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=wine64
. "$ROOT/bench/bench-wine.sh"
bench_wine jpeg-decoders

# ---- libjpeg-turbo's sources, from Debian's source package -------------------------
apt_dir="$WORK/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
cat >"$apt_dir/parts/sources.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_own=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
         -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
# apt checks the index against Debian's archive key and the files against the
# index; dpkg-source then warns that it has no key for the maintainer's own
# signature. Their words go to a log, shown when a step fails.
if ! { apt-get "${apt_own[@]}" -qq update &&
       (cd "$apt_dir" && apt-get "${apt_own[@]}" -qq source --download-only libjpeg-turbo) &&
       dpkg-source -x "$apt_dir"/libjpeg-turbo_*.dsc "$WORK/turbo"; } >"$apt_dir/log" 2>&1; then
  cat "$apt_dir/log" >&2
  echo "jpeg_decoders_bench: libjpeg-turbo's source package could not be had" >&2
  exit 1
fi
TURBO="$WORK/turbo"
version="$(sed -n 's/^set(VERSION \([0-9.]*\))$/\1/p' "$TURBO/CMakeLists.txt")"
# The three headers its CMake build would make, with the values this build uses.
mkdir -p "$WORK/config"
printf '%s\n' '#define JPEG_LIB_VERSION 62' "#define LIBJPEG_TURBO_VERSION $version" \
  '#define LIBJPEG_TURBO_VERSION_NUMBER 0' '#define MEM_SRCDST_SUPPORTED 1' '#define BITS_IN_JSAMPLE 8' \
  >"$WORK/config/jconfig.h"
printf '%s\n' '#define BUILD "bench"' '#undef inline' '#define INLINE __inline__ __attribute__((always_inline))' \
  '#define THREAD_LOCAL __thread' '#define PACKAGE_NAME "libjpeg-turbo"' "#define VERSION \"$version\"" \
  '#define SIZEOF_SIZE_T 8' '#define FALLTHROUGH __attribute__((fallthrough));' >"$WORK/config/jconfigint.h"
cp "$TURBO/jversion.h.in" "$WORK/config/jversion.h"
# The decoder's files: no encoder, no SIMD (jsimd_none), no arithmetic decoding
# (which Windows' codec does not read either).
DECODER=(jcomapi jdapimin jdapistd jdatasrc jdcoefct jdcolor jddctmgr jdhuff jdinput jdmainct jdmarker
         jdmaster jdmerge jdphuff jdpostct jdsample jerror jidctflt jidctfst jidctint jidctred jmemmgr
         jmemnobs jquant1 jquant2 jutils jsimd_none)
TURBO_SOURCES=("${DECODER[@]/#/$TURBO/}")
TURBO_SOURCES=("${TURBO_SOURCES[@]/%/.c}")

# ---- The Windows program -----------------------------------------------------------
mkdir -p "$WORK/obj" "$WORK/stb/stb"
# stb's folder alone: /usr/include also holds the build machine's C headers.
ln -s /usr/include/stb/stb_image.h "$WORK/stb/stb/stb_image.h"
for c in "${TURBO_SOURCES[@]}" "$HERE/TurboDecode.c"; do
  x86_64-w64-mingw32-gcc-posix -O2 -I"$WORK/config" -I"$TURBO" -c "$c" -o "$WORK/obj/$(basename "$c" .c).o"
done
x86_64-w64-mingw32-g++-posix -O2 -municode -static -I"$HERE" -I"$WORK/stb" "$HERE/DecodeBench.cpp" "$WORK"/obj/*.o \
  -lpsapi -o "$WORK/decode_bench.exe"

# ---- The pictures ------------------------------------------------------------------
/usr/bin/convert -seed 7 -size 4000x3000 plasma:fractal -quality 92 "$WORK/plasma444.jpg"
/usr/bin/convert "$WORK/plasma444.jpg" -sampling-factor 2x2 -quality 85 "$WORK/plasma420.jpg"

echo "JPEG decoders under Wine, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, libjpeg-turbo $version, stb_image" \
  "$(sed -n 's/.*stb_image - v\([0-9.]*\).*/\1/p' /usr/include/stb/stb_image.h | head -1)"
for picture in plasma444 plasma420; do
  echo "$picture.jpg, $(stat -c %s "$WORK/$picture.jpg") bytes, 4000x3000:"
  for ((run = 0; run < RUNS; run++)); do
    for way in "stb" "turbo 1" "turbo 2" "turbo 4" "turbo 8"; do
      read -ra way_args <<<"$way"
      printf '  '
      "$WINE64" "$WORK/decode_bench.exe" "$(winepath_of "$WORK/$picture.jpg")" "${way_args[@]}" | tr -d '\r'
    done
  done
done

# ---- Fuzzing -----------------------------------------------------------------------
[ "$FUZZ_SECONDS" != 0 ] || exit 0
mkdir -p "$WORK/fuzz/turbo" "$WORK/fuzz/stb" "$WORK/seeds"
seeds=0
for option in "" "-interlace JPEG" "-colorspace Gray" "-colorspace CMYK" "-sampling-factor 2x2"; do
  # shellcheck disable=SC2086
  /usr/bin/convert "$WORK/plasma444.jpg" -resize 48x36 $option "$WORK/seeds/seed$((++seeds)).jpg"
done
for seed in "$WORK"/seeds/*.jpg; do
  cp "$seed" "$WORK/fuzz/stb/"
  # The turbo harness's first byte picks the scale: 1 and 8.
  for scale in 0 3; do
    { printf '%b' "\\x0$scale"; cat "$seed"; } >"$WORK/fuzz/turbo/$scale-$(basename "$seed")"
  done
done
# shellcheck disable=SC2054
sanitize=(-O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
clang "${sanitize[@]}" -I"$WORK/config" -I"$TURBO" -I"$HERE" "$HERE/TurboFuzz.c" "$HERE/TurboDecode.c" \
  "${TURBO_SOURCES[@]}" -o "$WORK/fuzz/turbo_fuzz"
clang "${sanitize[@]}" -I"$WORK/stb" "$HERE/StbFuzz.c" -lm -o "$WORK/fuzz/stb_fuzz"
for decoder in turbo stb; do
  set +e
  (cd "$WORK/fuzz" && "./${decoder}_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=20000 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$WORK/fuzz/$decoder-" "$decoder" >"$decoder.log" 2>&1)
  status=$?
  set -e
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/fuzz/$decoder.log")"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $decoder: ${runs:-?} inputs in $FUZZ_SECONDS s, no findings"
  else
    echo "fuzz $decoder: a finding after ${runs:-?} inputs:"
    grep -m1 -E 'runtime error|ERROR: AddressSanitizer|ERROR: libFuzzer' "$WORK/fuzz/$decoder.log" | sed 's/^/  /'
  fi
done
