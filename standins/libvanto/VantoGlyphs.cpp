// Glyphs kept per font, and the single-line layout GDI+ gives them.
#include "standins/libvanto/VantoGlyphs.h"

#include <climits>
#include <cmath>
#include <cwctype>
#include <new>

#include "standins/libvanto/VantoPixels.h"

namespace vanto {

namespace {

constexpr int kPageBits = 8;                     // glyphs are kept in pages of 256 characters
constexpr int kPages = 0x10000 >> kPageBits;
constexpr int kNoWrap = Gdiplus::StringFormatFlagsNoWrap;
constexpr int kNoClip = Gdiplus::StringFormatFlagsNoClip;

struct Glyph {
    bool known = false;   // asked for
    bool failed = false;  // GDI had no answer: the text is GDI+'s to draw
    short originX = 0;    // black box relative to the pen, y up
    short originY = 0;
    WORD boxWidth = 0;
    WORD boxHeight = 0;
    short advanceX = 0;   // pen movement to the next glyph
    short advanceY = 0;
    DWORD offset = 0;     // of its coverage rows in GlyphSet::coverage
    DWORD size = 0;       // bytes of coverage; 0 for a glyph without pixels
};

}  // namespace

struct GlyphSet {
    HDC dc = nullptr;                   // owned, with font selected
    HFONT font = nullptr;               // owned, the GDI font GDI+ draws this font with
    HGDIOBJ oldFont = nullptr;          // dc's font before, put back before dc is deleted
    int ascent = 0;                     // of font, pixels
    int height = 0;
    Glyph* pages[kPages] = {};          // owned, each null until a character of it is asked for
    std::vector<BYTE> coverage;         // every known glyph's rows, 0 to 64 per pixel, rows of 4-byte multiples
    std::vector<BYTE> mask;             // scratch: the coverage of the text being drawn
};

namespace {

// GDI+'s rounding of a coordinate to a whole pixel.
int RoundPixel(float v) noexcept {
    return static_cast<int>(std::floor(static_cast<float>(static_cast<double>(v) + 0.5)));
}

int TextLength(const wchar_t* text, int length) noexcept {
    if (length >= 0) return length;
    int n = 0;
    while (text[n] && n < INT_MAX) ++n;
    return n;
}

// Characters GDI+ draws as they are: it drops non-printing ones and breaks lines at '\n'.
bool AllPrintable(const wchar_t* text, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        const wchar_t ch = text[i];
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000) || !iswprint(ch)) return false;
    }
    return true;
}

// The GDI font GDI+ realises for a font at its size: the font's own description at the em
// height rounded, with the average width the unscaled face reports.
bool RealiseFont(GlyphSet* set, const SizedFont& sized) noexcept {
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&scratch);
    LOGFONTW lf = {};
    if (sized.font->GetLogFontW(&g, &lf) != Gdiplus::Ok) return false;
    lf.lfHeight = -RoundPixel(sized.em);
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    set->dc = CreateCompatibleDC(nullptr);
    if (!set->dc) return false;
    HFONT unscaled = CreateFontIndirectW(&lf);
    if (!unscaled) return false;
    TEXTMETRICW tm = {};
    HGDIOBJ old = SelectObject(set->dc, unscaled);
    const BOOL measured = GetTextMetricsW(set->dc, &tm);
    SelectObject(set->dc, old);
    DeleteObject(unscaled);
    if (!measured) return false;
    lf.lfWidth = tm.tmAveCharWidth;
    set->font = CreateFontIndirectW(&lf);
    if (!set->font) return false;
    set->oldFont = SelectObject(set->dc, set->font);
    if (!GetTextMetricsW(set->dc, &tm)) return false;
    set->ascent = tm.tmAscent;
    set->height = tm.tmHeight;
    return true;
}

GlyphSet* Glyphs(SizedFont* sized) noexcept {
    if (sized->glyphs) return sized->glyphs;
    if (!sized->font) return nullptr;
    auto* set = new (std::nothrow) GlyphSet();
    if (!set) return nullptr;
    if (!RealiseFont(set, *sized)) {
        DeleteGlyphSet(set);
        return nullptr;
    }
    sized->glyphs = set;
    return set;
}

