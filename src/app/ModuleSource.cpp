// "From Exe,Dll,Ocx" of the main dialog: a module's icon groups listed in list
// box 1054, and a chosen group's images taken unchanged into the images
// waiting to be written, with ticked format rows and the preview.
#include "app/GlyphmintDlg.h"

#include "classlib/CommonDialogs.h"
#include "icon/FcmIcon.h"
#include "icon/IconFromImage.h"

#include <commctrl.h>

#include <memory>

namespace {

const wchar_t kModuleFilter[] = L"Exe Files(*.exe, *.dll, *.ocx, *.*)|*.exe; *.dll; *.ocx; *.*||";
constexpr int kTickImage = 1;

// Rows of list box 1054: item data is the group's integer name, or a heap copy
// of its string name that the row owns until ResetSelection.
class ModuleIconRows : public IconGroupRows {
public:
    explicit ModuleIconRows(const CListBox &list) : m_list(list) {}

    void AddRow(const std::wstring &text, const wchar_t *name) override
    {
        const int row = m_list.AddString(text.c_str());
        if (row < 0) return;
        if (IS_INTRESOURCE(name)) {
            m_list.SetItemData(row, reinterpret_cast<ULONG_PTR>(name));
            return;
        }
        auto copy = std::make_unique<CString>(name);
        if (m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(copy.get())) == LB_ERR) {
            m_list.DeleteString(row);
            return;
        }
        copy.release();
    }

private:
    const CListBox &m_list;
};

const wchar_t *RowGroupName(const CListBox &list, int row)
{
    const DWORD_PTR data = list.GetItemData(row);
    if (data == static_cast<DWORD_PTR>(LB_ERR)) return nullptr;
    if (data > 0xFFFF) return reinterpret_cast<const CString *>(data)->c_str();
    return MAKEINTRESOURCEW(data);
}

} // namespace

void CGlyphmintDlg::OnFromModule()
{
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST, kModuleFilter, this);
    if (dlg.DoModal() != IDOK) return;
    ResetSelection();
    // The source picture stays; only what it was chosen for goes.
    EnableSizeChecks(false);
    const CString path = dlg.GetPathName();
    // A file that is no module, or has no icon group, simply lists nothing.
    ModuleIconRows rows(m_lstModuleIcons);
    CFcmIcon().ListIconGroups(path.c_str(), rows);
    m_strModulePath = path;
}

void CGlyphmintDlg::OnModuleIconSelChange()
{
    const int row = m_lstModuleIcons.GetCurSel();
    if (row < 0) return;
    const auto group = CFcmIcon().LoadIconGroup(RowGroupName(m_lstModuleIcons, row), m_strModulePath.c_str());
    // A group or image that cannot be read changes nothing.
    if (!group) return;

    int lastBits = 24;
    gm::Icon preview;
    for (size_t i = 0; i < group->images.size(); ++i) {
        IconImage &image = group->images[i];
        IconFormat format;
        format.width = image.width;
        format.height = image.height;
        format.colorBits = image.colorBits;
        format.transparentColor = m_clrTransparent;
        // The group's rows go at its own positions 0 ... n - 1, above rows of a group chosen before.
        auto owned = std::make_unique<IconFormat>(format);
        const int at = m_lstFormats.InsertItem(static_cast<int>(i),
                                               CString::Formatted(L"%dx%d", format.width, format.height).c_str(),
                                               kTickImage);
        if (at >= 0) {
            m_lstFormats.SetItemText(at, 1, CString::Formatted(L"%d", format.colorBits).c_str());
            m_lstFormats.SetItemData(at, reinterpret_cast<LPARAM>(owned.release()));
        }
        m_chosenFormats.push_back(format);
        lastBits = format.colorBits;
        if (!preview) preview = IconFromImage(image);
        // The image is taken as read: its bytes move into the waiting images.
        m_builtImages.push_back(std::make_unique<IconImage>(std::move(image)));
    }
    m_stcIconPreview.SetIcon(preview.get());
    m_iconPreview = std::move(preview);
    CheckBitCountRadio(lastBits);
    ShowSizesForBitCount(lastBits);
}
