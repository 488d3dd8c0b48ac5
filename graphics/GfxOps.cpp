/*
 * Forwards each drawing operation to an entry point of a library loaded at run time. A wrapper
 * clears its output handle or bounds where it has one, then passes a GfxOp to CallGfx, which gets
 * the address from Resolve and calls it. Resolve finds the address by ordinal and remembers the
 * outcome, found or not, until ResetGfxOps clears the table. When the library or an entry is
 * absent, a wrapper does nothing and returns zero, so callers check handles and sizes instead of
 * the library.
 */
#include "graphics/GfxOps.h"

#include "graphics/GfxLibrary.h"

namespace {

// The value indexes kOrdinals, g_entry and g_resolved. A new operation goes in before kOpCount
// with its ordinal at the same position in kOrdinals; a shift of one place would make later
// wrappers call the wrong function.
enum GfxOp {
    kOpCreateCanvas,
    kOpDestroyCanvas,
    kOpDrawCanvasToDC,
    kOpGetTransform,
    kOpSetTransform,
    kOpSetClipRect,
    kOpSetClipRegion,
    kOpGetClip,
    kOpDrawLine,
    kOpDrawRect,
    kOpFillRect,
    kOpDrawString,
    kOpMeasureString,
    kOpDrawImage,
    kOpDrawImageRect,
    kOpCreatePaint,
    kOpDeletePaint,
    kOpSetPaintColor,
    kOpSetPaintArgb,
    kOpSetTextAlign,
    kOpSetPaintOption,
    kOpCreateTextOption,
    kOpSetPaintTextOption,
    kOpReleaseTextOption,
    kOpCreateMatrix,
    kOpDeleteMatrix,
    kOpGetMatrixElements,
    kOpSetMatrixElements,
    kOpCreateRegion,
    kOpCreateRegionRect,
    kOpDeleteRegion,
    kOpRegionOpRect,
    kOpGetRegionBounds,
    kOpCreateFont,
    kOpDeleteFont,
    kOpCreateFontVariant,
    kOpGetFontHeight,
    kOpCreateBitmapFromPixels,
    kOpDeleteBitmap,
    kOpSaveImageFile,
    kOpGetImageWidth,
    kOpGetImageHeight,
    kOpImageIsInvalid,
    kOpGetFrameCount,
    kOpGetFrameDelays,
    kOpGetLoopCount,
    kOpSelectFrame,
    kOpGetFrameBitmap,
    kOpAlloc,
    kOpFree,
    kOpCount
};

// Ordinal of each operation in the library, in GfxOp order.
const WORD kOrdinals[kOpCount] = {
    49,  // GfxCreateCanvas
    66,  // GfxDestroyCanvas
    91,  // GfxDrawCanvasToDC
    136,  // GfxGetTransform
    225,  // GfxSetTransform
    193,  // GfxSetClipRect
    194,  // GfxSetClipRegion
    106,  // GfxGetClip
    81,  // GfxDrawLine
    87,  // GfxDrawRect
    99,  // GfxFillRect
    89,  // GfxDrawString
    167,  // GfxMeasureString
    78,  // GfxDrawImage
    77,  // GfxDrawImageRect
    55,  // GfxCreatePaint
    69,  // GfxDeletePaint
    196,  // GfxSetPaintColor
    186,  // GfxSetPaintArgb
    219,  // GfxSetTextAlign
    189,  // GfxSetPaintOption
    230,  // GfxCreateTextOption
    210,  // GfxSetPaintTextOption
    73,  // GfxReleaseTextOption
    52,  // GfxCreateMatrix
    67,  // GfxDeleteMatrix
    122,  // GfxGetMatrixElements
    211,  // GfxSetMatrixElements
    59,  // GfxCreateRegion
    58,  // GfxCreateRegionRect
    71,  // GfxDeleteRegion
    37,  // GfxRegionOpRect
    105,  // GfxGetRegionBounds
    48,  // GfxCreateFont
    65,  // GfxDeleteFont
    29,  // GfxCreateFontVariant
    117,  // GfxGetFontHeight
    43,  // GfxCreateBitmapFromPixels
    63,  // GfxDeleteBitmap
    180,  // GfxSaveImageFile
    137,  // GfxGetImageWidth
    116,  // GfxGetImageHeight
    154,  // GfxImageIsInvalid
    111,  // GfxGetFrameCount
    113,  // GfxGetFrameDelays
    120,  // GfxGetLoopCount
    184,  // GfxSelectFrame
    103,  // GfxGetFrameBitmap
    24,  // GfxAlloc
    100,  // GfxFree
};

// Entry points by operation: resolved on first use; the flag keeps a missing ordinal from
// being looked up on every call. Only the user-interface thread draws, so no lock.
FARPROC g_entry[kOpCount];
bool g_resolved[kOpCount];

// The first call can load the library through GetGfxLibrary. A missing library is remembered like
// a missing ordinal, so the operation stays null until ResetGfxOps runs.
FARPROC Resolve(GfxOp op) noexcept {
    if (!g_resolved[op]) {
        HMODULE lib = GetGfxLibrary();
        // The ordinal is passed in place of a name pointer, the form GetProcAddress takes for
        // exports by number; kOpCreateCanvas asks for 49.
        g_entry[op] = lib ? GetProcAddress(lib, MAKEINTRESOURCEA(kOrdinals[op])) : nullptr;
        g_resolved[op] = true;
    }
    return g_entry[op];
}

// The function type is built from the types of the arguments as passed, with nothing to check it
// against the library. Each wrapper must therefore pass exactly the parameter types the entry
// point has: an int where a float belongs compiles but hands over the wrong bits. On 32-bit
// Windows WINAPI functions also remove their own arguments, so a wrong list upsets the stack.
template <class R, class... A>
R CallGfx(GfxOp op, A... args) noexcept {
    auto fn = reinterpret_cast<R(WINAPI*)(A...)>(reinterpret_cast<void*>(Resolve(op)));
    // R() is 0, FALSE or null, and is also valid for void.
    if (!fn) return R();
    return fn(args...);
}

}  // namespace

