#pragma once
// A GDI bitmap lent to the drawing library: its pixels are read into a 32-bit top-down
// buffer that a library bitmap wraps. The scope consumes the GDI bitmap: when it ends the
// library bitmap goes, the buffer is written back into the GDI bitmap and that is deleted.
#include <windows.h>
#include <vector>

#include "host/GfxTypes.h"

class CGfxDibBitmap {
public:
    // Does nothing for a null bitmap; kind is the library's image kind of the wrapper.
    CGfxDibBitmap(HBITMAP bitmap, int kind) noexcept;
    ~CGfxDibBitmap() noexcept;
    CGfxDibBitmap(const CGfxDibBitmap&) = delete;
    CGfxDibBitmap& operator=(const CGfxDibBitmap&) = delete;

    GfxHandle Handle() const noexcept { return m_hBitmap; }
    int Kind() const noexcept { return m_kind; }

private:
    HBITMAP m_source;             // owned from construction on, deleted at the end
    int m_kind;                   // image kind the library bitmap was made with
    int m_width = 0;              // pixels
    int m_height = 0;
    std::vector<DWORD> m_pixels;  // the buffer the library bitmap wraps, top-down rows
    GfxHandle m_hBitmap = nullptr;  // owned library bitmap, null when none could be made
};
