#!/usr/bin/env bash
# Fuzzes one of the byte-level readers of outside input, built natively for
# Linux with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Not part of CI: a run to do by hand after changing the reader. Installs clang
# and its runtime libraries (libFuzzer) when they are missing.
#
#   bench/fuzz.sh TARGET [RUNS]
#
# TARGET:
#   module-icons    icon groups and images read from modules (src/icon/ModuleIconFormat.cpp);
#                   a crashing input becomes a case in tests/icon/ModuleIconFormatTest.cpp
#   url-file-name   the local file name of a web download (src/document/UrlFileName.cpp)
#   jpeg-header     the frame size read from a JPEG's first bytes (src/picture/JpegHeader.cpp)
#   source-file-kind  picture or module for a dropped file (src/document/SourceFileKind.cpp)
#   ico-picture     an icon file opened as a picture: its largest image and its pixels
#                   (src/icon/IcoPicture.cpp)
#   ico-check       an icon file read image by image and checked (src/icon/IcoFileImages.cpp,
#                   src/icon/IcoCheck.cpp)
#   picture-size    the size a PNG, GIF, BMP or JPEG declares, read before decoding
#                   so that one too large is refused (src/picture/PictureHeader.cpp)
#   server-answer   the words of a web server's status, reason and redirect address
#                   (src/document/ServerAnswer.cpp)
# RUNS: inputs to try (default 1000000). Environment: FUZZ_DIR (work folder,
# default build-fuzz/), JOBS (parallel fuzzing processes, default 1). Any input
# that crashes is kept in FUZZ_DIR/TARGET as crash-*.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TARGET="${1:-}"
RUNS="${2:-1000000}"
JOBS="${JOBS:-1}"

case "$TARGET" in
  module-icons)
    SOURCES=(bench/fuzz/ModuleIconFuzz.cpp src/icon/ModuleIconFormat.cpp src/icon/IconLayout.cpp src/picture/PixelRows.cpp)
    MAX_LEN=4096 ;;
  url-file-name)
    SOURCES=(bench/fuzz/UrlFileNameFuzz.cpp src/document/UrlFileName.cpp)
    MAX_LEN=512 ;;
  jpeg-header)
    SOURCES=(bench/fuzz/JpegHeaderFuzz.cpp src/picture/JpegHeader.cpp)
    MAX_LEN=4096 ;;
  source-file-kind)
    SOURCES=(bench/fuzz/SourceFileKindFuzz.cpp src/document/SourceFileKind.cpp)
    MAX_LEN=1024 ;;
  picture-size)
    SOURCES=(bench/fuzz/PictureSizeFuzz.cpp src/picture/PictureHeader.cpp src/picture/JpegHeader.cpp)
    MAX_LEN=2048 ;;
  server-answer)
    SOURCES=(bench/fuzz/ServerAnswerFuzz.cpp src/document/ServerAnswer.cpp)
    MAX_LEN=1024 ;;
  ico-picture)
    SOURCES=(bench/fuzz/IcoPictureFuzz.cpp src/icon/IcoPicture.cpp src/icon/IcoFileImages.cpp
             src/icon/ModuleIconFormat.cpp src/icon/IconLayout.cpp src/picture/PixelRows.cpp)
    MAX_LEN=4096 ;;
  ico-check)
    SOURCES=(bench/fuzz/IcoCheckFuzz.cpp src/icon/IcoCheck.cpp src/icon/IcoFileImages.cpp
             src/icon/ModuleIconFormat.cpp src/icon/IconLayout.cpp src/picture/PixelRows.cpp)
    MAX_LEN=4096 ;;
  *)
    echo "usage: bench/fuzz.sh module-icons|url-file-name|jpeg-header|source-file-kind|ico-picture|ico-check|picture-size|server-answer [RUNS]" >&2
    exit 2 ;;
esac
FUZZ_DIR="${FUZZ_DIR:-$ROOT/build-fuzz}/$TARGET"

