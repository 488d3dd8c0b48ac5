// Paints, fonts, text options and text drawn and measured.
#include "standins/libvanto/Vanto.h"

#include <new>

#include "standins/libvanto/VantoGlyphs.h"

using namespace vanto;

namespace {

// Installed families tried, in order, when a requested family is not installed.
const wchar_t* const kFallbackFamilies[] = {L"DejaVu Sans", L"WenQuanYi Micro Hei", L"Liberation Sans"};
// Used for text with CJK characters when the requested family has no CJK glyphs.
const wchar_t kCjkFamily[] = L"WenQuanYi Micro Hei";
constexpr int kDefaultFontSize = 12;  // pixels, for text drawn without a size

// Null for a missing or empty name and for a family that is not installed. The caller owns the
// result.
Gdiplus::FontFamily* MakeFamily(const wchar_t* name) {
    if (!name || !*name) return nullptr;
    auto* f = new Gdiplus::FontFamily(name);
    if (f && f->GetLastStatus() == Gdiplus::Ok && f->IsAvailable()) return f;
    delete f;
    return nullptr;
}

// Tries the requested name, then the fallback list, then the generic sans serif, so null means
// that even the last one failed.
Gdiplus::FontFamily* FamilyWithFallback(const wchar_t* name) {
    if (Gdiplus::FontFamily* f = MakeFamily(name)) return f;
    for (const wchar_t* fallback : kFallbackFamilies) {
        if (Gdiplus::FontFamily* f = MakeFamily(fallback)) return f;
    }
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    // The generic family object belongs to GDI+, so a clone is returned that the caller can delete
    // like the others.
    return generic ? generic->Clone() : nullptr;
}

bool IsCjk(wchar_t ch) {
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFF00 && ch <= 0xFFEF);
}

// A negative length means that the text ends at its null character; otherwise exactly length units
// are examined.
bool HasCjk(const wchar_t* text, int length) {
    for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        if (IsCjk(text[i])) return true;
    }
    return false;
}