Glyph* Find(GlyphSet* set, wchar_t ch) noexcept {
    Glyph*& page = set->pages[ch >> kPageBits];
    if (!page) page = new (std::nothrow) Glyph[1 << kPageBits]();
    return page ? &page[ch & ((1 << kPageBits) - 1)] : nullptr;
}

void Load(GlyphSet* set, wchar_t ch, Glyph* glyph) {
    glyph->known = true;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm = {};
    const DWORD size = GetGlyphOutlineW(set->dc, ch, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) {
        glyph->failed = true;
        return;
    }
    if (size != 0) {
        const size_t offset = set->coverage.size();
        set->coverage.resize(offset + size);
        if (GetGlyphOutlineW(set->dc, ch, GGO_GRAY8_BITMAP, &gm, size, &set->coverage[offset], &identity) == GDI_ERROR) {
            set->coverage.resize(offset);
            glyph->failed = true;
            return;
        }
        glyph->offset = static_cast<DWORD>(offset);
        glyph->size = size;
    }
    glyph->originX = static_cast<short>(gm.gmptGlyphOrigin.x);
    glyph->originY = static_cast<short>(gm.gmptGlyphOrigin.y);
    glyph->boxWidth = static_cast<WORD>(gm.gmBlackBoxX);
    glyph->boxHeight = static_cast<WORD>(gm.gmBlackBoxY);
    glyph->advanceX = gm.gmCellIncX;
    glyph->advanceY = gm.gmCellIncY;
}

// Every glyph of the text known and drawable.
bool Prepare(GlyphSet* set, const wchar_t* text, int n) noexcept {
    try {
        for (int i = 0; i < n; ++i) {
            Glyph* glyph = Find(set, text[i]);
            if (!glyph) return false;
            if (!glyph->known) Load(set, text[i], glyph);
            if (glyph->failed) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const Glyph& At(const GlyphSet* set, wchar_t ch) noexcept {
    return set->pages[ch >> kPageBits][ch & ((1 << kPageBits) - 1)];
}

// GDI's extent of the first n characters: the glyphs' advances, as GetTextExtentExPoint sums them.
int Extent(const GlyphSet* set, const wchar_t* text, int n) noexcept {
    int width = 0;
    for (int i = 0; i < n; ++i) width += At(set, text[i]).advanceX;
    return width;
}

// How many characters fit in limit pixels, as GetTextExtentExPoint counts them.
int Fit(const GlyphSet* set, const wchar_t* text, int n, int limit) noexcept {
    long long width = 0;
    for (int i = 0; i < n; ++i) {
        width += At(set, text[i]).advanceX;
        if (width > limit) return i;
    }
    return n;
}

// The default margin GDI+ keeps on either side of a text: a sixth of the em.
float Margin(const SizedFont& sized) noexcept { return static_cast<float>(sized.em / 6.0); }

// The glyphs of text[0, n) with the pen starting at (x, y): their coverage added up in a
// mask and drawn in the colour.
void DrawGlyphs(Canvas* c, GlyphSet* set, const wchar_t* text, int n, int x, int y, Gdiplus::ARGB color) {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    int penX = x, penY = y;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = At(set, text[i]);
        if (g.size != 0) {
            const int left = penX + g.originX, top = penY - g.originY;
            if (left < minX) minX = left;
            if (top < minY) minY = top;
            if (left + g.boxWidth > maxX) maxX = left + g.boxWidth;
            if (top + g.boxHeight > maxY) maxY = top + g.boxHeight;
        }
        penX += g.advanceX;
        penY += g.advanceY;
    }
    if (minX == INT_MAX) return;
    const int width = maxX - minX, height = maxY - minY;
    set->mask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    penX = x;
    penY = y;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = At(set, text[i]);
        if (g.size != 0) {
            const int left = penX + g.originX - minX, top = penY - g.originY - minY;
            const int stride = (g.boxWidth + 3) & ~3;
            const BYTE* rows = &set->coverage[g.offset];
            for (int row = 0; row < g.boxHeight; ++row) {
                const BYTE* from = rows + row * stride;
                BYTE* to = &set->mask[static_cast<size_t>(top + row) * static_cast<size_t>(width) + static_cast<size_t>(left)];
                for (int col = 0; col < g.boxWidth; ++col) {
                    const int sum = to[col] + from[col];
                    to[col] = static_cast<BYTE>(sum > 64 ? 64 : sum);
                }
            }
        }
        penX += g.advanceX;
        penY += g.advanceY;
    }
    BlendCoverage(c, set->mask.data(), minX, minY, width, height, color);
}

}  // namespace

