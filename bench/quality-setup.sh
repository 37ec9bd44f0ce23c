# Sourced by the benchmarks that score glyphmint-cli's icons with Python:
#   quality_setup NAME   builds glyphmint-cli of BUILD_DIR (default: the build
#                        that runs natively here; DIR, WINE_LOADER), installs
#                        ImageMagick, Pillow and NumPy when missing, sets up the
#                        Wine environment (bench_wine NAME: WORK) and fetches the
#                        photo (PHOTO; empty when it is not to be had)
# Needs ROOT. The photo is astronaut.png of scikit-image's sample data, from
# Debian's python3-skimage package (downloaded and unpacked, not installed).
. "$ROOT/scripts/host.sh"

quality_setup() {
  native_build "$ROOT"
  DIR="${BUILD_DIR:-$native_build_dir}"; WINE_LOADER="$native_wine"
  if [ ! -f "$DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$native_toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$DIR" -j "$(nproc)" --target glyphmint-cli -- --no-print-directory >/dev/null

  local need=()
  [ -x /usr/bin/convert ] || need+=(imagemagick)
  /usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null || need+=(python3-pil python3-numpy)
  install_packages "$1" "${need[@]}"

  # The Wine environment of the test scripts, with the prefix of the measured build's dir.
  export BUILD_DIR="$DIR"
  . "$ROOT/bench/bench-wine.sh"
  bench_wine "$1"

  PHOTO=""
  if (cd "$WORK" && apt-get download python3-skimage >/dev/null 2>&1); then
    dpkg-deb -x "$WORK"/python3-skimage_*.deb "$WORK/skimage"
    PHOTO="$(find "$WORK/skimage" -name astronaut.png | head -1)"
  fi
}
