// Byte-level rules of Apple's icon file (.icns), as pure functions over
// explicit sizes: which element types hold a PNG image of a given side, which
// images of a set such a file can hold, and the file's bytes. No handles, no
// platform calls.
//
// The file, every number big-endian: "icns" and the file's length, then
// elements, each a 4-character type, its length (its 8 header bytes
// included) and its data. The first element is the table of contents, "TOC ",
// whose data is the type and length of every element after it, in order.
// Every other element here holds one PNG file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace icnslayout {

constexpr uint32_t kHeaderBytes = 8;        // "icns", file length
constexpr uint32_t kElementHeaderBytes = 8; // type, element length
using ElementType = std::array<char, 4>;
constexpr ElementType kFileType{'i', 'c', 'n', 's'};
constexpr ElementType kTableOfContents{'T', 'O', 'C', ' '};

// The element types that hold a PNG image, with the side in pixels of the
// image each holds: a type for each point size at 1x and at 2x (ic11 is the
// 16-point icon at 2x, 32 pixels). In the order a file lists them.
struct PngElement {
    ElementType type;
    uint32_t side;
};
inline constexpr PngElement kPngElements[] = {
    {{'i', 'c', 'p', '4'}, 16},  {{'i', 'c', 'p', '5'}, 32},  {{'i', 'c', 'p', '6'}, 64},
    {{'i', 'c', '0', '7'}, 128}, {{'i', 'c', '0', '8'}, 256}, {{'i', 'c', '0', '9'}, 512},
    {{'i', 'c', '1', '0'}, 1024}, {{'i', 'c', '1', '1'}, 32}, {{'i', 'c', '1', '2'}, 64},
    {{'i', 'c', '1', '3'}, 256}, {{'i', 'c', '1', '4'}, 512},
};

// An image of a set as the file's rules see it.
struct SetImage {
    int32_t width;
    int32_t height;
    int32_t colorBits;
};

// Whether an .icns file holds an image of this size and depth: 32 bits, square,
// a side some element type holds.
bool HoldsImage(const SetImage &image);

// Which images of a set go into the file: of each side it holds, the first
// image that it holds; every other image is left out. Indices into the set, in
// set order.
struct Choice {
    std::vector<size_t> taken;
    std::vector<size_t> leftOut;
};
Choice ChooseImages(std::span<const SetImage> images);

// One element: its type and its data (a PNG file's bytes).
struct Element {
    ElementType type;
    const uint8_t *data;
    size_t size;
};

// The elements of the chosen images: for each type of kPngElements in its
// order, the PNG of the taken image of that type's side, if there is one.
// pngs[i] is the PNG of image taken[i].
std::vector<Element> ElementsFor(std::span<const SetImage> images, std::span<const size_t> taken,
                                 std::span<const std::span<const uint8_t>> pngs);

// The whole file: header, table of contents, the elements in order. nullopt
// for no element, or a file longer than its 32-bit length field holds.
std::optional<std::vector<uint8_t>> FileBytes(std::span<const Element> elements);

void PutBE32(uint8_t *at, uint32_t value);
uint32_t GetBE32(const uint8_t *at);

} // namespace icnslayout
