#pragma once
// A paint of the drawing library with the text layout values the program passes with it.
#include "host/GfxTypes.h"

class CGfxPaint {
public:
    CGfxPaint() noexcept;
    ~CGfxPaint() noexcept;
    CGfxPaint(const CGfxPaint&) = delete;
    CGfxPaint& operator=(const CGfxPaint&) = delete;

    GfxHandle m_hPaint = nullptr;  // owned paint, null without the library
    int m_lineAlign = 0;           // 0 top, 1 centre, 2 bottom
    int m_formatFlags = 0;         // kGfxText* bits
    int m_trimming = 0;            // kGfxTrim* value
};
