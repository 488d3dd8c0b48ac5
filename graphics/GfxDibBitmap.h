#pragma once
// A GDI bitmap lent to the drawing library: its pixels are read into a 32-bit top-down
// buffer that a library bitmap wraps. When the scope ends the library bitmap goes and the
// buffer is written back into the GDI bitmap.
//
// Ownership: the scope only borrows the GDI bitmap. Its caller owns it, keeps it alive for the
// whole scope and deletes it afterwards (a platform::UniqueBitmap declared before the scope).
#include <windows.h>
#include <vector>

#include "host/GfxTypes.h"

class CGfxDibBitmap {
public:
    // Does nothing for a null bitmap; kind is the library's image kind of the wrapper. The
    // bitmap stays the caller's.
    CGfxDibBitmap(HBITMAP bitmap, int kind) noexcept;
    ~CGfxDibBitmap() noexcept;
    CGfxDibBitmap(const CGfxDibBitmap&) = delete;
    CGfxDibBitmap& operator=(const CGfxDibBitmap&) = delete;

    GfxHandle Handle() const noexcept { return m_hBitmap; }
    int Kind() const noexcept { return m_kind; }

private:
    HBITMAP m_source;             // borrowed from the caller, who deletes it after the scope
    int m_kind;                   // image kind the library bitmap was made with
    int m_width = 0;              // pixels
    int m_height = 0;
    std::vector<DWORD> m_pixels;  // the buffer the library bitmap wraps, top-down rows
    GfxHandle m_hBitmap = nullptr;  // owned library bitmap, null when none could be made
};
