// Smooth scaling, as pure functions over explicit sizes: each image pixel is
// the average of the picture area it covers, taken in linear light and weighted
// by alpha, and the averages become pixels of each depth with the quantisation
// error diffused (Floyd-Steinberg, serpentine). The nearest-pixel rules of
// IconPixels.h stay the default; these run only when smooth scaling is chosen.
#pragma once

#include "icon/IconPixels.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace iconpixels {

// sRGB code to linear light (0 to 1), and back to the nearest code: a code
// decoded and encoded again is itself.
float SrgbToLinear(uint8_t code);
uint8_t LinearToSrgb(float linear);

// One smoothly scaled image: width x height sRGB colours with straight
// (not premultiplied) alpha, top row first. Where alpha is 0 the colour is black.
struct AveragedImage {
    ImageSize size;
    std::vector<Rgba> pixels;
};

// Scales the whole source onto each size in one pass over its rows. Along an
// axis that shrinks (or keeps its size) each pixel is the area average of what
// it covers, partial source pixels weighted by the fraction covered; along an
// axis that grows, pixels repeat (SampleIndex), so pixel art stays sharp.
// Averages are taken in linear light with colour weighted by alpha; a source
// pixel whose colour is exactly transparentColor (0x00BBGGRR; a value with a
// high byte never matches) counts as fully transparent. Empty (no images)
// when memory runs out.
std::vector<AveragedImage> AreaAverage(const SourcePixels &source, std::span<const ImageSize> sizes,
                                       uint32_t transparentColor);

// An image of canvas size holding scaled at placed (of scaled's size, inside
// the canvas), every other pixel fully transparent black. Empty (no pixels,
// size 0 by 0) when memory runs out or scaled does not fit there.
AveragedImage PlaceAveraged(const AveragedImage &scaled, ImageSize canvas, Placement placed);

// Writes averaged pixels (of target's size) into target and its AND rows
// (bottom-up, andStride bytes apart, padding bits 0). A pixel whose alpha is
// below kAlphaThreshold is transparent: mask bit 1 and, below 32 bits, black.
// At 32 bits the fourth byte is the averaged alpha and a pixel keeps its colour
// unless its alpha is 0, so soft edges stay soft. At 1, 4, 8 and 16 bits the
// quantisation error is diffused to the opaque neighbours still to come.
void PutAveragedPixels(const AveragedImage &image, const TargetPixels &target, uint8_t *andRows, uint32_t andStride);

} // namespace iconpixels
