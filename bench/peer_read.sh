#!/usr/bin/env bash
# Reads the icons glyphmint-cli writes with three other readers, Pillow,
# ImageMagick and icoutils' icotool, and compares, image by image, the pixels
# each reader gets: alpha everywhere, colour where a pixel is not fully
# transparent. The icons: "Windows Sizes" (--windows-sizes: ten 32-bit images,
# 16 to 256, the 256 stored as PNG) and the same with --keep-proportions, from a
# wide picture with soft edges; one image at every depth (16 bits in a file
# of its own); and an old icon (16 and 32 at 8 and 32 bits, made here byte by
# byte) completed with --keep-images --windows-sizes, its old images kept as
# they were. Prints a line per
# image and the largest difference between any two readers. Then Pillow reads
# the other outputs: an .icns (every size, each equal to the PNG of the same run's
# --png-dir and its 256 to the .ico's PNG-stored 256) and the Store's assets. Installs Pillow,
# ImageMagick and icoutils from Debian when they are missing. A check to run by
# hand, not a test.
#
#   bench/peer_read.sh
#
# Environment: BUILD_DIR_X64 (default build-x64/, built when glyphmint-cli is
# missing), KEEP_FILES=1 to keep the pictures and icons.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
. "$ROOT/scripts/host.sh"
native_build "$ROOT"

if [ ! -f "$BUILD_DIR_X64/glyphmint-cli.exe" ]; then
  [ -f "$BUILD_DIR_X64/CMakeCache.txt" ] ||
    cmake -S "$ROOT" -B "$BUILD_DIR_X64" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD_DIR_X64" -j "$(nproc)" --target glyphmint-cli -- --no-print-directory >/dev/null
fi

need=()
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v icotool >/dev/null || need+=(icoutils)
install_packages peer_read "${need[@]}"

export BUILD_DIR="$BUILD_DIR_X64"
. "$ROOT/bench/bench-wine.sh"
bench_wine peer-read
work="$WORK"

