#include "classlib/DialogTemplate.h"

#include <cstring>

namespace gm {
namespace {

// Reads the template front to back; any read past the end fails the whole parse.
class Reader {
public:
    Reader(const BYTE *data, size_t size) : m_data(data), m_size(size) {}

    bool Word(WORD *value) { return Read(value, sizeof(*value)); }
    bool Dword(DWORD *value) { return Read(value, sizeof(*value)); }
    bool Short(short *value) { return Read(value, sizeof(*value)); }
    bool Byte(BYTE *value) { return Read(value, sizeof(*value)); }
    bool Skip(size_t bytes) {
        if (bytes > m_size - m_at) return false;
        m_at += bytes;
        return true;
    }
    // Items start on a DWORD boundary from the template's start.
    bool AlignToDword() { return Skip((4 - m_at % 4) % 4); }
    // A null-terminated string of WCHARs.
    bool String(std::wstring *text) {
        for (;;) {
            WORD ch = 0;
            if (!Word(&ch)) return false;
            if (ch == 0) return true;
            if (text) text->push_back(static_cast<wchar_t>(ch));
        }
    }
    // A name or an ordinal: 0 for none, 0xFFFF and a number, or a string.
    bool NameOrOrdinal() {
        WORD first = 0;
        if (!Word(&first)) return false;
        if (first == 0) return true;
        if (first == 0xFFFF) return Skip(sizeof(WORD));
        return String(nullptr);
    }

private:
    bool Read(void *value, size_t bytes) {
        if (bytes > m_size - m_at) return false;
        std::memcpy(value, m_data + m_at, bytes);
        m_at += bytes;
        return true;
    }

    const BYTE *m_data;
    size_t m_size;
    size_t m_at = 0;
};

RECT UnitsRect(short x, short y, short cx, short cy) { return {x, y, x + cx, y + cy}; }

} // namespace

std::optional<DialogTemplateLayout> ParseDialogTemplateEx(const BYTE *data, size_t size) {
    if (!data) return std::nullopt;
    Reader r(data, size);
    DialogTemplateLayout layout;
    WORD version = 0, signature = 0, count = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    if (!r.Word(&version) || !r.Word(&signature) || version != 1 || signature != 0xFFFF) return std::nullopt;
    if (!r.Dword(&helpId) || !r.Dword(&layout.exStyle) || !r.Dword(&layout.style) || !r.Word(&count) || !r.Short(&x) ||
        !r.Short(&y) || !r.Short(&cx) || !r.Short(&cy))
        return std::nullopt;
    layout.units = {cx, cy};
    if (!r.NameOrOrdinal() || !r.NameOrOrdinal() || !r.String(nullptr)) return std::nullopt; // menu, class, title
    if (layout.style & DS_SETFONT) {
        if (!r.Word(&layout.pointSize) || !r.Word(&layout.weight) || !r.Byte(&layout.italic) ||
            !r.Byte(&layout.charset) || !r.String(&layout.face))
            return std::nullopt;
    }
    for (WORD i = 0; i < count; ++i) {
        DialogTemplateItem item;
        DWORD itemHelpId = 0, itemExStyle = 0;
        WORD extra = 0;
        if (!r.AlignToDword() || !r.Dword(&itemHelpId) || !r.Dword(&itemExStyle) || !r.Dword(&item.style) ||
            !r.Short(&x) || !r.Short(&y) || !r.Short(&cx) || !r.Short(&cy) || !r.Dword(&item.id))
            return std::nullopt;
        item.units = UnitsRect(x, y, cx, cy);
        // Class and title, then the creation data the control receives.
        if (!r.NameOrOrdinal() || !r.NameOrOrdinal() || !r.Word(&extra) || !r.Skip(extra)) return std::nullopt;
        layout.items.push_back(item);
    }
    return layout;
}

RECT DialogUnitsToPixels(const RECT &units, SIZE baseUnits) {
    auto across = [&](LONG v) { return ::MulDiv(v, baseUnits.cx, 4); };
    auto down = [&](LONG v) { return ::MulDiv(v, baseUnits.cy, 8); };
    // The size is mapped, not the far edge: a control keeps its width at any position.
    const LONG left = across(units.left), top = down(units.top);
    return {left, top, left + across(units.right - units.left), top + down(units.bottom - units.top)};
}

} // namespace gm
