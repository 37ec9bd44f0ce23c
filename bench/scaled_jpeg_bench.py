"""What decoding a JPEG at 1/2, 1/4 or 1/8 of its size (the scaling a JPEG
decoder does inside its inverse DCT) would cost smooth scaling in quality.

Run by bench/scaled_jpeg_bench.sh, which builds glyphmint-cli and sets up Wine.
Each picture is saved as JPEG. glyphmint-cli --smooth makes the ten Windows
sizes from the full decode, as it does today. The scaled decode is modelled:
libjpeg-turbo's own DCT scaling (Pillow's draft mode) at the largest of 1/2,
1/4 and 1/8 that leaves every image at most that share of the picture on both
sides, then the quality benchmark's area average in linear light, which smooth
scaling computes exactly. Every image is scored by PSNR against that average of
the full decode; glyphmint-cli's own column checks the model ("identical" where
Wine's JPEG decoder and Pillow's give the same pixels). ImageMagick's and
Pillow's icons of the same JPEG are scored for comparison.
"""
import io
import os
import subprocess
import sys

import numpy as np
from PIL import Image

import quality_bench as qb

WINDOWS_SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]
WORK = os.environ["WORK"]
PLASMA = os.environ.get("PLASMA", "")
# (label, quality, chroma subsampling as Pillow names it: 0 is 4:4:4, 2 is 4:2:0)
ENCODINGS = [("q92 4:4:4", 92, 0), ("q75 4:2:0", 75, 2)]


def scale_for(width, height, sizes):
    """The largest k of 8, 4, 2 with every size at most 1/k of the picture on both sides; 1 when none."""
    for k in (8, 4, 2):
        if all(s * k <= width and s * k <= height for s in sizes):
            return k
    return 1


def decode(path, k):
    """RGBA floats 0-1 of the JPEG, decoded at 1/k by libjpeg-turbo's DCT scaling."""
    im = Image.open(path)
    width, height = im.size
    if k > 1:
        im.draft("RGB", (width // k, height // k))
        # The decoder's own size at 1/k: each side divided, rounded up.
        if im.size != (-(-width // k), -(-height // k)):
            sys.exit("scaled_jpeg_bench: Pillow decoded %s at %s, not at 1/%d" % (path, im.size, k))
    return np.asarray(im.convert("RGBA"), dtype=np.float32) / 255.0


def glyphmint_icon(picture, out):
    formats = []
    for s in WINDOWS_SIZES:
        formats += ["-f", "%dx%d@32" % (s, s)]
    qb.run([qb.WINE, qb.CLI, qb.winpath(picture), qb.winpath(out), "--no-transparent", "--smooth"] + formats)
    return qb.read_ico(out)


def peer_icons(picture, name):
    magick = os.path.join(WORK, name + "-magick.ico")
    qb.run([qb.CONVERT, picture, "-define", "icon:auto-resize=" + ",".join(map(str, WINDOWS_SIZES)), magick])
    pillow = os.path.join(WORK, name + "-pillow.ico")
    Image.open(picture).save(pillow, sizes=[(s, s) for s in WINDOWS_SIZES])
    return qb.read_ico(magick), qb.read_ico(pillow)


def jpeg_pictures():
    """(name, description, path of the JPEG) for the quality benchmark's pictures at each encoding."""
    sources = []
    if qb.PHOTO:
        sources.append(("photo", "a detailed photo (512x512)", qb.PHOTO))
    path = os.path.join(WORK, "drawing.png")
    qb.drawing(path)
    sources.append(("drawing", "a hard-edged drawing (1024x1024)", path))
    path = os.path.join(WORK, "logo.png")
    qb.logo(path)
    sources.append(("logo", "the logo, over white (1024x1024)", path))
    pictures = []
    for name, desc, path in sources:
        rgba = Image.open(path).convert("RGBA")
        rgb = Image.alpha_composite(Image.new("RGBA", rgba.size, (255, 255, 255, 255)), rgba).convert("RGB")
        for label, quality, subsampling in ENCODINGS:
            jpeg = os.path.join(WORK, "%s-q%d.jpg" % (name, quality))
            rgb.save(jpeg, quality=quality, subsampling=subsampling)
            pictures.append(("%s-q%d" % (name, quality), "%s, %s" % (desc, label), jpeg))
    if PLASMA:
        pictures.append(("plasma", "the command-line benchmark's 4000x3000 plasma, q92 4:4:4", PLASMA))
    return pictures


def score(image, reference):
    if image is None:
        return "-"
    value = qb.psnr(image, reference)
    return "identical" if value >= 99 else "%.1f" % value


def main():
    print("PSNR in dB against the area average in linear light of the full decode (higher is better)")
    print()
    print("| picture | size | decoded at | smooth, full decode | smooth, scaled decode (model) | ImageMagick | Pillow |")
    print("|---|---|---|---|---|---|---|")
    losses = []
    for name, desc, picture in jpeg_pictures():
        full = decode(picture, 1)
        height, width = full.shape[:2]
        k = scale_for(width, height, WINDOWS_SIZES)
        scaled = decode(picture, k) if k > 1 else full
        ours = glyphmint_icon(picture, os.path.join(WORK, name + "-smooth.ico"))
        magick, pillow = peer_icons(picture, name)
        for s in WINDOWS_SIZES:
            reference = qb.to_bytes(qb.area_average(full, s))
            model_scaled = qb.to_bytes(qb.area_average(scaled, s))
            # A peer may keep a picture's proportions and make no square image.
            row = [ours[(s, s)], model_scaled, magick.get((s, s)), pillow.get((s, s))]
            losses.append((qb.psnr(ours[(s, s)], reference) - qb.psnr(model_scaled, reference), name, s, k))
            print("| %s | %d | 1/%d | %s |" % (desc if s == WINDOWS_SIZES[0] else "", s, k,
                                              " | ".join(score(img, reference) for img in row)))
    print()
    if losses:
        losses.sort()
        print("the scaled decode's loss against glyphmint-cli's full decode: from %.1f dB (%s, %d pixels, 1/%d)"
              % losses[0] + " to %.1f dB (%s, %d pixels, 1/%d)" % losses[-1])


if __name__ == "__main__":
    sys.exit(main())
