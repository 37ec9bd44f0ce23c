// Names in src/icon: CIconEngine (this header); IconImage and IconResource
// (IconImage.h); IconFormat (IconFormat.h); MakeIconImage here, SaveIconFile in
// IcoWriter.cpp, ListIconGroups, AddIconGroupRow, LoadIconGroup and
// LocateImageParts in ModuleIcons.cpp; BuildImages and WriteIconFile, the one
// build path, in IconBuild.h; the bytes of the .ico file's header, directory
// entries and images and of a group directory (GroupDirectory), as pure
// functions in namespace iconlayout (IconLayout.h); an .ico file read image by
// image (icofile, IcoFileImages.h; ReadIcoFileImages keeps them as records)
// and checked (icocheck, IcoCheck.h); an .ico file opened as a picture
// (IcoPicture.h). The other formats the same
// images leave in: WriteIcnsFile (IconBuild.h) on the .icns rules of namespace
// icnslayout (IcnsLayout.h); PngBytesOf, an image as a PNG file (IconPng.h);
// the PNG set's file names (PngSetNames.h); the Store's assets as data
// (StoreAssets.h). StagedFile and WriteFiles (StagedFile.h): every file is
// written beside its target and moved over it once whole.
//
// CIconEngine: the icon engine. It turns a bitmap into icon images of a given
// size and depth, reads the icon groups of executable modules, and writes sets
// of images as .ico files. It keeps nothing between calls: make one on the
// stack around the calls.
//
// The road of a picture to an icon file, one step per stage:
//   bitmap         the source picture (CImage), any size and depth
//   source         ReadSource, once for all formats: a 24/32-bit DIB section's
//                  own pixels (and alpha), or ReadScreenDib's packed DIB read
//                  at the screen's depth
//   resampled DIB  ResampleDib: scaled to one format's size and depth
//   icon image     MakeIconImage: XOR rows and the AND mask (IconImage)
//   icon set       BuildImages (IconBuild.h): one image per format, all or none
// With "Keep proportions" chosen, FitInside (IconPixels.h) gives each image the
// part the picture fills; the rest stays transparent. With "Smooth scaling"
// chosen, AreaAverage (AreaScale.h) scales the source to every size in one pass
// (PlaceAveraged puts a fitted one in its image) and MakeSmoothIconImage takes
// the place of the two stages above it; with "PNG for 256x256", StoreAsPng (IconPng.h) turns each
// 32-bit 256x256 image into a PNG before it joins the set.
//   file           SaveIconFile, through WriteIconFile: directory, entries, images
// The window's Save and preview and glyphmint-cli all enter at BuildImages.
// Images taken from a module (LoadIconGroup) skip the first four stages: they
// join the set as the module holds them.
#pragma once

#include "icon/AreaScale.h"
#include "icon/IconImage.h"
#include "icon/IconPixels.h"
#include "icon/ModuleIcons.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A bottom-up packed DIB (header, colour table, rows) in one heap block.
class PackedDib {
public:
    PackedDib() = default;
    // Zero-filled; empty when memory runs out.
    static PackedDib Allocate(size_t bytes);

    BITMAPINFOHEADER *header() const { return reinterpret_cast<BITMAPINFOHEADER *>(bytes_.get()); }
    size_t size() const { return size_; }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    std::unique_ptr<BYTE[]> bytes_;
    size_t size_ = 0;
};

// The picture icon images are built from, read once for every image of a save.
// It either borrows the bits of the bitmap's own DIB section (which must stay
// alive and unchanged while the source is used) or owns a packed DIB read from
// the bitmap. Moves keep the pixels where they are.
class IconSource {
public:
    IconSource() = default;
    // Owns dib; empty when dib is.
    static IconSource Own(PackedDib dib);
    // Borrows the rows of dib, which must outlive the source.
    static IconSource Borrow(const PackedDib &dib);
    // Borrows the rows of a DIB section of 24 or 32 bits per pixel, stored
    // bottom row first or top row first.
    static IconSource BorrowSection(const DIBSECTION &section, bool bottomUp, bool hasAlpha);

    explicit operator bool() const { return pixels_.topRow != nullptr; }
    const iconpixels::SourcePixels &pixels() const { return pixels_; }
    int32_t width() const { return static_cast<int32_t>(pixels_.width); }
    int32_t height() const { return static_cast<int32_t>(pixels_.height); }
    // The picture's own alpha is kept: alpha below 128 is transparent in every image.
    bool hasAlpha() const { return pixels_.hasAlpha; }

private:
    PackedDib owned_;
    iconpixels::SourcePixels pixels_;
};

// A picture resampled to one image's size and depth, and which of its pixels
// the picture's own alpha makes transparent (AND-row layout; null when none can be).
struct ResampledDib {
    PackedDib dib;
    std::unique_ptr<BYTE[]> clearRows;
};

class CIconEngine {
public:
    CIconEngine() = default;
    virtual ~CIconEngine() = default;