// FreeGfxLibrary calls this before it unloads the library, so that no address into the unloaded
// code stays in the table. Later calls look their entry up again.
void ResetGfxOps() noexcept {
    for (int i = 0; i < kOpCount; ++i) {
        g_entry[i] = nullptr;
        g_resolved[i] = false;
    }
}

void GfxCreateCanvas(GfxHandle* canvas, int width, int height, int reserved1, int reserved2) noexcept {
    // Cleared up front because CallGfx writes nothing when the entry is missing; the caller can
    // then test the handle for null. The other wrappers with an output handle do the same.
    if (canvas) *canvas = nullptr;
    CallGfx<void>(kOpCreateCanvas, canvas, width, height, reserved1, reserved2);
}

void GfxDestroyCanvas(GfxHandle canvas) noexcept {
    CallGfx<void>(kOpDestroyCanvas, canvas);
}

void GfxDrawCanvasToDC(GfxHandle canvas, HDC dc, int x, int y, const RECT* source) noexcept {
    CallGfx<void>(kOpDrawCanvasToDC, canvas, dc, x, y, source);
}

// The matrix is an existing handle, not an output cell. Without the entry point it keeps the
// elements it had.
void GfxGetTransform(GfxHandle canvas, GfxHandle matrix) noexcept {
    CallGfx<void>(kOpGetTransform, canvas, matrix);
}

void GfxSetTransform(GfxHandle canvas, GfxHandle matrix) noexcept {
    CallGfx<void>(kOpSetTransform, canvas, matrix);
}

void GfxSetClipRect(GfxHandle canvas, const RectF* rect, int combineMode) noexcept {
    CallGfx<void>(kOpSetClipRect, canvas, rect, combineMode);
}

void GfxSetClipRegion(GfxHandle canvas, GfxHandle region, int combineMode) noexcept {
    CallGfx<void>(kOpSetClipRegion, canvas, region, combineMode);
}

void GfxGetClip(GfxHandle canvas, GfxHandle region) noexcept {
    CallGfx<void>(kOpGetClip, canvas, region);
}

// The colour goes by address here and in GfxDrawRect, but by value in GfxSetPaintColor; the types
// must stay so, as CallGfx derives the signature from them.
void GfxDrawLine(GfxHandle canvas, float x1, float y1, float x2, float y2, const GfxColor* color, float penWidth) noexcept {
    CallGfx<void>(kOpDrawLine, canvas, x1, y1, x2, y2, color, penWidth);
}

void GfxDrawRect(GfxHandle canvas, const RectF* rect, const GfxColor* color, float penWidth) noexcept {
    CallGfx<void>(kOpDrawRect, canvas, rect, color, penWidth);
}

void GfxFillRect(GfxHandle canvas, const RectF* rect, GfxHandle paint, int blend) noexcept {
    CallGfx<void>(kOpFillRect, canvas, rect, paint, blend);
}

