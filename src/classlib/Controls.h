// Thin wrappers over the standard controls' messages. A dialog binds them to
// its controls with CDialog::Bind; a control that draws or handles messages
// itself is bound with SubclassDlgItem instead.
#pragma once

#include "classlib/Handles.h"
#include "classlib/Wnd.h"

#include <commctrl.h>

#include <string>

namespace gm {
using ImageList = UniqueHandle<HIMAGELIST, HandleKind::ImageList, ImageList_Destroy>;
}

class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};

class CEdit : public CWnd {};

class CStatic : public CWnd {
public:
    // STM_SETICON: the previous icon comes back to the caller, who owns both.
    HICON SetIcon(HICON icon) const {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
};

class CListBox : public CWnd {
public:
    int AddString(const wchar_t *text) const {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) const {
        return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index)));
    }
    void ResetContent() const { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, DWORD_PTR data) const {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    std::wstring GetText(int index) const;
};

class CComboBox : public CWnd {
public:
    int AddString(const wchar_t *text) const {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) const {
        return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index)));
    }
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
    }
    int SetItemData(int index, DWORD_PTR data) const {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
};

// Owns one image list. The list copies the icons added to it.
class CImageList {
public:
    CImageList() = default;
    CImageList(CImageList &&) = default;
    CImageList &operator=(CImageList &&) = default;

    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    int Add(HICON icon) const { return m_list ? ImageList_AddIcon(m_list.get(), icon) : -1; }
    HIMAGELIST GetSafeHandle() const { return m_list.get(); }

private:
    gm::ImageList m_list;
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int index, const wchar_t *heading, int format = LVCFMT_LEFT, int width = -1) const;
    int InsertItem(int index, const wchar_t *text, int image) const;
    BOOL SetItemText(int row, int column, const wchar_t *text) const;
    std::wstring GetItemText(int row, int column) const;
    BOOL SetItemImage(int row, int image) const;
    int GetItemImage(int row) const;
    BOOL DeleteItem(int row) const { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(row))); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // The list stays owned by the CImageList: the control is told to share it.
    HIMAGELIST SetImageList(const CImageList &list, int which) const;
    DWORD SetExtendedStyle(DWORD style) const {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }

private:
    BOOL SetItem(const LVITEMW *item) const {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(int lower, int upper) const { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    int SetPos(int pos) const { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
};

// The tooltip window a control owns; destroyed with the object or its owner.
class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;
    bool Create(HWND owner, DWORD style);
    // One tool covering `rect` of `wnd`, showing `text`.
    bool AddTool(HWND wnd, UINT_PTR id, const RECT &rect, const wchar_t *text);
    // The tool now covers `rect` of `wnd` (after the window's size changed).
    void SetToolRect(HWND wnd, UINT_PTR id, const RECT &rect) const;
    void RelayEvent(MSG *msg);
    void DestroyWindow();
};