    // Builds image.imageBytes for image.width x image.height at image.colorBits
    // from the whole bitmap, scaled without keeping the aspect ratio. Pixels of
    // exactly transparentColor (CLR_INVALID: none) become transparent. False for
    // a null bitmap (record untouched); false with no block in the record for a
    // size or depth that cannot be built or when memory or GDI runs out.
    // A picture with alpha (see ReadSource) also makes its pixels of alpha below
    // 128 transparent; 32-bit images carry the picture's alpha (255 for a
    // picture without), 0 where transparent.
    bool MakeIconImage(HBITMAP bitmap, COLORREF transparentColor, IconImage &image);
    // The same from a picture already read: a save of several images reads once.
    // With placed, the whole picture goes to that part of the image only (for
    // a picture fitted with its proportions kept, iconpixels::FitInside) and
    // the rest of the image is transparent.
    bool MakeIconImage(const IconSource &source, COLORREF transparentColor, IconImage &image,
                       std::optional<iconpixels::Placement> placed = std::nullopt);
    // The same from the picture smoothly scaled to the image's size (AreaAverage,
    // which took the transparent colour into account): colours diffused toward
    // the depth's table, pixels of alpha below 128 transparent, 32-bit images
    // with the averaged alpha. The source gives only the colour table.
    bool MakeSmoothIconImage(const IconSource &source, const iconpixels::AveragedImage &averaged, IconImage &image);

    // The steps of MakeIconImage, in calling order.

    // The bitmap's pixels as the screen would show them: its own DIB section
    // when it has 24 or 32 bits per pixel and the screen more than 8 (nothing is
    // copied), otherwise ReadScreenDib. A 32-bit section whose fourth bytes are
    // not all 0 has alpha. Empty for a null bitmap or when memory runs out.
    IconSource ReadSource(HBITMAP bitmap);
    // The bitmap as a packed DIB at the screen's depth (1, 4, 8, 24 or 32 bits).
    PackedDib ReadScreenDib(HBITMAP bitmap);
    // source mapped onto a width x height DIB of bitCount bits, nearest pixel,
    // or onto its placed part only, the rest marked in clearRows; the target's
    // colour table comes from FillColorTable.
    ResampledDib ResampleDib(const IconSource &source, int32_t width, int32_t height, int32_t bitCount,
                             std::optional<iconpixels::Placement> placed = std::nullopt);
    // Writes the colour table of target (behind its header) for its bit count.
    bool FillColorTable(const IconSource &source, BITMAPINFOHEADER *target);
    // Sets the AND rows and blackens the XOR pixels that match transparentColor
    // or whose bit in clearRows (from ResampleDib; may be null) is 1.
    bool BuildMask(IconImage &image, COLORREF transparentColor, const BYTE *clearRows = nullptr);

    // Bytes of the colour table behind a header, and where its pixel rows start.
    WORD ColorTableBytes(const BITMAPINFOHEADER *header) const;
    BYTE *DibPixels(BITMAPINFOHEADER *header) const;
    const BYTE *DibPixels(const BITMAPINFOHEADER *header) const;

    // Writes the set as one .ico file at path. True only when the whole file was
    // written and has replaced any file there; otherwise the old file is left as
    // it was and nothing else stays behind. Every image's biSizeImage is written
    // as 0; the images themselves are only read. Without replaceExisting a file
    // at path, also one made while this one was written, fails it
    // (ERROR_ALREADY_EXISTS) and stays as it was.
    bool SaveIconFile(const wchar_t *path, const IconResource &set);
    bool SaveIconFile(const wchar_t *path, std::span<const IconImage> images, bool replaceExisting = true);
    // The bytes SaveIconFile would write for the set, in memory (what a check
    // reads); nullopt for a set it would refuse.
    std::optional<std::vector<uint8_t>> IconFileBytes(std::span<const IconImage> images);
    // The 6-byte directory header, written as three 2-byte fields.
    bool WriteDirectoryHeader(HANDLE file, uint16_t imageCount);

    // Icons of executable modules. The module is loaded as data only, never
    // run, and only for the length of one call.

    // One AddRow per icon group of the module; false, with the system's error
    // code, when the module cannot be loaded or lists no icon group.
    bool ListIconGroups(const wchar_t *modulePath, IconGroupRows &rows);
    // The EnumResourceNamesW callback of ListIconGroups; rows is the IconGroupRows.
    static BOOL CALLBACK AddIconGroupRow(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR rows);
    // The images of the group called name (an integer identifier or a string),
    // each a copy of its resource; null when the name is null or the module,
    // the group or any of its images cannot be read.
    std::unique_ptr<IconGroupSet> LoadIconGroup(const wchar_t *name, const wchar_t *modulePath);
    // Sets width, height, colorBits and the part pointers from imageBytes. A PNG
    // image has no header and no rows: header, xorBits and andBits stay null.
    // False, with the pointers null, for a missing record or bytes that cannot
    // be read as an icon image.
    bool LocateImageParts(IconImage *image);
};
