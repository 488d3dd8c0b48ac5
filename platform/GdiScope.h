#pragma once
// Scope objects for GDI state that must be undone: a paint, a window's device context, an
// object selected into a DC, and a memory DC that double-buffers part of a paint. None of
// them can be copied; each undoes exactly what its constructor did.
#include <windows.h>

namespace platform {

// A paint of one window. With a DC given (WM_PRINTCLIENT, or WM_PAINT with an HDC in
// wParam, which is how window pictures are taken) it paints into that DC over the whole
// client area and leaves the update region alone; otherwise BeginPaint/EndPaint.
class PaintScope {
public:
    PaintScope(HWND hwnd, HDC given) noexcept;
    ~PaintScope() noexcept;
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC dc() const noexcept { return m_dc; }
    // The area to paint, in client coordinates.
    const RECT& area() const noexcept { return m_ps.rcPaint; }

private:
    HWND m_hwnd;       // borrowed, the window being painted
    PAINTSTRUCT m_ps;  // filled by BeginPaint, or the client area for a given DC
    HDC m_dc;          // the DC to draw on, null when BeginPaint failed
    bool m_began;      // BeginPaint ran and EndPaint is owed
};

// GetDC (client area) or GetWindowDC (whole window), released with the window it came from.
class WindowDc {
public:
    enum class Area { Client, Window };
    explicit WindowDc(HWND hwnd, Area area = Area::Client) noexcept;
    ~WindowDc() noexcept;
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC dc() const noexcept { return m_dc; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

private:
    HWND m_hwnd;  // borrowed, the DC's window
    HDC m_dc;     // owned until ReleaseDC, null when none was had
};

// Selects an object into a DC and puts the previous one back.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ object) noexcept
        : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectScope() noexcept {
        if (m_previous) SelectObject(m_dc, m_previous);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC m_dc;            // borrowed
    HGDIOBJ m_previous;  // what was selected before, null when nothing was selected
};

}  // namespace platform

// A memory DC (WTL's name) over a rectangle of a target DC, the double buffer of the
// self-drawn controls: drawing goes to a compatible bitmap whose
// origin is moved so the caller keeps the target's coordinates, and the bitmap is copied to
// the target when the scope ends. Without a bitmap (out of memory) the scope draws straight
// onto the target, so a paint is never lost.
class CMemoryDC {
public:
    CMemoryDC(HDC target, const RECT& area) noexcept;
    ~CMemoryDC() noexcept;
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    HDC dc() const noexcept { return m_memory ? m_memory : m_target; }
    operator HDC() const noexcept { return dc(); }

private:
    HDC m_target;         // borrowed, receives the copy
    RECT m_area;          // in the target's coordinates
    HDC m_memory;         // owned, null when double-buffering failed
    HBITMAP m_bitmap;     // owned, selected into m_memory
    HGDIOBJ m_previous;   // m_memory's original bitmap
    POINT m_origin;       // m_memory's viewport origin before the shift
};
