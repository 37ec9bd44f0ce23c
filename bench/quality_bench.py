"""Icon image quality of glyphmint-cli (default and --smooth), ImageMagick and
Pillow, scored by PSNR against an area average computed in linear light.

Run by bench/quality_bench.sh, which builds glyphmint-cli, sets up Wine and
passes the programs in the environment. Reads every .ico with a small reader of
its own (bitmap and PNG images), so no tool scores its own output.
"""
import io
import math
import os
import struct
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SIZES = [48, 32, 24, 16]
WORK = os.environ["WORK"]
WINE = os.environ["WINE"]
CLI = os.environ["GLYPHMINT_CLI"]
CONVERT = os.environ["CONVERT"]
PHOTO = os.environ.get("PHOTO", "")
FIGURE = os.environ.get("FIGURE", "")


# ---- Pictures -----------------------------------------------------------------

def drawing(path):
    """Hard edges: thin lines, one-pixel stripes, rings and flat shapes on white."""
    n = 1024
    img = Image.new("RGB", (n, n), (255, 255, 255))
    d = ImageDraw.Draw(img)
    for i in range(0, n, 64):
        d.line([(i, 0), (i, n)], fill=(20, 20, 20), width=3)
        d.line([(0, i), (n, i)], fill=(20, 20, 20), width=3)
    d.rectangle([96, 96, 480, 400], fill=(220, 30, 40))
    d.rectangle([560, 120, 900, 330], fill=(30, 90, 200))
    for r in range(40, 300, 22):
        d.ellipse([300 - r, 700 - r, 300 + r, 700 + r], outline=(0, 130, 60), width=5)
    a = np.asarray(img).copy()
    a[600:960, 600:960][::2] = (255, 200, 0)  # one-pixel stripes
    a[620:940, 620:940][:, ::3] = (10, 10, 10)
    img = Image.fromarray(a)
    d = ImageDraw.Draw(img)
    for k in range(24):  # a fan of thin diagonal lines
        t = math.radians(k * 7.5)
        d.line([(780, 780), (780 + 230 * math.cos(t), 780 - 230 * math.sin(t))], fill=(90, 0, 140), width=2)
    img.save(path)


