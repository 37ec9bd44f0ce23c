// The main dialog's module source driven as a user drives it: "From Exe,Dll,Ocx"
// answered in the real open-file dialog, rows of list box 1054 chosen (the
// selection and its LBN_SELCHANGE, as a click gives), the format list and the
// saved file read back.
#pragma once

#include "app/MainDialogFixture.h"
#include "res/resource.h"
#include "support/Harness.h"
#include "support/IconModule.h"

#include <commctrl.h>

#include <string>
#include <vector>

struct FormatRow {
    std::wstring size, bits;
    int image;
    bool operator==(const FormatRow &o) const { return size == o.size && bits == o.bits && image == o.image; }
};

inline std::ostream &operator<<(std::ostream &out, const FormatRow &r) {
    return out << std::string(r.size.begin(), r.size.end()) << " " << std::string(r.bits.begin(), r.bits.end())
               << " image " << r.image;
}

class ModuleSourceTest : public MainDialogTest {
protected:
    // "From Picture File" with path typed into the open-file dialog.
    bool OpenPicture(const std::wstring &path) {
        gmtest::DialogAnswerer answer(wnd, gmtest::DialogAnswerer::AnswerOpenFile(path));
        SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_FILE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(IDC_FROM_FILE)));
        return answer.Finish();
    }

    // "From Exe,Dll,Ocx" with path typed into the open-file dialog.
    bool OpenModule(const std::wstring &path) {
        gmtest::DialogAnswerer answer(wnd, gmtest::DialogAnswerer::AnswerOpenFile(path));
        SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_FROM_MODULE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(IDC_FROM_MODULE)));
        return answer.Finish();
    }

    std::vector<std::wstring> ModuleRows() const {
        std::vector<std::wstring> rows;
        HWND list = Item(IDC_MODULE_ICONS);
        const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            rows.push_back(text);
        }
        return rows;
    }

    // Selects the row with this text and notifies the dialog as a click does.
    bool ChooseRow(const std::wstring &text) {
        HWND list = Item(IDC_MODULE_ICONS);
        const LRESULT row = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
        if (row == LB_ERR || SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0) == LB_ERR) return false;
        SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_MODULE_ICONS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return true;
    }

    std::vector<FormatRow> FormatRows() const {
        std::vector<FormatRow> rows;
        HWND list = Item(IDC_FORMAT_LIST);
        const int count = ListView_GetItemCount(list);
        for (int i = 0; i < count; ++i) {
            wchar_t size[64] = {}, bits[64] = {};
            ListView_GetItemText(list, i, 0, size, 64);
            ListView_GetItemText(list, i, 1, bits, 64);
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            ListView_GetItem(list, &item);
            rows.push_back({size, bits, item.iImage});
        }
        return rows;
    }

    void Save(const std::wstring &path) {
        SetWindowTextW(Item(IDC_SAVE_PATH), path.c_str());
        SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDC_SAVE_ICON, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(IDC_SAVE_ICON)));
    }

    const std::wstring module = gmtest::TestIconModulePath();
    gmtest::TempDir temp;
};
