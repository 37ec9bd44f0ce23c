// The format list view 1050 of the main dialog, drawn from the document's rows
// (IconProject::Rows): one row per format, newest on top, columns "Icon Size",
// "Icon Bit Color" and "Picture" (the file name of a row's own picture), the
// green tick on a built row. The formats themselves
// live in the document; the rows carry no item data.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "document/IconProject.h"
#include "res/resource.h"

#include <cstdint>
#include <vector>

// The "Color Bits" radios and the square boxes of "Icon Sizes", in dialog order
// (the boxes' sides are the document's kSquareSides).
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
    {IDC_SIZE_16, kSquareSides[0]}, {IDC_SIZE_20, kSquareSides[1]}, {IDC_SIZE_24, kSquareSides[2]},
    {IDC_SIZE_32, kSquareSides[3]}, {IDC_SIZE_64, kSquareSides[4]}, {IDC_SIZE_128, kSquareSides[5]},
};
// The check boxes of the build choices, each one flag of the document's BuildChoices.
struct ChoiceControl {
    int id;
    bool BuildChoices::*flag;
};
inline constexpr ChoiceControl kChoiceControls[] = {
    {IDC_SMOOTH_SCALING, &BuildChoices::smoothScaling},
    {IDC_PNG_256, &BuildChoices::pngFor256},
    {IDC_KEEP_PROPORTIONS, &BuildChoices::keepProportions},
};

// Small images of the rows, in the image list the dialog gives.
enum FormatRowImage { kRowChosen = 0, kRowBuilt = 1 };

class CFormatRows {
public:
    CFormatRows() = default;
    CFormatRows(const CFormatRows &) = delete;
    CFormatRows &operator=(const CFormatRows &) = delete;

    // Binds the list view and sets up its columns, their widths given at 96
    // dpi made for dpi.
    void Bind(const CDialog &dialog, int id, UINT dpi);
    // The rows' small images (made for the window's dpi); the list stays the caller's.
    void SetImages(const CImageList &images) const { m_list.SetImageList(images, LVSIL_SMALL); }
    // The columns' widths, as they are (the user may have dragged them), from one dpi to another.
    void ScaleColumns(UINT from, UINT to) const;

    // Makes the list show rows. Rows alike at both ends stay where they are
    // (with their selection); only the ones between are replaced, so a new
    // format or a removed one changes one row as the user expects.
    void Show(const std::vector<FormatListRow> &rows);

    int GetCount() const { return m_list.GetItemCount(); }
    // The selected row, or -1.
    int SelectedRow() const;
    // The row at a point of the list's parent, or -1.
    int RowAt(HWND parent, POINT point) const;
    HWND GetSafeHwnd() const { return m_list.GetSafeHwnd(); }

private:
    bool Shows(int row, const FormatListRow &format) const;
    static constexpr int kColumns = 3;

    CListCtrl m_list;
};
