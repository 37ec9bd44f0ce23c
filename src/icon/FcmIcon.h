// CFcmIcon: the icon engine. It turns a bitmap into icon images of a given
// size and depth, reads the icon groups of executable modules, and writes sets
// of images as .ico files. It keeps nothing between calls: make one on the
// stack around the calls.
//
// The road of a picture to an icon file, one step per stage:
//   bitmap         the source picture (CImage), any size and depth
//   packed DIB     ReadScreenDib: its pixels read at the screen's depth
//   resampled DIB  ResampleDib: scaled to one format's size and depth
//   icon image     MakeIconImage: XOR rows and the AND mask (IconImage)
//   icon set       BuildImages (IconBuild.h): one image per format, all or none
//   file           SaveIconFile, through WriteIconFile: directory, entries, images
// The window's Save and preview and glyphmint-cli all enter at BuildImages.
// Images taken from a module (LoadIconGroup) skip the first four stages: they
// join the set as the module holds them.
#pragma once

#include "icon/IconImage.h"
#include "icon/ModuleIcons.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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

class CFcmIcon {
public:
    CFcmIcon() = default;
    virtual ~CFcmIcon() = default;

    // Builds image.imageBytes for image.width x image.height at image.colorBits
    // from the whole bitmap, scaled without keeping the aspect ratio. Pixels of
    // exactly transparentColor (CLR_INVALID: none) become transparent. False for
    // a null bitmap (record untouched); false with no block in the record for a
    // size or depth that cannot be built or when memory or GDI runs out.
    bool MakeIconImage(HBITMAP bitmap, COLORREF transparentColor, IconImage &image);

    // The steps of MakeIconImage, in calling order.

    // The bitmap as a packed DIB at the screen's depth (1, 4, 8, 24 or 32 bits).
    PackedDib ReadScreenDib(HBITMAP bitmap);
    // source mapped onto a width x height DIB of bitCount bits; the target's
    // colour table comes from FillColorTable.
    PackedDib ResampleDib(const PackedDib &source, int32_t width, int32_t height, int32_t bitCount,
                          COLORREF transparentColor);
    // Writes the colour table of target (behind its header) for its bit count.
    bool FillColorTable(const BITMAPINFOHEADER *source, BITMAPINFOHEADER *target);
    // Sets the AND rows and blackens the XOR pixels that match transparentColor.
    bool BuildMask(IconImage &image, COLORREF transparentColor);

    // Bytes of the colour table behind a header, and where its pixel rows start.
    WORD ColorTableBytes(const BITMAPINFOHEADER *header) const;
    BYTE *DibPixels(BITMAPINFOHEADER *header) const;
    const BYTE *DibPixels(const BITMAPINFOHEADER *header) const;

    // Writes the set as one .ico file at path. True only when the whole file was
    // written and has replaced any file there; otherwise the old file is left as
    // it was and nothing else stays behind. Every image's biSizeImage is written
    // as 0; the images themselves are only read.
    bool SaveIconFile(const wchar_t *path, const IconResource &set);
    bool SaveIconFile(const wchar_t *path, std::span<const IconImage> images);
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
