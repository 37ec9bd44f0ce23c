#!/usr/bin/env python3
"""Writes the resources of the test module glyph_test_icons.dll: icon groups
(RT_GROUP_ICON) and icon images (RT_ICON) drawn here, as raw resources, so that
the tests can hold damaged and odd ones as well as good ones.

    python3 make_icon_module.py OUT_DIR     # writes OUT_DIR/icons.rc and OUT_DIR/*.bin

Groups (names as the module lists them):
    10        16x16 4-bit, 32x32 4-bit, 32x32 8-bit
    2         16x16 1-bit, 32x32 32-bit, 24x24 24-bit
    MAINICON  48x48 32-bit, 256x256 PNG
    EMPTY     no images
    MISSING   a 16x16 8-bit image, then an entry naming image 999, which is not there
    BADGROUP  declares 5 entries but holds 1
    BADIMAGE  one 32x32 8-bit image whose rows are cut short
    TWOBIT    16x16 4-bit, 32x32 2-bit (a depth the window's radios do not offer)

Every bitmap image carries its true biSizeImage (not 0), so that a writer that
must clear it can be seen to. Only the standard library is used.
"""

import os
import struct
import sys
import zlib

RT_ICON = 3
RT_GROUP_ICON = 14


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def palette(bits):
    if bits == 1:
        return [(0, 0, 0), (255, 255, 255)]
    if bits == 2:
        return [(0, 0, 0), (255, 0, 0), (0, 0, 255), (255, 255, 255)]
    if bits == 4:
        # The 16 colours of the VGA palette.
        base = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
                (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
                (255, 0, 255), (0, 255, 255), (255, 255, 255)]
        return base
    if bits == 8:
        return [((i * 37) % 256, (i * 91) % 256, (i * 13) % 256) for i in range(256)]
    return []


def bitmap_image(width, height, bits, seed):
    """An icon image as an .ico file stores it: header, colour table, XOR rows, AND rows.
    Rows are bottom-up. The four corner pixels are transparent (AND bit 1)."""
    table = palette(bits)
    xor_rows = bytearray()
    and_rows = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray(stride(width, bits))
        mask = bytearray(stride(width, 1))
        for x in range(width):
            corner = x in (0, width - 1) and y in (0, height - 1)
            if corner:
                mask[x // 8] |= 0x80 >> (x % 8)
            if bits in (1, 2, 4, 8):
                index = 0 if corner else (x * 3 + y * 5 + seed) % len(table)
                if bits == 1:
                    row[x // 8] |= index << (7 - x % 8)
                elif bits == 2:
                    row[x // 4] |= index << (6 - 2 * (x % 4))
                elif bits == 4:
                    row[x // 2] |= index << (0 if x % 2 else 4)
                else:
                    row[x] = index
            else:
                b, g, r = (x * 8 + seed) % 256, (y * 8) % 256, ((x ^ y) * 4 + seed) % 256
                if corner:
                    b = g = r = 0
                if bits == 24:
                    row[3 * x:3 * x + 3] = bytes((b, g, r))
                else:
                    row[4 * x:4 * x + 4] = bytes((b, g, r, 0 if corner else 255))
        xor_rows += row
        and_rows += mask
    size_image = len(xor_rows) + len(and_rows)
    header = struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, bits, 0, size_image, 0, 0, 0, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in table)
    return header + colours + bytes(xor_rows) + bytes(and_rows)


def png_image(size):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # filter: none
        for x in range(size):
            raw += bytes((x // 16 * 16, y // 16 * 16, 96, 255 if (x - 128) ** 2 + (y - 128) ** 2 < 120 ** 2 else 0))
    ihdr = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')


def group(entries, declared=None):
    """entries: (width, height, bits, image bytes length, icon id)."""
    out = struct.pack('<HHH', 0, 1, len(entries) if declared is None else declared)
    for width, height, bits, length, icon_id in entries:
        out += struct.pack('<BBBBHHIH', width % 256, height % 256, 1 << bits if bits < 8 else 0, 0, 1, bits,
                           length, icon_id)
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    images = {
        101: (16, 16, 4), 102: (32, 32, 4), 103: (32, 32, 8),
        201: (16, 16, 1), 202: (32, 32, 32), 203: (24, 24, 24),
        301: (48, 48, 32),
        601: (16, 16, 8),
        501: (32, 32, 8),
        701: (32, 32, 2),
    }
    data = {i: bitmap_image(w, h, b, seed=i % 97) for i, (w, h, b) in images.items()}
    data[302] = png_image(256)
    data[501] = data[501][:40 + 1024 + 100]  # BADIMAGE: rows cut short

    def entry(icon_id):
        if icon_id == 302:
            return (256, 256, 32, len(data[302]), 302)
        w, h, b = images[icon_id]
        return (w, h, b, len(data[icon_id]), icon_id)

    groups = {
        '10': group([entry(101), entry(102), entry(103)]),
        '2': group([entry(201), entry(202), entry(203)]),
        'MAINICON': group([entry(301), entry(302)]),
        'EMPTY': group([]),
        'MISSING': group([entry(601), (16, 16, 8, 100, 999)]),
        'BADGROUP': group([entry(101)], declared=5),
        'BADIMAGE': group([entry(501)]),
        'TWOBIT': group([entry(101), entry(701)]),
    }

    lines = ['// Written by make_icon_module.py: raw icon groups and images of the test module.']
    for name, blob in groups.items():
        path = 'group_%s.bin' % name.lower()
        with open(os.path.join(out, path), 'wb') as f:
            f.write(blob)
        lines.append('%s %d "%s"' % (name, RT_GROUP_ICON, path))
    for icon_id, blob in sorted(data.items()):
        path = 'icon_%d.bin' % icon_id
        with open(os.path.join(out, path), 'wb') as f:
            f.write(blob)
        lines.append('%d %d "%s"' % (icon_id, RT_ICON, path))
    with open(os.path.join(out, 'icons.rc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