// Whether the family has glyphs for the common CJK ideographs.
bool FamilyCoversCjk(const Gdiplus::FontFamily& family) {
    // The family is probed through GDI by name, with the single character U+4E2D standing for all
    // common ideographs. The glyph index tells whether it exists, so the font height chosen here
    // has no effect on the answer.
    wchar_t name[LF_FACESIZE] = {};
    if (family.GetFamilyName(name) != Gdiplus::Ok) return false;
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, name, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyph = 0xFFFF;
    bool covers = GetGlyphIndicesW(dc, L"\x4E2D", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    // The font must be out of the device context before it is deleted, so the old object is
    // selected back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return covers;
}

// A GDI+ font of family at em pixels; a style the family lacks falls back to its regular face.
Gdiplus::Font* MakeSizedFont(const Gdiplus::FontFamily* family, float em, int style) {
    // GDI+ reports a missing style through the status, not an exception. The regular face is tried
    // once after that, and null means that both attempts failed.
    auto* font = new Gdiplus::Font(family, em, style, Gdiplus::UnitPixel);
    if (font && font->GetLastStatus() != Gdiplus::Ok) {
        delete font;
        font = new Gdiplus::Font(family, em, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    }
    if (font && font->GetLastStatus() != Gdiplus::Ok) {
        delete font;
        font = nullptr;
    }
    return font;
}

// Holds one size at a time: drawing in turn at 12 and 14 pixels rebuilds the font and drops its
// glyphs on each change. Family and style are not compared, so one entry must always be used with
// the same pair. A failed font stays null and is tried again at the next call.
SizedFont* CachedSizedFont(SizedFont* cache, const Gdiplus::FontFamily* family, float em, int style) {
    if (cache->font && cache->em == em) return cache;
    DeleteGlyphSet(cache->glyphs);
    cache->glyphs = nullptr;
    delete cache->font;
    cache->font = MakeSizedFont(family, em, style);
    cache->em = em;
    return cache;
}

// The pointers are left as they are, so this is for an entry whose owner is about to be deleted.
void FreeSizedFont(SizedFont* cache) {
    DeleteGlyphSet(cache->glyphs);
    delete cache->font;
}

// The GDI+ font for the text: the font handle's own, kept between texts, or for text drawn
// without a handle one made for this text alone.
class TextFont {
public:
    // Without a handle, CJK text goes straight to the CJK family if it is installed, and nothing
    // is kept afterwards. With a handle, the fonts come from one of its two cache entries, so
    // repeated text at one size creates nothing new.
    TextFont(Font* font, int size, const wchar_t* text, int length) {
        const float em = static_cast<float>(size > 0 ? size : kDefaultFontSize);
        const bool cjk = HasCjk(text, length);
        if (!font) {
            m_ownFamily = cjk ? MakeFamily(kCjkFamily) : nullptr;
            if (!m_ownFamily) m_ownFamily = FamilyWithFallback(nullptr);
            if (m_ownFamily) m_ownFont = MakeSizedFont(m_ownFamily, em, 0);
            m_font = m_ownFont;
            return;
        }
        // Other style bits, such as underline and strikeout, are dropped here.
        const int style = font->style & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic);
        if (cjk) {
            // A negative coversCjk means not examined yet; the probe runs once per font handle, at
            // its first CJK text.
            if (font->coversCjk < 0) font->coversCjk = FamilyCoversCjk(*font->family) ? 1 : 0;
            if (!font->coversCjk && !font->cjkFamily) font->cjkFamily = MakeFamily(kCjkFamily);
            // If the CJK family is not installed either, the text falls through to the requested
            // family.
            if (!font->coversCjk && font->cjkFamily) {
                m_sized = CachedSizedFont(&font->cjkSized, font->cjkFamily, em, style);
                m_font = m_sized->font;
                return;
            }
        }
        m_sized = CachedSizedFont(&font->sized, font->family, em, style);
        m_font = m_sized->font;
    }
    // Only the objects made for a text without a handle are deleted. The font in m_sized stays
    // with its handle for the next text.
    ~TextFont() {
        delete m_ownFont;
        delete m_ownFamily;
    }
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;
    Gdiplus::Font* get() const { return m_font; }
    // The font handle's cache entry behind get(), with its glyphs; null for text without a handle.
    SizedFont* sized() const { return m_font ? m_sized : nullptr; }

private:
    Gdiplus::FontFamily* m_ownFamily = nullptr;  // owned, for text drawn without a font handle
    Gdiplus::Font* m_ownFont = nullptr;          // owned, likewise
    Gdiplus::Font* m_font = nullptr;             // the font to draw with, null when none could be had
    SizedFont* m_sized = nullptr;                // borrowed from the font handle, null without one
};

// Accepts a null paint. The hint is set for either case, so one left by an earlier text does not
// carry over.
void ApplyPaintHint(Gdiplus::Graphics& g, const Paint* p) {
    g.SetTextRenderingHint(p && p->option == 1 ? Gdiplus::TextRenderingHintAntiAliasGridFit
                                               : Gdiplus::TextRenderingHintSystemDefault);
}

}  // namespace

VANTO_API void WINAPI GfxCreatePaint(GfxHandle* out) {
    if (!out) return;
    *out = new (std::nothrow) Paint();
}

VANTO_API void WINAPI GfxDeletePaint(GfxHandle paint) {
    Paint* p = AsPaint(paint);
    if (!p) return;
    p->magic = 0;
    delete p;
}

VANTO_API void WINAPI GfxSetPaintColor(GfxHandle paint, GfxColor color) {
    if (Paint* p = AsPaint(paint)) p->color = color;
}

