// Files that reach the main dialog without its open dialogs: dropped on the
// window (WM_DROPFILES), or named on the command line. Each goes through the
// same sequence as the open dialog that would list it.
#include "gui/GlyphmintDlg.h"
#include "document/SourceFileKind.h"

#include <string>

namespace {

// The drop's block is the receiver's to release, whatever happens while it is read.
class DropScope {
public:
    explicit DropScope(HDROP drop) : m_drop(drop) {}
    ~DropScope() { DragFinish(m_drop); }
    DropScope(const DropScope &) = delete;
    DropScope &operator=(const DropScope &) = delete;

    HDROP get() const { return m_drop; }

    // The path of the first file; empty when there is none.
    std::wstring FirstFile() const {
        const UINT length = DragQueryFileW(m_drop, 0, nullptr, 0);
        if (length == 0) return {};
        std::wstring path(length, L'\0');
        if (DragQueryFileW(m_drop, 0, path.data(), length + 1) != length) return {};
        return path;
    }

private:
    HDROP m_drop;
};

} // namespace

void CGlyphmintDlg::OpenSourceFile(const CString &path) {
    const Outcome outcome = SourceFileKindOf(path) == SourceFileKind::Picture ? ReplaceSourceWithFile(path, {})
                                                                              : OpenModule(path);
    // Given without an open dialog, a file that comes to nothing says so: the
    // user could not tell it was not one the dialog would list.
    if (outcome.problem == Problem::PictureNotDecoded || outcome.problem == Problem::NotAModule)
        ShowOutcome(Outcome::Of(Problem::NotAPictureOrModule, path));
}

void CGlyphmintDlg::OnDropFiles(HDROP drop) {
    const DropScope scope(drop);
    // A modal box of ours is up (a source command runs): its own command
    // finishes first, as Windows refuses a drop on a disabled window.
    if (!IsWindowEnabled(m_hWnd)) return;
    // Of several files, the first is taken.
    const std::wstring path = scope.FirstFile();
    if (path.empty()) return;
    // A picture dropped on a row built from a picture becomes that row's own.
    POINT at{};
    const int row = DragQueryPoint(scope.get(), &at) ? m_lstFormats.RowAt(m_hWnd, at) : -1;
    if (row >= 0 && m_project.RowTakesPicture(static_cast<size_t>(row)) &&
        SourceFileKindOf(path) == SourceFileKind::Picture) {
        SetRowPicture(row, path);
        return;
    }
    OpenSourceFile(path);
}
