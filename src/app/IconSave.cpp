// Build Icon and Save Icon of the main dialog.
#include "app/GlyphmintDlg.h"

#include "classlib/MessageBox.h"
#include "icon/IconBuild.h"
#include "res/resource.h"

#include <iterator>

bool CGlyphmintDlg::BuildIconImages()
{
    GetCheckedBitCount();
    if (m_imgSource.IsNull()) return true;
    if (m_lstFormats.GetCount() == 0) return true;

    const COLORREF transparent = ChosenTransparentColor();
    m_lstFormats.SetTransparentColor(transparent);
    const std::vector<IconFormat> formats = m_lstFormats.RowFormats();
    BuiltImages built = BuildImages(m_imgSource.GetHandle(), formats, transparent, ChosenBuildChoices());
    if (!built.ok()) {
        // Nothing of this build is kept: say which format failed and why.
        const IconFormat &failed = formats[built.failedFormat];
        const bool tooLarge = built.failure == BuildFailure::TooLarge;
        ShowMessage(m_hWnd,
                    CString::Formatted(L"The %dx%d image at %d bits could not be built: %s.\nNothing was saved.%s",
                                       failed.width, failed.height, failed.colorBits, BuildFailureText(built.failure),
                                       tooLarge ? L" Delete that format and try again." : L"").c_str(),
                    L"Glyphmint", MB_OK | MB_ICONERROR);
        return false;
    }
    m_builtImages.insert(m_builtImages.end(), std::make_move_iterator(built.images.begin()),
                         std::make_move_iterator(built.images.end()));
    // The ticks go on only now: a build that fails keeps none of its images.
    m_lstFormats.SetRowImages(static_cast<int>(formats.size()), kRowBuilt);
    return true;
}

void CGlyphmintDlg::OnSaveIcon()
{
    CString path(m_editSavePath.GetWindowText());
    if (path.empty()) return;
    if (!BuildIconImages()) return;
    if (m_builtImages.empty()) return;

    // Save takes every waiting image, in the order they were added.
    const std::vector<IconImage> images = std::move(m_builtImages);
    m_builtImages.clear();
    const std::wstring problem = WriteIconFile(path.c_str(), images);
    EnableSizeChecks(false);

    if (!problem.empty()) {
        ShowMessage(m_hWnd,
                    CString::Formatted(L"The icon could not be saved to\n%s\n\n%s", path.c_str(), problem.c_str()).c_str(),
                    L"Glyphmint", MB_OK | MB_ICONERROR);
    }
}
