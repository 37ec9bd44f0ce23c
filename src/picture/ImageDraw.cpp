// CImage's painting, apart from loading and saving so that a program that never
// paints (glyphmint-cli) does not load msimg32 for AlphaBlend.
#include "picture/Image.h"

#include <utility>

bool CImage::Draw(HDC dst, const RECT &dstRect) const { return Draw(dst, dstRect, RECT{0, 0, m_width, m_height}); }

bool CImage::Draw(HDC dst, const RECT &dstRect, const RECT &srcRect) const {
    if (IsNull() || !dst) return false;
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > m_width || srcRect.bottom > m_height ||
        srcRect.left >= srcRect.right || srcRect.top >= srcRect.bottom)
        return false;
    if (m_hasAlpha) return DrawBlended(dst, dstRect, srcRect);

    gm::MemoryDC mem(::CreateCompatibleDC(dst));
    if (!mem) return false;
    // A bitmap can be selected into one DC at a time: only for this call.
    gm::SelectScope select(mem.get(), m_bitmap.get());
    if (!select.ok()) return false;
    const int oldMode = ::SetStretchBltMode(dst, COLORONCOLOR);
    const BOOL ok = ::StretchBlt(dst, dstRect.left, dstRect.top, dstRect.right - dstRect.left,
                                 dstRect.bottom - dstRect.top, mem.get(), srcRect.left, srcRect.top,
                                 srcRect.right - srcRect.left, srcRect.bottom - srcRect.top, SRCCOPY);
    if (oldMode) ::SetStretchBltMode(dst, oldMode);
    return ok != FALSE;
}

bool CImage::DrawBlended(HDC dst, const RECT &dstRect, const RECT &srcRect) const {
    // AlphaBlend wants premultiplied colours; the held picture keeps its own
    // (the icon engine reads them). The copy is made once per picture, not at
    // every paint.
    if (!m_premultiplied) {
        uint8_t *top = nullptr;
        std::ptrdiff_t step = 0;
        if (!TopRow(&top, &step)) return false;
        void *bits = nullptr;
        gm::Bitmap premultiplied = gm::CreateDibSection(m_width, m_height, 32, &bits);
        const auto rowBytes = DibStride(static_cast<uint64_t>(m_width), 32);
        if (!premultiplied || !bits || !rowBytes) return false;
        const std::ptrdiff_t stride = *rowBytes;
        PremultiplyRows(top, step, static_cast<uint8_t *>(bits) + (m_height - 1) * stride, -stride, m_width, m_height);
        m_premultiplied = std::move(premultiplied);
    }

    gm::MemoryDC mem(::CreateCompatibleDC(dst));
    if (!mem) return false;
    gm::SelectScope select(mem.get(), m_premultiplied.get());
    if (!select.ok()) return false;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dst, dstRect.left, dstRect.top, dstRect.right - dstRect.left, dstRect.bottom - dstRect.top,
                        mem.get(), srcRect.left, srcRect.top, srcRect.right - srcRect.left,
                        srcRect.bottom - srcRect.top, blend) != FALSE;
}