def logo(path):
    """A logo on a transparent background: a disc, a ring and a star, smooth edges."""
    n, s = 1024, 4
    big = Image.new("RGBA", (n * s, n * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    c = n * s // 2
    d.ellipse([c - 440 * s, c - 440 * s, c + 440 * s, c + 440 * s], fill=(20, 110, 220, 255))
    d.ellipse([c - 330 * s, c - 330 * s, c + 330 * s, c + 330 * s], fill=(255, 255, 255, 255))
    d.ellipse([c - 290 * s, c - 290 * s, c + 290 * s, c + 290 * s], fill=(250, 170, 20, 255))
    pts = []
    for k in range(10):
        r = (260 if k % 2 == 0 else 110) * s
        t = math.pi / 2 + k * math.pi / 5
        pts.append((c + r * math.cos(t), c - r * math.sin(t)))
    d.polygon(pts, fill=(200, 20, 60, 255))
    d.ellipse([c + 300 * s, c - 480 * s, c + 470 * s, c - 310 * s], fill=(20, 110, 220, 160))
    # Smooth edges: each s x s block of the large drawing averaged in linear
    # light, alpha-weighted.
    big_a = np.asarray(big).astype(np.float32) / 255.0
    alpha = big_a[..., 3:4]
    premul = np.concatenate([to_linear(big_a[..., :3]) * alpha, alpha], axis=2)
    avg = premul.reshape(n, s, n, s, 4).mean(axis=(1, 3))
    a = avg[..., 3:4]
    colour = np.where(a > 0, avg[..., :3] / np.maximum(a, 1e-12), 0.0)
    out = np.concatenate([to_srgb(colour), a], axis=2)
    Image.fromarray(to_bytes(out), "RGBA").save(path)


# ---- Reference and scoring ----------------------------------------------------

def to_linear(v):
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def to_srgb(v):
    v = np.clip(v, 0.0, 1.0)
    return np.where(v <= 0.0031308, v * 12.92, 1.055 * v ** (1 / 2.4) - 0.055)


def weights(src, dst):
    """dst x src matrix: the share of each source pixel in each target pixel's area."""
    w = np.zeros((dst, src))
    scale = src / dst
    for i in range(dst):
        a, b = i * scale, (i + 1) * scale
        for k in range(int(math.floor(a)), min(int(math.ceil(b)), src)):
            w[i, k] = min(b, k + 1) - max(a, k)
    return w / scale


def area_average(rgba, size, linear=True):
    """rgba: H x W x 4 sRGB floats 0-1 with straight alpha -> size x size, the
    area average in linear light (or, for comparison, of the sRGB codes) with
    colour weighted by alpha."""
    h, w = rgba.shape[:2]
    alpha = rgba[..., 3]
    lin = (to_linear(rgba[..., :3]) if linear else rgba[..., :3]) * alpha[..., None]
    wy, wx = weights(h, size), weights(w, size)
    out = np.empty((size, size, 4))
    for ch in range(3):
        out[..., ch] = wy @ lin[..., ch] @ wx.T
    out[..., 3] = wy @ alpha @ wx.T
    a = out[..., 3:4]
    with np.errstate(invalid="ignore", divide="ignore"):
        colour = np.where(a > 0, out[..., :3] / np.maximum(a, 1e-12), 0.0)
    out[..., :3] = to_srgb(colour) if linear else np.clip(colour, 0.0, 1.0)
    return out


def to_bytes(rgba):
    return np.round(np.clip(rgba, 0, 1) * 255).astype(np.uint8)


def psnr(image, reference):
    """Both size x size x 4 uint8, straight alpha. The mean squared error of the
    two composited over black and over white, in sRGB."""
    err = []
    a = image.astype(np.float64)
    b = reference.astype(np.float64)
    for bg in (0.0, 255.0):
        ca = a[..., :3] * a[..., 3:4] / 255 + bg * (1 - a[..., 3:4] / 255)
        cb = b[..., :3] * b[..., 3:4] / 255 + bg * (1 - b[..., 3:4] / 255)
        err.append(np.mean((ca - cb) ** 2))
    mse = float(np.mean(err))
    return 99.0 if mse == 0 else 10 * math.log10(255 ** 2 / mse)


# ---- Reading .ico files ---------------------------------------------------------

def read_ico(path):
    """{(w, h): size x size x 4 uint8 RGBA} for every image of the file."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, path
    images = {}
    for i in range(count):
        w, h, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        blob = data[offset:offset + size]
        if blob[:8] == b"\x89PNG\r\n\x1a\n":
            img = np.asarray(Image.open(io.BytesIO(blob)).convert("RGBA"))
        else:
            img = read_bitmap_image(blob)
        images[(img.shape[1], img.shape[0])] = img
    return images


def read_bitmap_image(blob):
    hsize, w, h2, planes, bits = struct.unpack_from("<IiiHH", blob, 0)
    clr_used = struct.unpack_from("<I", blob, 32)[0]
    h = h2 // 2
    entries = clr_used or (1 << bits if bits <= 8 else 0)
    table = np.frombuffer(blob, np.uint8, entries * 4, hsize).reshape(-1, 4) if entries else None
    xor_at = hsize + 4 * entries
    stride = (w * bits + 31) // 32 * 4
    and_stride = (w + 31) // 32 * 4
    and_at = xor_at + stride * h
    out = np.zeros((h, w, 4), np.uint8)
    has_alpha = False
    for y in range(h):
        row = blob[xor_at + (h - 1 - y) * stride:]
        mask = blob[and_at + (h - 1 - y) * and_stride:]
        for x in range(w):
            if bits == 32:
                b, g, r, a = row[4 * x:4 * x + 4]
                has_alpha |= a != 0
            elif bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
                a = 255
            elif bits == 16:
                v = row[2 * x] | row[2 * x + 1] << 8
                r, g, b = [((v >> s) & 31) * 255 // 31 for s in (10, 5, 0)]
                a = 255
            else:
                per = 8 // bits
                idx = (row[x // per] >> (8 - bits - bits * (x % per))) & ((1 << bits) - 1)
                b, g, r = table[idx][:3]
                a = 255
            masked = (mask[x // 8] >> (7 - x % 8)) & 1
            out[y, x] = (r, g, b, a if bits == 32 else (0 if masked else 255))
    if bits == 32 and not has_alpha:  # alpha all 0: the mask says what shows
        for y in range(h):
            mask = blob[and_at + (h - 1 - y) * and_stride:]
            for x in range(w):
                out[y, x, 3] = 0 if (mask[x // 8] >> (7 - x % 8)) & 1 else 255
    return out


# ---- The tools ------------------------------------------------------------------

def winpath(p):
    return "Z:" + p.replace("/", "\\")


def run(args):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit("quality_bench: %s failed:\n%s" % (args[0], r.stdout.decode(errors="replace")))


def make_icons(picture, name):
    files = {}
    formats = []
    for s in SIZES:
        formats += ["-f", "%dx%d@32" % (s, s)]
    for label, extra in (("Glyphmint smooth", ["--smooth"]), ("Glyphmint default", [])):
        out = os.path.join(WORK, "%s-%s.ico" % (name, "smooth" if extra else "default"))
        run([WINE, CLI, winpath(picture), winpath(out), "--no-transparent"] + extra + formats)
        files[label] = out
    out = os.path.join(WORK, name + "-magick.ico")
    run([CONVERT, picture, "-define", "icon:auto-resize=" + ",".join(map(str, SIZES)), out])
    files["ImageMagick"] = out
    out = os.path.join(WORK, name + "-pillow.ico")
    Image.open(picture).save(out, sizes=[(s, s) for s in SIZES])
    files["Pillow"] = out
    return files


TOOLS = ["Glyphmint smooth", "Glyphmint default", "ImageMagick", "Pillow"]


def main():
    pictures = []
    if PHOTO:
        pictures.append(("photo", "a detailed photo (512x512)", PHOTO))
    else:
        plasma = os.path.join(WORK, "plasma.png")
        run([CONVERT, "-seed", "7", "-size", "1024x1024", "plasma:fractal", plasma])
        pictures.append(("photo", "fractal plasma, photo-like detail (1024x1024)", plasma))
    path = os.path.join(WORK, "drawing.png")
    drawing(path)
    pictures.append(("drawing", "a hard-edged drawing (1024x1024)", path))
    path = os.path.join(WORK, "logo.png")
    logo(path)
    pictures.append(("logo", "a logo with transparency (1024x1024 RGBA)", path))

    results = {}
    icons = {}
    for name, _, picture in pictures:
        src = np.asarray(Image.open(picture).convert("RGBA")).astype(np.float64) / 255.0
        files = make_icons(picture, name)
        read = {tool: read_ico(f) for tool, f in files.items()}
        icons[name] = read
        for s in SIZES:
            for linear in (True, False):
                ref = to_bytes(area_average(src, s, linear))
                for tool in TOOLS:
                    results[(name, s, tool, linear)] = psnr(read[tool][(s, s)], ref)

    for linear in (True, False):
        print("PSNR in dB against the area average %s (higher is better; 99: identical)" %
              ("in linear light" if linear else "of the sRGB values, for comparison"))
        print()
        print("| picture | size | " + " | ".join(TOOLS) + " |")
        print("|---|---|" + "---|" * len(TOOLS))
        failures = 0
        for name, desc, _ in pictures:
            for s in SIZES:
                row = [results[(name, s, t, linear)] for t in TOOLS]
                print("| %s | %d | %s |" % (desc if s == SIZES[0] else "", s, " | ".join("%.1f" % v for v in row)))
                peers = max(results[(name, s, "ImageMagick", linear)], results[(name, s, "Pillow", linear)])
                if results[(name, s, "Glyphmint smooth", linear)] <= peers:
                    failures += 1
        print()
        print("smooth above both peers in %d of %d cases" % (len(pictures) * len(SIZES) - failures,
                                                            len(pictures) * len(SIZES)))
        print()
    if FIGURE:
        figure(pictures, icons, FIGURE)
        print("figure: " + FIGURE)


def figure(pictures, icons, path):
    """The 32 and 16 pixel images of each tool, enlarged 6 times, over a checker."""
    zoom, pad, label_h = 6, 12, 16
    tools = ["Glyphmint smooth", "ImageMagick", "Pillow", "Glyphmint default"]
    cell_w = 32 * zoom + pad + 16 * zoom
    width = pad + len(tools) * (cell_w + pad)
    height = label_h + pad + len(pictures) * (32 * zoom + pad)
    canvas = Image.new("RGB", (width, height), (255, 255, 255))
    d = ImageDraw.Draw(canvas)
    font = ImageFont.load_default()
    for t, tool in enumerate(tools):
        d.text((pad + t * (cell_w + pad), 4), tool, fill=(0, 0, 0), font=font)
    for p, (name, _, _) in enumerate(pictures):
        y = label_h + pad + p * (32 * zoom + pad)
        for t, tool in enumerate(tools):
            x = pad + t * (cell_w + pad)
            for s, dx in ((32, 0), (16, 32 * zoom + pad)):
                img = Image.fromarray(icons[name][tool][(s, s)], "RGBA").resize((s * zoom, s * zoom), Image.NEAREST)
                checker = Image.new("RGBA", img.size, (255, 255, 255, 255))
                cd = ImageDraw.Draw(checker)
                for cy in range(0, img.size[1], zoom * 2):
                    for cx in range(0, img.size[0], zoom * 2):
                        if (cx // (zoom * 2) + cy // (zoom * 2)) % 2:
                            cd.rectangle([cx, cy, cx + zoom * 2 - 1, cy + zoom * 2 - 1], fill=(204, 204, 204, 255))
                canvas.paste(Image.alpha_composite(checker, img).convert("RGB"), (x + dx, y))
    canvas.save(path)


if __name__ == "__main__":
    main()
