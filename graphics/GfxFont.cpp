/*
 * Creates and destroys font records in library memory; a record whose library font cannot be made
 * is freed at once.
 */
#include "graphics/GfxFont.h"

#include "graphics/GfxOps.h"

CGfxFont* CGfxFont::Create(const wchar_t* family, int style, float size) noexcept {
    auto* font = static_cast<CGfxFont*>(GfxAlloc(sizeof(CGfxFont)));
    if (!font) return nullptr;
    // GfxAlloc is not relied on to clear memory, so each field is set.
    font->m_hFont = nullptr;
    font->m_style = style;
    font->m_size = size;
    GfxCreateFont(&font->m_hFont, family, style);
    if (!font->m_hFont) {
        GfxFree(font);
        return nullptr;
    }
    return font;
}

void CGfxFont::Destroy(CGfxFont* font) noexcept {
    if (!font) return;
    if (font->m_hFont) GfxDeleteFont(font->m_hFont);
    GfxFree(font);
}
