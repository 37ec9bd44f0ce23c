// CHyperLink: turns a static text control of a dialog into a web link.
//
// The link shows its text in a link colour, a visited colour once opened and a
// hover colour (underlined) while the pointer is over it, shows a hand cursor
// and a tooltip with its target, paints its parent's pixels behind itself and,
// when clicked, opens its target through the shell or, failing that, through
// the command registered for ".htm" files. A failed open beeps and says why.
#pragma once

#include "classlib/Controls.h"
#include "classlib/Handles.h"
#include "classlib/String.h"

#include <string>

class CHyperLink : public CStatic {
public:
    CHyperLink() = default;
    ~CHyperLink() override;

    // The address to open (also the tooltip's text). When it is empty at
    // subclassing, the control's text becomes the target.
    void SetURL(const std::wstring &target) { m_target = target; }
    const CString &GetURL() const { return m_target; }

    // Runs the command line registered for ".htm" files and returns WinExec's
    // result. Replaceable so that tests never start a browser.
    using CommandRunner = UINT (*)(const std::wstring &commandLine);
    static void SetCommandRunner(CommandRunner runner);

    // After the parent has given the control the font of a new display scale:
    // the link's fonts from it, the control fitted to its text again, the tip
    // over the new area.
    void OnDpiChanged();

protected:
    // Called by SubclassWindow: notifications on, fonts, fit to text, cursor, tooltip.
    void PreSubclassWindow() override;
    // Called for every message of the control.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Called by the parent dialog for WM_CTLCOLORSTATIC and the click notification.
    bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;
    // Called by our message loops for queued messages: feeds the tooltip.
    BOOL PreTranslateMessage(MSG *msg) override;

    COLORREF m_linkColor = RGB(0, 0, 238);
    COLORREF m_visitedColor = RGB(85, 26, 139);
    COLORREF m_hoverColor = RGB(255, 0, 0);
    bool m_trackingLeave = false;
    bool m_hovering = false;
    bool m_visited = false;
    CString m_target;
    gm::Font m_underlinedFont;
    gm::Font m_plainFont;
    gm::Cursor m_handCursor;
    CToolTipCtrl m_tip;
    UINT_PTR m_hoverTimerId = 100;

private:
    // ShellExecute's result, or the registered command's when the shell failed
    // and the registry names one; > 32 means opened.
    INT_PTR OpenTarget() const;
    void CreateFonts();
    void FitToText();
    void LoadHandCursor();
    void CreateTip();
    void PaintParentBackground(HDC dc) const;
    void OnMouseMove();
    void OnTimer();
    void OnMouseLeave();
    void OnClicked();
};
