// The chosen formats of the main dialog: the format list view 1050 (one row
// per format, newest on top) and the same formats in the order they were
// chosen. Both change together here and nowhere else.
//
// Each row owns a heap IconFormat as its item data: this class is the only
// place that turns item data into an IconFormat and back, and releases it.
#pragma once

#include "app/IconProject.h"
#include "classlib/Controls.h"
#include "icon/IconFormat.h"
#include "res/resource.h"

#include <cstdint>
#include <list>
#include <vector>

// The "Color Bits" radios and the square boxes of "Icon Sizes", in dialog order.
struct BitCountControl {
    int id;
    int32_t bits;
};
struct SizeControl {
    int id;
    int32_t side;
};
inline constexpr BitCountControl kBitCountControls[] = {
    {IDC_BITS_1, 1}, {IDC_BITS_4, 4}, {IDC_BITS_8, 8}, {IDC_BITS_16, 16}, {IDC_BITS_24, 24}, {IDC_BITS_32, 32},
};
inline constexpr SizeControl kSizeControls[] = {
    {IDC_SIZE_16, 16}, {IDC_SIZE_20, 20}, {IDC_SIZE_24, 24}, {IDC_SIZE_32, 32}, {IDC_SIZE_64, 64}, {IDC_SIZE_128, 128},
};

// Small images of the rows, in the image list the dialog gives.
enum FormatRowImage { kRowChosen = 0, kRowBuilt = 1 };

class CFormatRows {
public:
    CFormatRows() = default;
    // Releases what the rows still own while the list view lives.
    ~CFormatRows();
    CFormatRows(const CFormatRows &) = delete;
    CFormatRows &operator=(const CFormatRows &) = delete;

    // Binds the list view and sets up its columns and small images.
    void Attach(HWND listView, const CImageList &images);

    // A row for the format at position (0: on top), and the format at the end
    // of the chosen list. False, with neither, when the row cannot be made.
    bool Add(const IconFormat &format, int position = 0, FormatRowImage image = kRowChosen);
    // Removes the topmost row of the format and its first entry in the chosen list.
    void Remove(const IconFormat &format);
    bool IsChosen(const IconFormat &format) const;
    // Every row and chosen entry.
    void Clear();

    // Every chosen format in the order chosen.
    const std::list<IconFormat> &Chosen() const { return m_chosenFormats; }
    // The rows' formats, top row first.
    std::vector<IconFormat> RowFormats() const;
    // Stores the colour a build is about to use in every row's format.
    void SetTransparentColor(uint32_t color);
    // Shows image on the top count rows.
    void SetRowImages(int count, FormatRowImage image);

    int GetCount() const { return m_list.GetItemCount(); }
    HWND GetSafeHwnd() const { return m_list.GetSafeHwnd(); }

private:
    IconFormat *FormatAt(int row) const;
    void DeleteRow(int row);

    CListCtrl m_list;
    std::list<IconFormat> m_chosenFormats;
};