void DeleteGlyphSet(GlyphSet* set) noexcept {
    if (!set) return;
    if (set->dc && set->oldFont) SelectObject(set->dc, set->oldFont);
    if (set->dc) DeleteDC(set->dc);
    if (set->font) DeleteObject(set->font);
    for (Glyph* page : set->pages) delete[] page;
    delete set;
}

bool DrawStringDirect(Canvas* c, SizedFont* font, const wchar_t* text, int length, const RectF& box,
                      const Paint& paint, int lineAlign, int formatFlags) noexcept {
    if (!c->direct || !c->wholeShift || (formatFlags & ~(kNoWrap | kNoClip)) != 0 || !(formatFlags & kNoWrap)) return false;
    if (paint.textOption && paint.textOption->outline > 0) return false;
    if (!IsWholePixel(box.x) || !IsWholePixel(box.y) || !IsWholePixel(box.width) || !IsWholePixel(box.height) ||
        box.width < 0 || box.height < 0) {
        return false;
    }
    const int n = TextLength(text, length);
    if (!AllPrintable(text, n)) return false;
    GlyphSet* set = Glyphs(font);
    if (!set || !Prepare(set, text, n) || !DeviceClip(c)) return false;
    try {
        // The layout box loses the margins; one too narrow for them shows nothing, and a width
        // of 0 means no limit.
        const float margin = Margin(*font);
        float room = box.width;
        if (room >= 0.5f) {
            room = static_cast<float>(room - margin * 2.0);
            if (room < 0.5f) return true;
        }
        const int limit = static_cast<int>(room) != 0 ? static_cast<int>(room) : INT_MAX;
        const int fit = Fit(set, text, n, limit);
        if (fit == 0) return true;
        // A text cut short loses the spaces it ends with.
        int end = fit;
        if (fit < n) {
            while (end > 0 && text[end - 1] == L' ') --end;
        }
        const float lineWidth = static_cast<float>(Extent(set, text, end));
        float left = margin;
        if (paint.textAlign == 1) left = margin + room / 2 - lineWidth / 2;
        else if (paint.textAlign == 2) left = margin + room - lineWidth;
        const float lineHeight = static_cast<float>(set->height);
        float offset = 0;
        if (lineAlign == 1) offset = (box.height - lineHeight) / 2;
        else if (lineAlign == 2) offset = box.height - lineHeight;
        const float top = box.y + offset;
        const float penX = box.x + left;
        const float penY = top + static_cast<float>(set->ascent);
        DrawGlyphs(c, set, text, end, RoundPixel(penX + static_cast<float>(c->shiftX)),
                   RoundPixel(penY + static_cast<float>(c->shiftY)), paint.color);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool MeasureStringDirect(Canvas* c, SizedFont* font, const wchar_t* text, int length, RectF* out) noexcept {
    if (c && (!c->direct || !c->wholeShift)) return false;
    const int n = TextLength(text, length);
    if (!AllPrintable(text, n)) return false;
    GlyphSet* set = Glyphs(font);
    if (!set || !Prepare(set, text, n)) return false;
    // Unlimited: every character fits and the trailing spaces count.
    const float width = static_cast<float>(Extent(set, text, n));
    *out = RectF{0, 0, static_cast<float>(width + Margin(*font) * 2.0), static_cast<float>(set->height)};
    return true;
}

}  // namespace vanto
