// Names in src/controls: CButtonST, the icon button (this header); CHyperLink,
// the hyperlink control (HyperLink.h, its windowless rules in HyperLinkRules.h).
//
// CButtonST: an owner-drawn push button with a small icon left of its caption
// (centred when there is no caption), in a three-dimensional look or a flat
// look that raises a thin border while the mouse is over it.
//
// Attached to an existing button by subclassing, which makes it owner-drawn;
// the parent dialog reflects WM_DRAWITEM back to DrawItem().
#pragma once

#include "classlib/Controls.h"
#include "classlib/Handles.h"

class CButtonST : public CButton {
public:
    CButtonST();
    ~CButtonST() override;

    // Slot 0 is shown while hovered or pressed, slot 1 otherwise (slot 0 when
    // slot 1 is empty). The button owns both icons from here on and destroys
    // them when they are replaced and when the button goes. A null slot-0 icon
    // empties both slots. False when an icon's size cannot be read (the icons
    // are destroyed then).
    bool SetIcons(gm::Icon iconActive, gm::Icon iconNormal);
    // 0: caption left-aligned, 1: caption centred.
    void SetCaptionAlign(BYTE align);
    void SetFlatLook(bool flat);
    // The gap left of the icon and the caption's indent right of it, in
    // pixels: the 96-dpi values scaled to the button's dpi (its owner sets
    // them with the icons).
    static constexpr int kIconMarginAt96 = 3;
    static constexpr int kCaptionIndentAt96 = 8;
    void SetIconMargins(int margin, int captionIndent) {
        m_marginX = margin;
        m_captionIndent = captionIndent;
    }

protected:
    // Called by SubclassWindow: notes the default-button style, turns on owner draw.
    void PreSubclassWindow() override;
    // Called for every message of the button.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Called by the parent dialog for WM_DRAWITEM, WM_CTLCOLORBTN and notifications.
    bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) override;
    // Called by the parent dialog's WM_DRAWITEM: paints the whole button.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    // Fills the face: the active colour while hovered or pressed.
    virtual void PaintFace(HDC dc, const RECT &rc);
    // The flat look's border: sunken while pressed, raised otherwise.
    virtual void PaintEdge(HDC dc, const RECT &rc);

    struct IconSlot {
        gm::Icon icon;
        int width = 0;
        int height = 0;
    };

    int m_marginX = kIconMarginAt96;
    int m_captionIndent = kCaptionIndentAt96;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_disabled = false;
    COLORREF m_faceActive;
    COLORREF m_textActive;
    COLORREF m_faceNormal;
    COLORREF m_textNormal;
    BYTE m_captionAlign = 1;
    bool m_drawBorder = true;
    bool m_flat = true;
    bool m_flatFocus = false;
    IconSlot m_icons[2];
    bool m_isDefault = false;

private:
    void OnMouseMove(WPARAM keys, LPARAM point);
    void LeaveHover();
    void DrawEdges3D(HDC dc, const RECT &rc) const;
    void DrawIcon(HDC dc, const RECT &item, RECT *caption, bool hasCaption) const;
    void DrawCaption(HDC dc, RECT caption, const std::wstring &text) const;
    void ClearIcons();
};