VANTO_API void WINAPI GfxSetPaintArgb(GfxHandle paint, int a, int r, int g, int b) {
    Paint* p = AsPaint(paint);
    if (!p) return;
    // Only the low eight bits of each value count: 256 becomes 0 and 300 becomes 44, with no
    // clamping.
    p->color = (static_cast<DWORD>(a & 0xFF) << 24) | (static_cast<DWORD>(r & 0xFF) << 16) |
               (static_cast<DWORD>(g & 0xFF) << 8) | static_cast<DWORD>(b & 0xFF);
}

VANTO_API void WINAPI GfxSetTextAlign(GfxHandle paint, int align) {
    // The values 0 to 2 are cast to the GDI+ alignment when text is drawn, so anything else is
    // stored as 0.
    if (Paint* p = AsPaint(paint)) p->textAlign = align >= 0 && align <= 2 ? align : 0;
}

VANTO_API void WINAPI GfxSetPaintOption(GfxHandle paint, int value) {
    if (Paint* p = AsPaint(paint)) p->option = value;
}

VANTO_API void WINAPI GfxCreateTextOption(GfxHandle* cell, float value, int, int) {
    if (!cell) return;
    auto* o = new (std::nothrow) TextOption();
    // Zero stands for no outline, and negative widths are turned into it. The two unnamed
    // arguments have no effect.
    if (o) o->outline = value > 0 ? value : 0;
    *cell = o;
}

// The paint keeps only a pointer. Deleting the paint does not release the option, and releasing
// the option does not clear it from the paint, so the option has to live as long as the paint
// draws with it.
VANTO_API void WINAPI GfxSetPaintTextOption(GfxHandle paint, GfxHandle option) {
    if (Paint* p = AsPaint(paint)) p->textOption = AsTextOption(option);
}

VANTO_API void WINAPI GfxReleaseTextOption(GfxHandle option) {
    TextOption* o = AsTextOption(option);
    if (!o) return;
    o->magic = 0;
    delete o;
}

VANTO_API void WINAPI GfxCreateFont(GfxHandle* cell, const wchar_t* family, int style) {
    if (!cell) return;
    *cell = nullptr;
    if (!EnsureGdiplus()) return;
    auto* f = new (std::nothrow) Font();
    if (!f) return;
    // An unknown or missing family name is not an error, since a fallback takes its place;
    // creation fails only when no family can be had at all.
    f->family = FamilyWithFallback(family);
    f->style = style;
    if (!f->family) {
        delete f;
        return;
    }
    *cell = f;
}

VANTO_API void WINAPI GfxDeleteFont(GfxHandle font) {
    Font* f = AsFont(font);
    if (!f) return;
    f->magic = 0;
    // The two cache entries go together with both families, so no font from this handle may be in
    // use any longer.
    FreeSizedFont(&f->sized);
    FreeSizedFont(&f->cjkSized);
    delete f->cjkFamily;
    delete f->family;
    delete f;
}

// The variant has its own clone of the family and builds its own cache entries, so either font can
// be deleted first. The style given replaces the original's; the two are not combined.
VANTO_API void WINAPI GfxCreateFontVariant(GfxHandle font, GfxHandle* out, int style) {
    if (!out) return;
    *out = nullptr;
    Font* f = AsFont(font);
    if (!f) return;
    auto* v = new (std::nothrow) Font();
    if (!v) return;
    v->family = f->family->Clone();
    v->style = style;
    if (!v->family) {
        delete v;
        return;
    }
    *out = v;
}

// Line height per pixel of font size: multiply by the size text is drawn at.
VANTO_API float WINAPI GfxGetFontHeight(GfxHandle font) {
    Font* f = AsFont(font);
    if (!f) return 0;
    int style = f->style & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic);
    UINT16 em = f->family->GetEmHeight(style);
    // Both values are in the font's design units, so the ratio has no unit: a spacing of 2400 on
    // an em of 2048 gives 1.171875, or 18.75 pixels for text at 16. An em height of 0 gives 0
    // instead of a division by zero.
    return em ? static_cast<float>(f->family->GetLineSpacing(style)) / em : 0;
}

