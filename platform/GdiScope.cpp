/*
 * Acquires GDI resources in constructors and gives them back in destructors, so the lifetime of
 * each object spans the drawing done with it.
 */
#include "platform/GdiScope.h"

namespace platform {

PaintScope::PaintScope(HWND hwnd, HDC given) noexcept : m_hwnd(hwnd), m_ps(), m_dc(given), m_began(false) {
    if (given) {
        GetClientRect(hwnd, &m_ps.rcPaint);
        m_ps.hdc = given;
        return;
    }
    m_dc = BeginPaint(hwnd, &m_ps);
    m_began = true;
}

PaintScope::~PaintScope() noexcept {
    if (m_began) EndPaint(m_hwnd, &m_ps);
}

WindowDc::WindowDc(HWND hwnd, Area area) noexcept
    : m_hwnd(hwnd), m_dc(area == Area::Window ? GetWindowDC(hwnd) : GetDC(hwnd)) {}

WindowDc::~WindowDc() noexcept {
    if (m_dc) ReleaseDC(m_hwnd, m_dc);
}

}  // namespace platform

CMemoryDC::CMemoryDC(HDC target, const RECT& area) noexcept
    : m_target(target), m_area(area), m_memory(nullptr), m_bitmap(nullptr), m_previous(nullptr), m_origin() {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (!target || width <= 0 || height <= 0) return;
    m_memory = CreateCompatibleDC(target);
    if (!m_memory) return;
    m_bitmap = CreateCompatibleBitmap(target, width, height);
    // With m_memory null again, dc() yields the target and the destructor does nothing.
    if (!m_bitmap) {
        DeleteDC(m_memory);
        m_memory = nullptr;
        return;
    }
    m_previous = SelectObject(m_memory, m_bitmap);
    // For an area starting at (10, 20) the origin becomes (-10, -20), so drawing at (10, 20) hits
    // bitmap pixel (0, 0).
    SetViewportOrgEx(m_memory, -area.left, -area.top, &m_origin);
}

CMemoryDC::~CMemoryDC() noexcept {
    if (!m_memory) return;
    // The shift must go first, or source (0, 0) in the copy would not be the bitmap's corner.
    SetViewportOrgEx(m_memory, m_origin.x, m_origin.y, nullptr);
    BitBlt(m_target, m_area.left, m_area.top, m_area.right - m_area.left, m_area.bottom - m_area.top, m_memory, 0,
           0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(m_memory, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_memory);
}
