// The real main dialog, created modeless and shown for each test, destroyed after.
#pragma once

#include "gui/GlyphmintDlg.h"
#include "res/resource.h"

#include <gtest/gtest.h>

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dlg.Create(IDD_GLYPHMINT_DIALOG, nullptr));
        // Kept apart from dlg so that TearDown can still ask about the window after a test has
        // closed it.
        wnd = dlg.GetSafeHwnd();
        ShowWindow(wnd, SW_SHOW);
        UpdateWindow(wnd);
    }
    void TearDown() override {
        // A test may have ended the dialog itself, and after a failed Create wnd is still null;
        // IsWindow is false for both.
        if (IsWindow(wnd)) DestroyWindow(wnd);
    }

    HWND Item(int id) const { return GetDlgItem(wnd, id); }
    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

    CGlyphmintDlg dlg;
    HWND wnd = nullptr;
};