// Line alignment, format and trimming are arguments, while horizontal alignment and colour are set
// on the paint beforehand. The size is given here as an integer because the font handle is created
// without one.
void GfxDrawString(GfxHandle canvas, const wchar_t* text, int length, const RectF* layout, GfxHandle paint,
                   int lineAlign, int formatFlags, int trimming, GfxHandle font, int fontSize) noexcept {
    CallGfx<void>(kOpDrawString, canvas, text, length, layout, paint, lineAlign, formatFlags, trimming, font, fontSize);
}

float GfxMeasureString(GfxHandle canvas, const wchar_t* text, int length, RectF* bounds, GfxHandle paint,
                       GfxHandle font, int fontSize) noexcept {
    // Callers read the size from bounds, so it has to be 0 x 0 when nothing is measured.
    if (bounds) *bounds = RectF{0, 0, 0, 0};
    return CallGfx<float>(kOpMeasureString, canvas, text, length, bounds, paint, font, fontSize);
}

void GfxDrawImage(GfxHandle canvas, GfxHandle bitmap, float x, float y, int mode, GfxHandle paint) noexcept {
    CallGfx<void>(kOpDrawImage, canvas, bitmap, x, y, mode, paint);
}

void GfxDrawImageRect(GfxHandle canvas, GfxHandle bitmap, const RectF* source, const RectF* dest, int mode,
                      GfxHandle paint) noexcept {
    CallGfx<void>(kOpDrawImageRect, canvas, bitmap, source, dest, mode, paint);
}

void GfxCreatePaint(GfxHandle* paint) noexcept {
    if (paint) *paint = nullptr;
    CallGfx<void>(kOpCreatePaint, paint);
}

void GfxDeletePaint(GfxHandle paint) noexcept {
    CallGfx<void>(kOpDeletePaint, paint);
}

void GfxSetPaintColor(GfxHandle paint, GfxColor color) noexcept {
    CallGfx<void>(kOpSetPaintColor, paint, color);
}

// Takes the channels apart, alpha first; CanvasDrawText splits 0xFF123456 into 255, 18, 52 and 86.
void GfxSetPaintArgb(GfxHandle paint, int a, int r, int g, int b) noexcept {
    CallGfx<void>(kOpSetPaintArgb, paint, a, r, g, b);
}

void GfxSetTextAlign(GfxHandle paint, int align) noexcept {
    CallGfx<void>(kOpSetTextAlign, paint, align);
}

void GfxSetPaintOption(GfxHandle paint, int value) noexcept {
    CallGfx<void>(kOpSetPaintOption, paint, value);
}

void GfxCreateTextOption(GfxHandle* cell, float value, int a, int b) noexcept {
    if (cell) *cell = nullptr;
    CallGfx<void>(kOpCreateTextOption, cell, value, a, b);
}

// A null option detaches the current one, which CanvasDrawText does before it releases the option.
void GfxSetPaintTextOption(GfxHandle paint, GfxHandle option) noexcept {
    CallGfx<void>(kOpSetPaintTextOption, paint, option);
}

void GfxReleaseTextOption(GfxHandle option) noexcept {
    CallGfx<void>(kOpReleaseTextOption, option);
}

void GfxCreateMatrix(GfxHandle* matrix) noexcept {
    if (matrix) *matrix = nullptr;
    CallGfx<void>(kOpCreateMatrix, matrix);
}

void GfxDeleteMatrix(GfxHandle matrix) noexcept {
    CallGfx<void>(kOpDeleteMatrix, matrix);
}

// Unlike the bounds wrappers this does not clear its output, so elements keeps its old contents
// when the entry is missing.
void GfxGetMatrixElements(GfxHandle matrix, float* elements) noexcept {
    CallGfx<void>(kOpGetMatrixElements, matrix, elements);
}

void GfxSetMatrixElements(GfxHandle matrix, float m11, float m12, float m21, float m22, float dx, float dy) noexcept {
    CallGfx<void>(kOpSetMatrixElements, matrix, m11, m12, m21, m22, dx, dy);
}

void GfxCreateRegion(GfxHandle* region) noexcept {
    if (region) *region = nullptr;
    CallGfx<void>(kOpCreateRegion, region);
}

// The output cell comes second here, after the rectangle, unlike in GfxCreateRegion.
void GfxCreateRegionRect(const RectF* rect, GfxHandle* region) noexcept {
    if (region) *region = nullptr;
    CallGfx<void>(kOpCreateRegionRect, rect, region);
}

