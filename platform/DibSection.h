#pragma once
// 32-bit top-down DIB sections, the one pixel layout everything here reads and writes: a row
// after row from the top, a DWORD a pixel as 0xAARRGGBB. The surface owns a section selected
// into a memory DC of its own, for drawing by GDI and reading the pixels back. All inline, so
// that the stand-in DLLs and the test support use it without linking the library.
#include <windows.h>

namespace platform {

// The header of a width x height 32-bit top-down DIB without a palette.
inline BITMAPINFO TopDown32Info(int width, int height) noexcept {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A new section of that layout, its pixels in *bits; null (and *bits null) when none was made.
inline HBITMAP CreateTopDown32Dib(int width, int height, DWORD** bits) noexcept {
    if (bits) *bits = nullptr;
    if (!bits || width <= 0 || height <= 0) return nullptr;
    const BITMAPINFO info = TopDown32Info(width, height);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap && !pixels) {
        DeleteObject(bitmap);
        return nullptr;
    }
    *bits = static_cast<DWORD*>(pixels);
    return bitmap;
}

class DibSurface {
public:
    // compatible: the DC the memory DC is made compatible with (null: the screen's).
    DibSurface(int width, int height, HDC compatible = nullptr) noexcept : m_width(width), m_height(height) {
        m_bitmap = CreateTopDown32Dib(width, height, &m_bits);
        if (!m_bitmap) return;
        m_dc = CreateCompatibleDC(compatible);
        if (m_dc) m_old = SelectObject(m_dc, m_bitmap);
    }
    ~DibSurface() noexcept {
        if (m_dc) {
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // False when the section or its DC could not be made; then nothing may be drawn.
    explicit operator bool() const noexcept { return m_dc && m_bits; }
    HDC dc() const noexcept { return m_dc; }
    // The pixels; call GdiFlush before reading what GDI drew.
    DWORD* bits() const noexcept { return m_bits; }
    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

private:
    int m_width, m_height;     // pixels
    DWORD* m_bits = nullptr;   // the section's pixels, null without one
    HBITMAP m_bitmap = nullptr;  // owned
    HDC m_dc = nullptr;        // owned memory DC with m_bitmap selected
    HGDIOBJ m_old = nullptr;   // what m_dc had selected before
};

}  // namespace platform