. "$ROOT/scripts/host.sh"

# clang's libFuzzer and sanitizer runtimes come in libclang-rt-<version>-dev.
missing=()
command -v clang++ >/dev/null || missing+=(clang)
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}' \
     | clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
  version=$( (clang++ --version 2>/dev/null || true) | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  missing+=("libclang-rt-${version:-14}-dev")
fi
install_packages fuzz "${missing[@]}"

mkdir -p "$FUZZ_DIR/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT/src" "${SOURCES[@]/#/$ROOT/}" -o "$FUZZ_DIR/fuzz"

# Seeds: a few inputs of each kind the reader tells apart.
python3 - "$TARGET" "$FUZZ_DIR/corpus" <<'PY'
import os, struct, sys, zlib
target, out = sys.argv[1], sys.argv[2]
seeds = {}
if target == 'module-icons':
    # A group of two entries, a 16x16 4-bit bitmap image and a PNG's first chunk.
    seeds['group'] = struct.pack('<HHH', 0, 1, 2) + b''.join(
        struct.pack('<BBBBHHIH', 16, 16, 16, 0, 1, 4, 296, i + 1) for i in range(2))
    seeds['bitmap'] = struct.pack('<IiiHHIIiiII', 40, 16, 32, 1, 4, 0, 0, 0, 0, 0, 0) + bytes(64) + bytes(8 * 16) + bytes(4 * 16)
    ihdr = struct.pack('>II', 256, 256) + bytes([8, 6, 0, 0, 0])
    seeds['png'] = b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + b'IHDR' + ihdr + struct.pack('>I', zlib.crc32(b'IHDR' + ihdr))
elif target == 'url-file-name':
    # Addresses as UTF-16LE, as typed into the dialog.
    for i, url in enumerate(['http://glyphmint.app/sample.png', 'http://h/', 'http://h/a\\b.png', 'http://h/..',
                             'http://h/C:x.png', 'http://h/a.png:s', 'http://h/x.png?w=1', 'http://h/con.png',
                             'http://h/LPT9', 'http://h/a.png.', 'https://h:8443/a%20b.gif', 'http://h/<x>|"y"*']):
        seeds['url%d' % i] = url.encode('utf-16-le')
elif target == 'server-answer':
    # Status, reason phrase, a 0 unit, the redirect's address.
    for i, (status, reason, location) in enumerate([(404, 'Not Found', ''), (302, 'Found', '/elsewhere/real.png'),
                                                     (500, '', ''), (301, ' Moved\r\nX: y ', 'http://h/\x7f' + 'a' * 400)]):
        seeds['answer%d' % i] = struct.pack('<H', status) + (reason + '\0' + location).encode('utf-16-le')
elif target == 'source-file-kind':
    # Paths alone, and a filter with a path after a 0 unit.
    for i, path in enumerate(['C:\\p\\logo.PNG', '/home/me/a.b/c', 'x.png.exe', '.gif', 'C:\\a.jpg\\b']):
        seeds['path%d' % i] = path.encode('utf-16-le')
    seeds['filter'] = 'Two|*.a; *.*||\0dir/x.A'.encode('utf-16-le')
elif target in ('ico-picture', 'ico-check'):
    # An icon of a 4x4 32-bit bitmap, a 2x2 8-bit one with its table, a PNG's first
    # chunks, a bitmap without its mask and an entry past the end.
    def bitmap(side, bits, mask=True):
        table = bytes(4 << bits) if bits <= 8 else b''
        rows = ((side * bits + 31) // 32 * 4) * side
        image = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, bits, 0, 0, 0, 0, 0, 0) + table
        image += bytes([0x40, 0x80, 0xC0, 0xFF]) * (rows // 4)
        return image + (bytes(((side + 31) // 32 * 4) * side) if mask else b'')
    ihdr = struct.pack('>II', 256, 256) + bytes([8, 6, 0, 0, 0])
    png = b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + b'IHDR' + ihdr + struct.pack('>I', zlib.crc32(b'IHDR' + ihdr))
    png += struct.pack('>I', 0) + b'IEND' + struct.pack('>I', zlib.crc32(b'IEND'))
    images = [bitmap(4, 32), bitmap(2, 8), png, bitmap(4, 32, False)]
    head = struct.pack('<HHH', 0, 1, len(images) + 1)
    offset = 6 + 16 * (len(images) + 1)
    entries = b''
    for image in images:
        entries += struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    entries += struct.pack('<BBBBHHII', 48, 48, 0, 0, 1, 32, 9640, offset + 100)
    seeds['icon'] = head + entries + b''.join(images)
elif target == 'picture-size':
    ihdr = struct.pack('>II', 20000, 20000) + bytes([8, 2, 0, 0, 0])
    seeds['png'] = b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 13) + b'IHDR' + ihdr + struct.pack('>I', zlib.crc32(b'IHDR' + ihdr))
    frame = lambda l, t, w, h: b'\x2c' + struct.pack('<HHHH', l, t, w, h) + b'\x80' + bytes(6) + b'\x02\x02\x44\x01\x00'
    seeds['gif'] = b'GIF89a' + struct.pack('<HH', 10, 10) + b'\x80\x00\x00' + bytes(6) + b'\x21\xfe\x02hi\x00' + \
        frame(0, 0, 10, 10) + frame(5, 6, 20, 30) + b'\x3b'
    seeds['bmp'] = b'BM' + struct.pack('<III', 58, 0, 54) + struct.pack('<IiiHHIIiiII', 40, 300, -200, 1, 24, 0, 0, 0, 0, 0, 0)
    seeds['bmp-core'] = b'BM' + struct.pack('<III', 30, 0, 26) + struct.pack('<IHHHH', 12, 640, 480, 1, 24)
    seeds['jpeg'] = b'\xff\xd8\xff\xc0\x00\x0b\x08' + struct.pack('>HH', 60000, 60000) + b'\x01\x01\x11\x00\xff\xd9'
else:
    def segment(code, payload):
        return bytes([0xFF, code]) + struct.pack('>H', len(payload) + 2) + payload
    frame = segment(0xC0, bytes([8]) + struct.pack('>HH', 3000, 4000) + bytes([3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]))
    jfif = segment(0xE0, b'JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00')
    seeds['baseline'] = b'\xff\xd8' + jfif + segment(0xDB, bytes(65)) + segment(0xC4, bytes(29)) + frame + b'\xff\xda'
    seeds['progressive'] = b'\xff\xd8' + segment(0xE1, b'Exif\x00\x00' + bytes(40)) + b'\xff\xff' + bytes([0xFF, 0xC2]) + frame[2:]
    seeds['dnl'] = b'\xff\xd8' + segment(0xC0, bytes([8, 0, 0, 0, 9, 1, 1, 0x11, 0]))
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

cd "$FUZZ_DIR"
log="$FUZZ_DIR/fuzz.log"
echo "fuzz: $TARGET, $RUNS inputs, log in $log"
set +e
if [ "$JOBS" -gt 1 ]; then
  ./fuzz -runs="$((RUNS / JOBS))" -jobs="$JOBS" -workers="$JOBS" -max_len="$MAX_LEN" corpus > "$log" 2>&1
else
  ./fuzz -runs="$RUNS" -max_len="$MAX_LEN" -print_final_stats=1 corpus > "$log" 2>&1
fi
status=$?
set -e
tail -n 15 "$log"
if [ $status -ne 0 ] || ls crash-* leak-* timeout-* >/dev/null 2>&1; then
  echo "fuzz: FINDINGS (exit $status); inputs kept in $FUZZ_DIR" >&2
  exit 1
fi
echo "fuzz: $TARGET, $RUNS inputs, no findings"
