#!/usr/bin/env bash
# Fuzzes the module icon reader (src/icon/ModuleIconFormat.cpp: group resources
# and image resources, bitmap or PNG) with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, built natively for Linux. Not part of CI: a
# run to do by hand after changing the reader. Installs clang and its runtime
# libraries (libFuzzer) when they are missing.
#
#   bench/fuzz_module_icons.sh [RUNS]
#
# RUNS: inputs to try (default 1000000). Environment: FUZZ_DIR (work folder,
# default build-fuzz/), JOBS (parallel fuzzing processes, default 1). Any input
# that crashes is kept in FUZZ_DIR as crash-*; turn it into a test case in
# tests/icon/ModuleIconFormatTest.cpp.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${1:-1000000}"
FUZZ_DIR="${FUZZ_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-1}"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# clang's libFuzzer and sanitizer runtimes come in libclang-rt-<version>-dev.
missing=()
command -v clang++ >/dev/null || missing+=(clang)
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' \
     | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  version=$( (clang++ --version 2>/dev/null || true) | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  missing+=("libclang-rt-${version:-14}-dev")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$FUZZ_DIR/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT/src" \
  "$ROOT/bench/fuzz/ModuleIconFuzz.cpp" "$ROOT/src/icon/ModuleIconFormat.cpp" "$ROOT/src/icon/IconLayout.cpp" \
  "$ROOT/src/classlib/PixelRows.cpp" \
  -o "$FUZZ_DIR/module_icon_fuzz"

# Seeds: a group of two entries, a 16x16 4-bit bitmap image and a PNG's first chunk.
python3 - "$FUZZ_DIR/corpus" <<'PY'
import struct, sys, os, zlib
out = sys.argv[1]
group = struct.pack('<HHH', 0, 1, 2) + b''.join(
    struct.pack('<BBBBHHIH', 16, 16, 16, 0, 1, 4, 296, i + 1) for i in range(2))
bmp = struct.pack('<IiiHHIIiiII', 40, 16, 32, 1, 4, 0, 0, 0, 0, 0, 0) + bytes(64) + bytes(8 * 16) + bytes(4 * 16)
ihdr = struct.pack('>II', 256, 256) + bytes([8, 6, 0, 0, 0])
png = b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + b'IHDR' + ihdr + struct.pack('>I', zlib.crc32(b'IHDR' + ihdr))
for name, data in (('group', group), ('bitmap', bmp), ('png', png)):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

cd "$FUZZ_DIR"
log="$FUZZ_DIR/fuzz.log"
echo "fuzz: $RUNS inputs, log in $log"
set +e
if [ "$JOBS" -gt 1 ]; then
  ./module_icon_fuzz -runs="$((RUNS / JOBS))" -jobs="$JOBS" -workers="$JOBS" -max_len=4096 corpus > "$log" 2>&1
else
  ./module_icon_fuzz -runs="$RUNS" -max_len=4096 -print_final_stats=1 corpus > "$log" 2>&1
fi
status=$?
set -e
tail -n 15 "$log"
if [ $status -ne 0 ] || ls crash-* leak-* timeout-* >/dev/null 2>&1; then
  echo "fuzz: FINDINGS (exit $status); inputs kept in $FUZZ_DIR" >&2
  exit 1
fi
echo "fuzz: $RUNS inputs, no findings"
