// Owner types for every Win32 handle the program creates or receives.
//
// Each owner is move-only, releases its handle the way its kind demands (icons
// with DestroyIcon, bitmaps and pens with DeleteObject, ...), and never converts
// to the raw handle implicitly: get() lends it, release() gives it away.
// Every live owned handle is counted per kind, so tests can prove that a long
// run of operations gives back everything it took (Wine's GetGuiResources
// answers 0 and cannot).
#pragma once

#include <windows.h>

#include <utility>

namespace gm {

enum class HandleKind {
    Bitmap,
    Pen,
    Brush,
    Font,
    Palette,
    Icon,
    Cursor,
    MemoryDC,
    WindowDC,
    ImageList,
    File,
    Internet,
    Module,
    Count
};

// Live handles of one kind (or of all kinds) held by owner types right now.
long LiveHandles(HandleKind kind);
long LiveHandles();

namespace detail {
void CountHandle(HandleKind kind, int delta);
}

template <typename H, HandleKind K, BOOL(WINAPI *Free)(H)> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H h) : h_(h) {
        if (h_) detail::CountHandle(K, +1);
    }
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle &&o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueHandle &operator=(UniqueHandle &&o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;

    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Gives the handle away: the caller (or the control it is handed to) now frees it.
    H release() {
        if (h_) detail::CountHandle(K, -1);
        return std::exchange(h_, nullptr);
    }
    void reset(H h = nullptr) {
        if (h_ == h) return;
        if (h_) {
            Free(h_);
            detail::CountHandle(K, -1);
        }
        h_ = h;
        if (h_) detail::CountHandle(K, +1);
    }

private:
    H h_ = nullptr;
};

namespace detail {
template <typename T> BOOL WINAPI DeleteTyped(T h) { return DeleteObject(h); }
} // namespace detail

using Bitmap = UniqueHandle<HBITMAP, HandleKind::Bitmap, detail::DeleteTyped<HBITMAP>>;
using Pen = UniqueHandle<HPEN, HandleKind::Pen, detail::DeleteTyped<HPEN>>;
using Brush = UniqueHandle<HBRUSH, HandleKind::Brush, detail::DeleteTyped<HBRUSH>>;
using Font = UniqueHandle<HFONT, HandleKind::Font, detail::DeleteTyped<HFONT>>;
using Palette = UniqueHandle<HPALETTE, HandleKind::Palette, detail::DeleteTyped<HPALETTE>>;
using Icon = UniqueHandle<HICON, HandleKind::Icon, DestroyIcon>;
using Cursor = UniqueHandle<HCURSOR, HandleKind::Cursor, DestroyCursor>;
using MemoryDC = UniqueHandle<HDC, HandleKind::MemoryDC, DeleteDC>;
// A kernel object handle; CreateFileW's INVALID_HANDLE_VALUE must not be wrapped.
using File = UniqueHandle<HANDLE, HandleKind::File, CloseHandle>;
using Module = UniqueHandle<HMODULE, HandleKind::Module, FreeLibrary>;

// GetDC/ReleaseDC for a window (null: the whole screen) for one scope.
class WindowDC {
public:
    explicit WindowDC(HWND wnd = nullptr) : wnd_(wnd), dc_(GetDC(wnd)) {
        if (dc_) detail::CountHandle(HandleKind::WindowDC, +1);
    }
    ~WindowDC() {
        if (dc_) {
            ReleaseDC(wnd_, dc_);
            detail::CountHandle(HandleKind::WindowDC, -1);
        }
    }
    WindowDC(const WindowDC &) = delete;
    WindowDC &operator=(const WindowDC &) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND wnd_;
    HDC dc_;
};

// BeginPaint/EndPaint for one WM_PAINT of a window.
class PaintDC {
public:
    explicit PaintDC(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
    ~PaintDC() { EndPaint(wnd_, &ps_); }
    PaintDC(const PaintDC &) = delete;
    PaintDC &operator=(const PaintDC &) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND wnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// Selects an object into a DC for one scope and puts the previous one back.
// A bitmap can be selected into one DC at a time, so it must be deselected
// before the bitmap or the DC goes away.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
    ~SelectScope() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectScope(const SelectScope &) = delete;
    SelectScope &operator=(const SelectScope &) = delete;
    bool ok() const { return old_ && old_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Selects a palette into a DC for one scope and puts the previous one back.
class PaletteScope {
public:
    PaletteScope(HDC dc, HPALETTE pal, BOOL background)
        : dc_(dc), old_(dc && pal ? SelectPalette(dc, pal, background) : nullptr) {}
    ~PaletteScope() {
        if (old_) {
            SelectPalette(dc_, old_, TRUE);
            RealizePalette(dc_);
        }
    }
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;

private:
    HDC dc_;
    HPALETTE old_;
};

// An icon resource of this program at size x size pixels; empty when it cannot be loaded.
Icon LoadIconResource(UINT id, int size);

// A bottom-up BI_RGB DIB section, the orientation GDI itself uses, its pixels
// zero-filled; bits receives their address. Empty when it cannot be made.
Bitmap CreateDibSection(int width, int height, int bitsPerPixel, void **bits);
// An existing file opened to be read (others may read and write it meanwhile); empty when it cannot be.
File OpenForReading(const wchar_t *path);

} // namespace gm