void GfxDeleteRegion(GfxHandle region) noexcept {
    CallGfx<void>(kOpDeleteRegion, region);
}

void GfxRegionOpRect(const RectF* rect, GfxHandle region, int combineMode) noexcept {
    CallGfx<void>(kOpRegionOpRect, rect, region, combineMode);
}

void GfxGetRegionBounds(GfxHandle region, RectF* bounds) noexcept {
    if (bounds) *bounds = RectF{0, 0, 0, 0};
    CallGfx<void>(kOpGetRegionBounds, region, bounds);
}

// CGfxFont::Create passes the address of its m_hFont as the cell and takes a null there as
// failure. No size is given: it is supplied with each draw or measure call.
void GfxCreateFont(GfxHandle* cell, const wchar_t* family, int style) noexcept {
    if (cell) *cell = nullptr;
    CallGfx<void>(kOpCreateFont, cell, family, style);
}

void GfxDeleteFont(GfxHandle font) noexcept {
    CallGfx<void>(kOpDeleteFont, font);
}

void GfxCreateFontVariant(GfxHandle font, GfxHandle* variant, int style) noexcept {
    if (variant) *variant = nullptr;
    CallGfx<void>(kOpCreateFontVariant, font, variant, style);
}

float GfxGetFontHeight(GfxHandle font) noexcept {
    return CallGfx<float>(kOpGetFontHeight, font);
}

// The bitmap wraps the caller's pixels, so the buffer must outlive it and must not be reallocated
// meanwhile. CGfxDibBitmap keeps to this by deleting the bitmap before its vector goes.
void GfxCreateBitmapFromPixels(GfxHandle* bitmap, int width, int height, int hasAlpha, void* pixels) noexcept {
    if (bitmap) *bitmap = nullptr;
    CallGfx<void>(kOpCreateBitmapFromPixels, bitmap, width, height, hasAlpha, pixels);
}

// The kind tells the library what sort of image the handle is, so it must travel with the handle,
// as CGfxDibBitmap does by storing both.
void GfxDeleteBitmap(GfxHandle bitmap, int kind) noexcept {
    CallGfx<void>(kOpDeleteBitmap, bitmap, kind);
}

BOOL GfxSaveImageFile(GfxHandle bitmap, const wchar_t* path, int format, int kind) noexcept {
    return CallGfx<BOOL>(kOpSaveImageFile, bitmap, path, format, kind);
}

// 0 without the library, which CanvasDrawImageNineGrid takes as nothing to draw.
int GfxGetImageWidth(GfxHandle image, int kind) noexcept {
    return CallGfx<int>(kOpGetImageWidth, image, kind);
}

int GfxGetImageHeight(GfxHandle image, int kind) noexcept {
    return CallGfx<int>(kOpGetImageHeight, image, kind);
}

// FALSE is also the answer when the entry point is missing, so it does not by itself show that an
// image is usable.
BOOL GfxImageIsInvalid(GfxHandle image, int kind) noexcept {
    return CallGfx<BOOL>(kOpImageIsInvalid, image, kind);
}

int GfxGetFrameCount(GfxHandle image, int kind) noexcept {
    return CallGfx<int>(kOpGetFrameCount, image, kind);
}

// count is the room in delays. The array is not cleared first, so its contents stay as they were
// when the entry is missing.
void GfxGetFrameDelays(GfxHandle image, int* delays, int count, int kind) noexcept {
    CallGfx<void>(kOpGetFrameDelays, image, delays, count, kind);
}

int GfxGetLoopCount(GfxHandle image, int kind) noexcept {
    return CallGfx<int>(kOpGetLoopCount, image, kind);
}

// Reports no result, so a caller cannot tell from this call whether the frame changed.
void GfxSelectFrame(GfxHandle image, int index, int kind) noexcept {
    CallGfx<void>(kOpSelectFrame, image, index, kind);
}

// ResolveImageBitmap draws with this handle and does not delete it.
void GfxGetFrameBitmap(GfxHandle image, GfxHandle* bitmap) noexcept {
    if (bitmap) *bitmap = nullptr;
    CallGfx<void>(kOpGetFrameBitmap, image, bitmap);
}

// Memory from the library's own allocator, null when the library is missing. It must be returned
// through GfxFree and not through free or delete.
void* GfxAlloc(int size) noexcept {
    return CallGfx<void*>(kOpAlloc, size);
}

// Once FreeGfxLibrary has run without a new library being set, this does nothing, so library
// memory has to be given back before then.
void GfxFree(void* p) noexcept {
    CallGfx<void>(kOpFree, p);
}
