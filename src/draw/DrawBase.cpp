#include "draw/DrawBase.h"

#include "classlib/Dpi.h"

DrawRecord BlankDrawRecord() {
    DrawRecord record{};
    record.logPen.lopnWidth = {1, 1};
    return record;
}

LOGPEN PenForDpi(const LOGPEN &pen, UINT dpi) {
    LOGPEN scaled = pen;
    scaled.lopnWidth.x = gm::ScaleForDpi(pen.lopnWidth.x, dpi);
    return scaled;
}

CString DrawObjectId(std::uintptr_t address) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    CString id = L"capturescreen:";
    for (int shift = static_cast<int>(sizeof(address)) * 8 - 4; shift >= 0; shift -= 4)
        id.push_back(kDigits[(address >> shift) & 0xF]);
    return id;
}

CDrawBase::CDrawBase(CWnd *owner) : m_record(BlankDrawRecord()), m_owner(owner) {}

CDrawBase::~CDrawBase() = default;

void CDrawBase::Draw(HDC dc) {
    // The new pen and brush go in before the old ones are deleted: the old ones
    // may still be selected into this DC from the last Draw, and a selected
    // object cannot be deleted.
    // One that cannot be made leaves the old one in place, selected as before.
    // The record keeps the 96-dpi width: it carries over to the next object as chosen.
    const UINT dpi = m_owner && m_owner->m_hWnd ? gm::WindowDpi(m_owner->m_hWnd) : gm::kBaseDpi;
    const LOGPEN logPen = PenForDpi(m_record.logPen, dpi);
    if (gm::Pen pen(::CreatePenIndirect(&logPen)); pen) {
        ::SelectObject(dc, pen.get());
        m_pen = std::move(pen);
    }
    if (gm::Brush brush(::CreateBrushIndirect(&m_record.logBrush)); brush) {
        ::SelectObject(dc, brush.get());
        m_brush = std::move(brush);
    }
}

void CDrawBase::OnLButtonDown(UINT flags, POINT point) {
    if (!(flags & MK_LBUTTON)) return;
    m_record.start = point;
    m_record.end = point;
}

void CDrawBase::OnLButtonUp(UINT flags, POINT point) {
    if (flags & MK_LBUTTON) m_record.end = point;
}

CString CDrawBase::GetId() {
    if (m_id.empty()) m_id = DrawObjectId(reinterpret_cast<std::uintptr_t>(this));
    return m_id;
}

void CDrawBase::InvalidateOwner() const {
    if (m_owner && m_owner->m_hWnd) m_owner->Invalidate(TRUE);
}
