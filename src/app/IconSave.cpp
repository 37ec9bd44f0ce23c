// Build Icon and Save Icon of the main dialog.
#include "app/GlyphmintDlg.h"

#include "classlib/MessageBox.h"
#include "icon/FcmIcon.h"
#include "res/resource.h"

#include <commctrl.h>

#include <vector>

bool CGlyphmintDlg::BuildIconImages()
{
    GetCheckedBitCount();
    if (m_imgSource.IsNull()) return true;
    int rows = m_lstFormats.GetItemCount();
    if (rows == 0) return true;

    size_t waiting = m_builtImages.size();
    std::vector<int> builtRows;
    CFcmIcon engine;
    // Read once for every row.
    const IconSource source = engine.ReadSource(m_imgSource.GetHandle());
    for (int row = 0; row < m_lstFormats.GetItemCount(); ++row) {
        auto *format = reinterpret_cast<IconFormat *>(m_lstFormats.GetItemData(row));
        if (!format) continue;
        format->transparentColor = m_btnTransparent.GetCheck() == BST_CHECKED ? m_clrTransparent : 0xFFFFFFFF;
        auto image = std::make_unique<IconImage>(format->width, format->height, format->colorBits);
        if (!engine.MakeIconImage(source, format->transparentColor, *image)) {
            // A half-built set must never reach the file: drop this build's images and say which format failed.
            m_builtImages.resize(waiting);
            ShowMessage(m_hWnd,
                        CString::Formatted(L"The %dx%d image at %d bits could not be built: it is too large.\n"
                                           L"Nothing was saved. Delete that format and try again.",
                                           format->width, format->height, format->colorBits).c_str(),
                        L"Glyphmint", MB_OK | MB_ICONERROR);
            return false;
        }
        m_builtImages.push_back(std::move(image));
        builtRows.push_back(row);
    }
    // The ticks go on only now: a build that fails keeps none of its images.
    for (int row : builtRows) m_lstFormats.SetItemImage(row, 1);
    return true;
}

void CGlyphmintDlg::OnSaveIcon()
{
    CString path(m_editSavePath.GetWindowText());
    if (path.empty()) return;
    if (!BuildIconImages()) return;
    size_t n = m_builtImages.size();
    if (n == 0) return;

    // One contiguous array in the order the images were added.
    std::vector<IconImage> images;
    images.reserve(n);
    for (auto &record : m_builtImages) images.push_back(std::move(*record));
    m_builtImages.clear();

    IconResource set;
    set.imageCount = static_cast<uint32_t>(n);
    set.images = images.data();
    CFcmIcon engine;
    bool saved = engine.SaveIconFile(path.c_str(), set);
    DWORD error = saved ? 0 : GetLastError();
    images.clear();
    EnableSizeChecks(false);

    if (!saved) {
        ShowMessage(m_hWnd,
                    CString::Formatted(L"The icon could not be saved to\n%s\n\n%s", path.c_str(),
                                       SystemErrorText(error).c_str()).c_str(),
                    L"Glyphmint", MB_OK | MB_ICONERROR);
    }
}