/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
work = sys.argv[1]
w, h = 600, 300
img = Image.new('RGBA', (w, h))
px = img.load()
for y in range(h):
    for x in range(w):
        # Bands of colour and an alpha that falls off towards the corners.
        d = min(x, y, w - 1 - x, h - 1 - y)
        px[x, y] = ((x * 255) // w, (y * 255) // h, ((x // 40 + y // 40) % 2) * 200 + 30, min(255, d * 6))
img.save(f'{work}/wide.png')

# An application's old icon, hand-drawn: 16 and 32 at 8 bits (a palette of its
# own, the border masked), then at 32 bits (alpha 0 on the border).
import struct
def bitmap(side, bits, seed):
    xs, ands = (side * bits + 31) // 32 * 4, (side + 31) // 32 * 4
    table = b''.join(bytes([(i * 7 + seed) % 256, 255 - i, (i * 3) % 256, 0]) for i in range(256)) if bits == 8 else b''
    xor, mask = bytearray(xs * side), bytearray(ands * side)
    for y in range(side):
        for x in range(side):
            border = x in (0, side - 1) or y in (0, side - 1)
            v = (seed + x * 5 + y * 11) % 256
            if bits == 8:
                xor[y * xs + x] = 0 if border else v
            else:
                xor[y * xs + 4 * x:y * xs + 4 * x + 4] = bytes([v, v ^ 0x5A, (seed + y) % 256, 0 if border else 255])
            if border:
                mask[y * ands + x // 8] |= 0x80 >> (x % 8)
    return struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, bits, 0, 0, 0, 0, 0, 0) + table + bytes(xor) + bytes(mask)
images = [(16, 8, bitmap(16, 8, 3)), (32, 8, bitmap(32, 8, 5)), (16, 32, bitmap(16, 32, 7)), (32, 32, bitmap(32, 32, 9))]
head = struct.pack('<HHH', 0, 1, len(images))
offset, entries = 6 + 16 * len(images), b''
for side, bits, data in images:
    entries += struct.pack('<BBBBHHII', side, side, 0, 0, 1, bits, len(data), offset)
    offset += len(data)
open(f'{work}/old.ico', 'wb').write(head + entries + b''.join(d for _, _, d in images))
PY

cli() { "$native_wine" "$BUILD_DIR_X64/glyphmint-cli.exe" "$@"; }
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/windows.ico")" --windows-sizes
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/kept.ico")" --windows-sizes --keep-proportions
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/depths.ico")" \
  -f 32x32@1 -f 32x32@4 -f 32x32@8 -f 32x32@24 -f 32x32@32 --smooth
# 16-bit images on their own: a reader that cannot read them may refuse the whole file.
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/depth16.ico")" -f 32x32@16 --smooth
# The other outputs: an .icns with its PNG set, the .ico of the same options
# (its 256 stored as PNG), and the Store's assets of the same picture.
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/app.icns")" -f 16,32,64,128,256,512,1024@32 --smooth \
  --png-dir "$(winepath_of "$work/pngs")"
cli "$(winepath_of "$work/wide.png")" "$(winepath_of "$work/app.ico")" -f 16,32,64,128,256@32 --smooth --png-256 \
  --store-assets "$(winepath_of "$work/Assets")" >/dev/null
# The old icon completed: its four images as they were, the missing Windows sizes built.
cli "$(winepath_of "$work/old.ico")" "$(winepath_of "$work/completed.ico")" --keep-images --windows-sizes

/usr/bin/python3 - "$work" <<'PY'
import io, os, struct, subprocess, sys
from PIL import Image
work = sys.argv[1]

def entries(path):
    data = open(path, 'rb').read()
    count = struct.unpack_from('<H', data, 4)[0]
    out = []
    for i in range(count):
        wb, hb, _, _, _, bits, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        png = data[offset:offset + 8] == b'\x89PNG\r\n\x1a\n'
        out.append((wb or 256, hb or 256, bits, png))
    return out

def pillow(path, i, size, bits):
    # Pillow lists its images largest first: asked for by size and depth.
    with Image.open(path) as im:
        return im.ico.getimage(size, bits).convert('RGBA')

def magick(path, i, size, bits):
    run = subprocess.run(['/usr/bin/convert', f'{path}[{i}]', '-depth', '8', 'rgba:-'], capture_output=True)
    if run.returncode != 0 or len(run.stdout) != size[0] * size[1] * 4:
        return run.stderr.decode(errors='replace').strip().splitlines()[0].split(': ')[-1] if run.stderr else 'failed'
    return Image.frombytes('RGBA', size, run.stdout)

def icotool(path, i, size, bits):
    out = os.path.join(work, f'icotool-{i}.png')
    run = subprocess.run(['icotool', '-x', f'--index={i + 1}', '-o', out, path], capture_output=True, text=True)
    if run.returncode != 0:
        return run.stderr.strip().split(': ')[-1] or 'failed'
    with Image.open(out) as im:
        return im.convert('RGBA')

readers = {'Pillow': pillow, 'ImageMagick': magick, 'icotool': icotool}
worst_all = 0
for name in ('windows.ico', 'kept.ico', 'depths.ico', 'depth16.ico', 'completed.ico'):
    path = os.path.join(work, name)
    print(f'{name}:')
    for i, (w, h, bits, png) in enumerate(entries(path)):
        got = {r: f(path, i, (w, h), bits) for r, f in readers.items()}
        refused = {r: why for r, why in got.items() if isinstance(why, str)}
        got = {r: im for r, im in got.items() if r not in refused}
        worst = 0
        for a in got:
            for b in got:
                if a >= b: continue
                pa, pb = got[a].tobytes(), got[b].tobytes()
                if got[a].size != got[b].size:
                    worst = 999
                    continue
                for k in range(0, len(pa), 4):
                    da = abs(pa[k + 3] - pb[k + 3])
                    if pa[k + 3] and pb[k + 3]:
                        da = max(da, *(abs(pa[k + c] - pb[k + c]) for c in range(3)))
                    worst = max(worst, da)
        worst_all = max(worst_all, worst)
        note = ''.join(f'; {r} cannot read it ({why})' for r, why in refused.items())
        print(f'  {w}x{h} at {bits} bits{" (PNG)" if png else ""}: {len(got)} readers, '
              f'largest difference between them {worst}{note}')
print(f'largest difference over every image: {worst_all}')
PY

# Pillow reads the .icns, each PNG of the set and every Store asset: the
# .icns's images equal the set's PNGs pixel for pixel, its 256 the .ico's
# PNG-stored 256, and each asset has the side its name says, transparent margins.
/usr/bin/python3 - "$work" <<'PY'
import os, re, sys
from PIL import Image
work = sys.argv[1]
problems = 0
def differs(a, b):
    return a.size != b.size or a.convert('RGBA').tobytes() != b.convert('RGBA').tobytes()
icns = Image.open(os.path.join(work, 'app.icns'))
sizes = sorted(icns.info['sizes'])
print('app.icns: Pillow finds', ', '.join(f'{w * s}x{h * s}' for w, h, s in sizes))
pixels = sorted({w * s for w, h, s in sizes})
if pixels != [16, 32, 64, 128, 256, 512, 1024]:
    print('  missing sides'); problems += 1
for w, h, s in sizes:
    icns.size = (w, h, s)
    icns.load()
    side = w * s
    with Image.open(os.path.join(work, 'pngs', f'app-{side}x{side}.png')) as png:
        if png.mode != 'RGBA' or differs(icns, png):
            print(f'  {side}x{side} ({w}x{h}@{s}x) differs from app-{side}x{side}.png'); problems += 1
    if side == 256:
        with Image.open(os.path.join(work, 'app.ico')) as ico:
            if differs(icns, ico.ico.getimage((256, 256))):
                print("  256x256 differs from the .ico's PNG-stored 256"); problems += 1
assets = sorted(os.listdir(os.path.join(work, 'Assets')))
for name in assets:
    side = int(re.search(r'targetsize-(\d+)', name).group(1)) if 'targetsize' in name else None
    with Image.open(os.path.join(work, 'Assets', name)) as im:
        rgba = im.convert('RGBA')
        w, h = rgba.size
        top = [rgba.getpixel((x, 0))[3] for x in range(w)]
        if (side and (w, h) != (side, side)) or w != h or im.mode != 'RGBA' or any(top):
            print(f'  {name}: {im.mode} {w}x{h}'); problems += 1
print(f'Assets: {len(assets)} files read, each square and RGBA with a clear top row')
print(f'problems: {problems}')
PY
