// "From Exe,Dll,Ocx" of the main dialog: a module's icon groups listed in list
// box 1054, and a chosen group's images taken unchanged into the images
// waiting to be written, with ticked format rows and the preview.
#include "app/GlyphmintDlg.h"
#include "app/SourceFileKind.h"

#include "classlib/CommonDialogs.h"
#include "icon/FcmIcon.h"
#include "icon/IconFromImage.h"

namespace {

// The engine's enumeration feeding the module icon list.
class ModuleIconRows : public IconGroupRows {
public:
    explicit ModuleIconRows(CModuleIconList &list) : m_list(list) {}
    void AddRow(const wchar_t *name) override { m_list.AddRow(name); }

private:
    CModuleIconList &m_list;
};

} // namespace

void CGlyphmintDlg::OnFromModule()
{
    CFileDialog dlg(true, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST, kModuleFilter, this);
    if (dlg.DoModal() != IDOK) return;
    OpenModule(dlg.GetPathName());
}

void CGlyphmintDlg::OpenModule(const CString &path)
{
    ResetSelection();
    // The source picture stays; only what was chosen for it goes.
    EnableSizeChecks(false);
    // A file that is no module, or has no icon group, simply lists nothing.
    ModuleIconRows rows(m_lstModuleIcons);
    CFcmIcon().ListIconGroups(path.c_str(), rows);
    m_strModulePath = path;
}

void CGlyphmintDlg::OnModuleIconSelChange()
{
    const int row = m_lstModuleIcons.GetCurSel();
    if (row < 0) return;
    const auto group = CFcmIcon().LoadIconGroup(m_lstModuleIcons.ResourceName(row), m_strModulePath.c_str());
    // A group or image that cannot be read changes nothing.
    if (!group) return;

    int lastBits = kDefaultBitCount;
    gm::Icon preview;
    for (size_t i = 0; i < group->images.size(); ++i) {
        IconImage &image = group->images[i];
        const IconFormat format{image.width, image.height, image.colorBits, m_clrTransparent};
        // The group's rows go at its own positions 0 ... n - 1, above rows of a group chosen before.
        m_lstFormats.Add(format, static_cast<int>(i), kRowBuilt);
        lastBits = format.colorBits;
        if (!preview) preview = IconFromImage(image);
        // The image is taken as read: its bytes move into the waiting images.
        m_builtImages.push_back(std::move(image));
    }
    m_stcIconPreview.SetIcon(preview.get());
    m_iconPreview = std::move(preview);
    CheckBitCountRadio(lastBits);
    ShowSizesForBitCount(lastBits);
}
