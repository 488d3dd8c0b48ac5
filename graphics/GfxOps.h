/*
 * Declares a flat, handle-based interface to the drawing library, in which creators write a new
 * handle through a pointer and later calls take that handle back. Most creators return void, so
 * the handle cell is where the caller sees whether creation worked. CGfxPaint shows the pattern:
 * it creates into its member, tests the member for null and then deletes. The functions are
 * noexcept, so destructors and paint code can call them without a handler.
 */
#pragma once
// The drawing library's fifty operations, each bound by ordinal on its first call. Without
// the library, or without one of its ordinals, an operation does nothing, writes null into
// its out cell and returns zero.
#include <windows.h>

#include "host/GfxTypes.h"

// Forgets every bound entry point (the library is being freed or replaced).
void ResetGfxOps() noexcept;

// The result is void, so test the cell for null before drawing into the canvas.
void GfxCreateCanvas(GfxHandle* canvas, int width, int height, int reserved1, int reserved2) noexcept;
void GfxDestroyCanvas(GfxHandle canvas) noexcept;
// CPaintWindow::DoPaint passes a null source with 0, 0 once the whole client-size canvas has been
// painted.
void GfxDrawCanvasToDC(GfxHandle canvas, HDC dc, int x, int y, const RECT* source) noexcept;
void GfxGetTransform(GfxHandle canvas, GfxHandle matrix) noexcept;
void GfxSetTransform(GfxHandle canvas, GfxHandle matrix) noexcept;
void GfxSetClipRect(GfxHandle canvas, const RectF* rect, int combineMode) noexcept;
void GfxSetClipRegion(GfxHandle canvas, GfxHandle region, int combineMode) noexcept;
void GfxGetClip(GfxHandle canvas, GfxHandle region) noexcept;
void GfxDrawLine(GfxHandle canvas, float x1, float y1, float x2, float y2, const GfxColor* color,
                 float penWidth) noexcept;
void GfxDrawRect(GfxHandle canvas, const RectF* rect, const GfxColor* color, float penWidth) noexcept;
void GfxFillRect(GfxHandle canvas, const RectF* rect, GfxHandle paint, int blend) noexcept;
// lineAlign, formatFlags and trimming travel beside the paint handle, which is why CGfxPaint keeps
// them as separate members.
void GfxDrawString(GfxHandle canvas, const wchar_t* text, int length, const RectF* layout, GfxHandle paint,
                   int lineAlign, int formatFlags, int trimming, GfxHandle font, int fontSize) noexcept;
float GfxMeasureString(GfxHandle canvas, const wchar_t* text, int length, RectF* bounds, GfxHandle paint,
                       GfxHandle font, int fontSize) noexcept;
void GfxDrawImage(GfxHandle canvas, GfxHandle bitmap, float x, float y, int mode, GfxHandle paint) noexcept;
void GfxDrawImageRect(GfxHandle canvas, GfxHandle bitmap, const RectF* source, const RectF* dest, int mode,
                      GfxHandle paint) noexcept;
void GfxCreatePaint(GfxHandle* paint) noexcept;
void GfxDeletePaint(GfxHandle paint) noexcept;
// A colour from ParseColor has red and blue the other way round and must go through SwapRedBlue
// first: 0xFF112233 becomes 0xFF332211.
void GfxSetPaintColor(GfxHandle paint, GfxColor color) noexcept;
// Takes the channels one by one, so no packed byte order matters here.
void GfxSetPaintArgb(GfxHandle paint, int a, int r, int g, int b) noexcept;
void GfxSetTextAlign(GfxHandle paint, int align) noexcept;
void GfxSetPaintOption(GfxHandle paint, int value) noexcept;
void GfxCreateTextOption(GfxHandle* cell, float value, int a, int b) noexcept;
void GfxSetPaintTextOption(GfxHandle paint, GfxHandle option) noexcept;
void GfxReleaseTextOption(GfxHandle option) noexcept;
void GfxCreateMatrix(GfxHandle* matrix) noexcept;
void GfxDeleteMatrix(GfxHandle matrix) noexcept;
// No length is passed, so the caller's array must already have room for every element.
void GfxGetMatrixElements(GfxHandle matrix, float* elements) noexcept;
void GfxSetMatrixElements(GfxHandle matrix, float m11, float m12, float m21, float m22, float dx, float dy) noexcept;
void GfxCreateRegion(GfxHandle* region) noexcept;
void GfxCreateRegionRect(const RectF* rect, GfxHandle* region) noexcept;
void GfxDeleteRegion(GfxHandle region) noexcept;
void GfxRegionOpRect(const RectF* rect, GfxHandle region, int combineMode) noexcept;
void GfxGetRegionBounds(GfxHandle region, RectF* bounds) noexcept;
void GfxCreateFont(GfxHandle* cell, const wchar_t* family, int style) noexcept;
void GfxDeleteFont(GfxHandle font) noexcept;
void GfxCreateFontVariant(GfxHandle font, GfxHandle* variant, int style) noexcept;
// Zero is a possible result when the library is absent, so do not divide by it unchecked.
float GfxGetFontHeight(GfxHandle font) noexcept;
void GfxCreateBitmapFromPixels(GfxHandle* bitmap, int width, int height, int hasAlpha, void* pixels) noexcept;
void GfxDeleteBitmap(GfxHandle bitmap, int kind) noexcept;
// FALSE also covers an absent library, and CQrcodePicture::Make treats it as a failed save.
BOOL GfxSaveImageFile(GfxHandle bitmap, const wchar_t* path, int format, int kind) noexcept;
int GfxGetImageWidth(GfxHandle image, int kind) noexcept;
int GfxGetImageHeight(GfxHandle image, int kind) noexcept;
// An absent library gives FALSE here too, so test the handle as well before using the image.
BOOL GfxImageIsInvalid(GfxHandle image, int kind) noexcept;
int GfxGetFrameCount(GfxHandle image, int kind) noexcept;
void GfxGetFrameDelays(GfxHandle image, int* delays, int count, int kind) noexcept;
int GfxGetLoopCount(GfxHandle image, int kind) noexcept;
void GfxSelectFrame(GfxHandle image, int index, int kind) noexcept;
void GfxGetFrameBitmap(GfxHandle image, GfxHandle* bitmap) noexcept;
// The result is null without the library and must be tested before use.
void* GfxAlloc(int size) noexcept;
void GfxFree(void* p) noexcept;
