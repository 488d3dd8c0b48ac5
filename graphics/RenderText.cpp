/*
 * Draws one string, aligned inside the node's rectangle, over an optional background colour. The
 * constructor turns the skin attributes into members, and Paint and MeasureText each build a
 * temporary font from the same face, style and size, so a measurement matches what is drawn.
 * SetText swaps the string and can measure it with a caller's DC instead. Neither kind of
 * measurement changes the node's size, which is left to the caller.
 */
#include "graphics/RenderText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "graphics/ParseColor.h"
#include "graphics/SkinLoadLog.h"
#include "graphics/SkinXml.h"
#include "platform/DebugTrace.h"

namespace {

// Largest accepted "fontSize"; 1000 itself still passes, 1001 is ignored.
constexpr float kMaxFontSize = 1000.0f;

// Calls word(text, length) for each blank-separated word of text.
template <class F>
void ForEachWord(const char* text, F&& word) {
    // A missing attribute arrives as null and yields no words.
    if (!text) return;
    for (const char* p = text; *p;) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        // The test drops the empty word that trailing blanks leave: "Bold  Italic " calls word for
        // "Bold" (4) and "Italic" (6), then reaches the end with p equal to start.
        if (p > start) word(start, static_cast<size_t>(p - start));
    }
}

// Compares without regard to case. The word is not terminated at its end, so the lengths are
// compared first; without that "Bo" would match "Bold", as only two characters would be looked at.
bool WordIs(const char* word, size_t length, const char* keyword) {
    return strlen(keyword) == length && _strnicmp(word, keyword, length) == 0;
}

}  // namespace

RenderText::RenderText(const TiXmlElement* element) noexcept : RenderObject(element) {
    if (!element) return;
    try {
        SkinAttributeText(element, "value", &m_strValue);
        SkinAttributeText(element, "fontFace", &m_strFontFace);
    } catch (const std::bad_alloc&) {
        // Both strings are emptied, so a failure halfway does not leave a text without the font
        // face meant for it.
        m_strValue.clear();
        m_strFontFace.clear();
    }
    SkinAttributeColor(element, "backgroundColor", &m_crBackground);
    SkinAttributeColor(element, "foregroundColor", &m_crForeground);
    SkinAttributeColor(element, "foregroundColor2", &m_crForeground2);
    if (const char* size = element->Attribute("fontSize")) {
        // atof gives 0 for text that does not start with a number, so "abc" fails the range test
        // and the default of 12 stays, while "14px" is read as 14.
        const double value = atof(size);
        if (std::isfinite(value) && value > 0 && value <= kMaxFontSize) m_fFontSize = static_cast<float>(value);
        else SkinTrace(L"skin fontSize=\"%hs\" is no usable size: ignored", size);
    }
    ForEachWord(element->Attribute("fontStyle"), [&](const char* w, size_t n) {
        if (WordIs(w, n, "Bold")) m_nFontStyle |= kGfxFontBold;
        else if (WordIs(w, n, "Italic")) m_nFontStyle |= kGfxFontItalic;
    });
    if (const char* alignment = element->Attribute("textAlignment")) {
        // Words set one axis each and the other stays centred: "right" gives 2 and 1, "right
        // bottom" gives 2 and 2. Of two words for the same axis the later one wins.
        m_nHAlign = m_nVAlign = 1;
        ForEachWord(alignment, [&](const char* w, size_t n) {
            if (WordIs(w, n, "left")) m_nHAlign = 0;
            else if (WordIs(w, n, "center")) m_nHAlign = 1;
            else if (WordIs(w, n, "right")) m_nHAlign = 2;
            else if (WordIs(w, n, "top")) m_nVAlign = 0;
            else if (WordIs(w, n, "vcenter")) m_nVAlign = 1;
            else if (WordIs(w, n, "bottom")) m_nVAlign = 2;
        });
    }
    m_bAutoSize = SkinAttributeIs(element, "autoSize", "true");
}

const char* RenderText::GetClassName() const noexcept { return "RenderText"; }

bool RenderText::MeasureText(SIZE* size) const noexcept {
    if (!size || m_strValue.empty()) return false;
    // Measuring needs a canvas handle but draws nothing, so one pixel is enough.
    CGfxCanvas scratch;
    if (!scratch.Create(1, 1)) return false;
    // Keep these arguments the same as in Paint, or the measured size no longer fits the drawn
    // text.
    CGfxFont* font = CGfxFont::Create(m_strFontFace.empty() ? nullptr : m_strFontFace.c_str(), m_nFontStyle, m_fFontSize);
    const bool measured = font && CanvasMeasureText(scratch.Handle(), m_strValue.c_str(), font, size);
    CGfxFont::Destroy(font);
    return measured;
}

void RenderText::Paint(RenderPaintContext* context) noexcept {
    if (!m_bVisible || !context || !context->canvas) return;
    const GfxHandle canvas = context->canvas->Handle();
    const RectF box = {0, 0, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight)};
    // The top byte is alpha; at zero the fill is skipped and whatever the parent drew stays
    // visible.
    if (m_crBackground >> 24) {
        const GfxColor fill = SwapRedBlue(m_crBackground);
        CanvasFillRect(canvas, &box, &fill, 1);
    }
    if (!m_strValue.empty()) {
        CGfxFont* font = CGfxFont::Create(m_strFontFace.empty() ? nullptr : m_strFontFace.c_str(), m_nFontStyle,
                                          m_fFontSize);
        // Without a font only the text is left out; the background is already drawn and the
        // children still follow.
        if (font) {
            CGfxPaint paint;
            GfxSetTextAlign(paint.m_hPaint, m_nHAlign);
            paint.m_lineAlign = m_nVAlign;
            const DWORD c = m_bUseForeground ? m_crForeground : m_crForeground2;
            // Takes 0xAABBGGRR apart: 0x80332211 gives alpha 0x80, red 0x11, green 0x22 and blue
            // 0x33.
            GfxSetPaintArgb(paint.m_hPaint, (c >> 24) & 0xFF, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            CanvasDrawString(canvas, m_strValue.c_str(), static_cast<int>(m_strValue.size()), &box, &paint, font);
            CGfxFont::Destroy(font);
        }
    }
    RenderObject::Paint(context);
}

// Changes the string only: it asks for no repaint, so the new text shows at the next paint.
void RenderText::SetText(const wchar_t* text, HDC dc, SIZE* size) noexcept {
    try {
        if (text) m_strValue = text;
        else m_strValue.clear();
    } catch (const std::bad_alloc&) {
        m_strValue.clear();
        DebugTrace(L"RenderText::SetText: out of memory, text cleared");
    }
    // In the other cases *size is not written, so a caller that reads it afterwards must set it
    // beforehand.
    if (dc && size && m_bAutoSize && !m_strValue.empty()) {
        GetTextExtentPoint32W(dc, m_strValue.c_str(), static_cast<int>(m_strValue.size()), size);
    }
}
