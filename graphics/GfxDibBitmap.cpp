/*
 * Reads a GDI bitmap into a pixel buffer, wraps that buffer as a library bitmap to draw on, and
 * copies the pixels back on destruction.
 */
#include "graphics/GfxDibBitmap.h"

#include "graphics/GfxOps.h"
#include "platform/DibSection.h"
#include "platform/GdiScope.h"

CGfxDibBitmap::CGfxDibBitmap(HBITMAP bitmap, int kind) noexcept : m_source(bitmap), m_kind(kind) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    // The constructor is noexcept, so a failed allocation must be caught here or it would end the
    // program.
    try {
        m_pixels.resize(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
    } catch (...) {
        return;
    }
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    BITMAPINFO info = platform::TopDown32Info(m_width, m_height);
    platform::WindowDc screen(nullptr);
    if (!GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(m_height), m_pixels.data(), &info, DIB_RGB_COLORS)) return;
    // A GDI bitmap has no alpha: every pixel is opaque.
    for (DWORD& p : m_pixels) p |= 0xFF000000u;
    GfxCreateBitmapFromPixels(&m_hBitmap, m_width, m_height, 1, m_pixels.data());
}

CGfxDibBitmap::~CGfxDibBitmap() noexcept {
    // The library bitmap goes first, while the buffer it wraps still exists; m_pixels is freed
    // only after this body.
    if (m_hBitmap) GfxDeleteBitmap(m_hBitmap, m_kind);
    if (m_source && !m_pixels.empty()) {
        BITMAPINFO info = platform::TopDown32Info(m_width, m_height);
        platform::WindowDc screen(nullptr);
        SetDIBits(screen.dc(), m_source, 0, static_cast<UINT>(m_height), m_pixels.data(), &info, DIB_RGB_COLORS);
    }
}