VANTO_API void WINAPI GfxDrawString(GfxHandle canvas, const wchar_t* text, int length, const RectF* box,
                                    GfxHandle paint, int lineAlign, int formatFlags, int trimming, GfxHandle font,
                                    int size) {
    Canvas* c = AsCanvas(canvas);
    Paint* p = AsPaint(paint);
    if (!c || !text || !box || !p || length == 0) return;
    TextFont tf(AsFont(font), size, text, length);
    if (!tf.get()) return;
    const int line = lineAlign >= 0 && lineAlign <= 2 ? lineAlign : 0;
    // The direct way is tried first and needs the glyphs kept with a font handle. Text without a
    // handle, or text it declines, goes through GDI+ below.
    if (tf.sized() && DrawStringDirect(c, tf.sized(), text, length, *box, *p, line, formatFlags)) return;
    Gdiplus::StringFormat format(formatFlags);
    format.SetAlignment(static_cast<Gdiplus::StringAlignment>(p->textAlign));
    format.SetLineAlignment(static_cast<Gdiplus::StringAlignment>(line));
    // Trimming values outside the GDI+ range of 0 to 5 mean no trimming.
    format.SetTrimming(static_cast<Gdiplus::StringTrimming>(trimming >= 0 && trimming <= 5 ? trimming : 0));
    ApplyPaintHint(*c->g, p);
    Gdiplus::SolidBrush brush(Gdiplus::Color(p->color));
    Gdiplus::RectF layout = ToGdi(*box);
    if (p->textOption && p->textOption->outline > 0) {
        Gdiplus::FontFamily family;
        tf.get()->GetFamily(&family);
        Gdiplus::GraphicsPath path;
        // The font was made in pixel units, so its size serves unchanged as the em size of the
        // path.
        path.AddString(text, length, &family, tf.get()->GetStyle(), tf.get()->GetSize(), layout, &format);
        Gdiplus::Pen pen(Gdiplus::Color(p->color), p->textOption->outline);
        c->g->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // The stroke is centred on the glyph edge and the fill goes over its inner half, so an
        // outline of width 4 adds about 2 pixels on each side.
        c->g->DrawPath(&pen, &path);
        c->g->FillPath(&brush, &path);
        // Smoothing is set to none, not to what it was before, so that is the state in which the
        // canvas leaves this branch.
        c->g->SetSmoothingMode(Gdiplus::SmoothingModeNone);
        return;
    }
    c->g->DrawString(text, length, tf.get(), layout, &format, &brush);
}

VANTO_API float WINAPI GfxMeasureString(GfxHandle canvas, const wchar_t* text, int length, RectF* out,
                                        GfxHandle paint, GfxHandle font, int size) {
    if (!out) return 0;
    *out = RectF{0, 0, 0, 0};
    if (!text || length == 0 || !EnsureGdiplus()) return 0;
    TextFont tf(AsFont(font), size, text, length);
    if (!tf.get()) return 0;
    Canvas* c = AsCanvas(canvas);
    // The canvas may be null here, as text can be measured without one.
    if (tf.sized() && MeasureStringDirect(c, tf.sized(), text, length, out)) return out->width;
    // A one-pixel bitmap gives GDI+ a Graphics to measure with when there is no canvas.
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics scratchG(&scratch);
    Gdiplus::Graphics& g = c ? *c->g : scratchG;
    // The hint affects glyph widths, so it is set as for drawing. On a real canvas it stays set
    // afterwards.
    ApplyPaintHint(g, AsPaint(paint));
    // No wrapping, so the width returned is that of the longest line as written.
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::RectF bounds;
    g.MeasureString(text, length, tf.get(), Gdiplus::PointF(0, 0), &format, &bounds);
    *out = RectF{bounds.X, bounds.Y, bounds.Width, bounds.Height};
    return bounds.Width;
}
