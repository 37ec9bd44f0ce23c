# Sourced by the benchmarks: a scratch folder and the test scripts' Wine
# environment (an X display, one wineserver) on the prefix of BUILD_DIR, which
# is copied from build/ when it has none. Both end when the script exits;
# KEEP_FILES=1 keeps the scratch folder.
#   bench_wine NAME    sets WORK to a new folder /tmp/glyphmint-NAME.XXXXXX
bench_wine() {
  WORK="$(mktemp -d "/tmp/glyphmint-$1.XXXXXX")"
  . "$ROOT/scripts/wine-env.sh"
  seed_prefix "$ROOT"
  trap bench_finish EXIT
  start_display
  start_wine N
}

bench_finish() {
  glyphmint_cleanup
  if [ "${KEEP_FILES:-0}" = 1 ]; then echo "files kept in $WORK"; else rm -rf "$WORK"; fi
}
