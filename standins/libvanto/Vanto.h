#pragma once
// Internal objects of the drawing library. Every handle the library hands out points at one
// of these; the magic word lets an operation refuse a handle of the wrong sort.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <vector>

#include "host/GfxTypes.h"

#define VANTO_API extern "C"

namespace vanto {

enum Magic : DWORD {
    kMagicCanvas = 0x564E4143,   // "CANV"
    kMagicPaint = 0x544E4950,    // "PINT"
    kMagicFont = 0x544E4F46,     // "FONT"
    kMagicBitmap = 0x504D5442,   // "BTMP"
    kMagicFrames = 0x534D5246,   // "FRMS"
    kMagicTextOpt = 0x54504F54,  // "TOPT"
};

// GDI+ starts on the first operation that needs it, never from DllMain.
bool EnsureGdiplus() noexcept;

struct Canvas {
    DWORD magic = kMagicCanvas;
    int width = 0;                       // pixels
    int height = 0;
    DWORD* pixels = nullptr;             // owned, width x height premultiplied ARGB rows, top-down
    Gdiplus::Bitmap* surface = nullptr;  // owned, over pixels: GDI+ and the direct operations share them
    Gdiplus::Graphics* g = nullptr;      // owned, draws on surface
    // What the direct operations (VantoPixels.cpp) know of g's state, kept by the operations
    // that change it.
    bool direct = true;            // false: GDI+ draws everything (TAMREL_VANTO_GDIPLUS=1 at creation)
    bool wholeShift = true;        // the transform is a translation by whole pixels
    int shiftX = 0;                // that translation, world to device
    int shiftY = 0;
    bool clipKnown = false;        // clipRects holds g's clip
    std::vector<RECT> clipRects;   // g's clip in device pixels, cut to the surface
};

struct TextOption {
    DWORD magic = kMagicTextOpt;
    float outline = 0;  // width in pixels of an outline drawn around each glyph, 0 none
};

struct Paint {
    DWORD magic = kMagicPaint;
    Gdiplus::ARGB color = 0xFF000000;  // fill and text colour
    int textAlign = 0;                 // 0 near, 1 centre, 2 far
    int option = 0;                    // 1: anti-aliased text, 0: the platform's default
    TextOption* textOption = nullptr;  // borrowed, null none
};

// The GDI+ font last made for a family at one size, kept for the next text at that size:
// making one costs about as much as drawing a short text (GDI+ realises the font in a
// device context of its own to read its metrics).
struct GlyphSet;

struct SizedFont {
    Gdiplus::Font* font = nullptr;    // owned, null until made
    float em = 0;                     // its size in pixels
    GlyphSet* glyphs = nullptr;       // owned, the same font's glyphs for direct text; null until needed
};

struct Font {
    DWORD magic = kMagicFont;
    Gdiplus::FontFamily* family = nullptr;     // owned, an installed family (after fallback)
    int style = 0;                             // 1 bold, 2 italic
    int coversCjk = -1;                        // family has CJK glyphs: 1 yes, 0 no, -1 not yet known
    SizedFont sized;                           // in family
    Gdiplus::FontFamily* cjkFamily = nullptr;  // owned substitute for CJK text, null until needed
    SizedFont cjkSized;                        // in cjkFamily
};

struct Bitmap {
    DWORD magic = kMagicBitmap;
    Gdiplus::Bitmap* bmp = nullptr;  // owned; may wrap caller memory (pixels bitmaps)
    // The pixels bmp draws from, when they are premultiplied ARGB rows of width x 4 bytes
    // (owned or the caller's): direct drawing reads them; null when only GDI+ can.
    const DWORD* pixels = nullptr;
    void* ownPixels = nullptr;       // owned memory behind bmp, freed after it; null when none
};

// A decoded frame image: every frame as its own bitmap, so selecting a frame never decodes.
struct Frames {
    DWORD magic = kMagicFrames;
    std::vector<Bitmap*> frames;  // owned, at least one
    std::vector<int> delays;      // milliseconds, one per frame
    int loopCount = 0;            // 0 endless
    int current = 0;              // the frame drawn through GfxGetFrameBitmap
};

template <class T>
T* As(GfxHandle h, DWORD magic) noexcept {
    T* p = static_cast<T*>(h);
    return p && p->magic == magic ? p : nullptr;
}

inline Canvas* AsCanvas(GfxHandle h) noexcept { return As<Canvas>(h, kMagicCanvas); }
inline Paint* AsPaint(GfxHandle h) noexcept { return As<Paint>(h, kMagicPaint); }
inline Font* AsFont(GfxHandle h) noexcept { return As<Font>(h, kMagicFont); }
inline Bitmap* AsBitmap(GfxHandle h) noexcept { return As<Bitmap>(h, kMagicBitmap); }
inline Frames* AsFrames(GfxHandle h) noexcept { return As<Frames>(h, kMagicFrames); }
inline TextOption* AsTextOption(GfxHandle h) noexcept { return As<TextOption>(h, kMagicTextOpt); }

// The bitmap an image handle of a kind draws as: the current frame of frame images.
const Bitmap* DrawableImage(GfxHandle image) noexcept;
Gdiplus::Bitmap* DrawableBitmap(GfxHandle image, int kind) noexcept;

Gdiplus::RectF ToGdi(const RectF& r) noexcept;
Gdiplus::CombineMode ToCombineMode(int mode) noexcept;

}  // namespace vanto
