#pragma once
// A font as the program keeps it: the library's font handle with style and size. It lives in
// memory of the drawing library (GfxAlloc); whoever creates one destroys it.
#include "host/GfxTypes.h"
#include "platform/UniqueHandle.h"

struct CGfxFont {
    GfxHandle m_hFont;  // the library's font; first, the library writes it there
    int m_style;        // kGfxFontBold | kGfxFontItalic, 0 regular
    float m_size;       // pixels; text is drawn at the size truncated to an integer

    // A font of the family (an installed one when it is missing); null without the library.
    static CGfxFont* Create(const wchar_t* family, int style, float size) noexcept;
    static void Destroy(CGfxFont* font) noexcept;
};

// A font owned by its holder, destroyed with it.
using UniqueGfxFont = platform::UniqueHandle<CGfxFont*, CGfxFont::Destroy>;
