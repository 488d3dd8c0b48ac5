/*
 * Owns an off-screen surface that paint code draws on. A canvas built with a device context copies
 * its rectangle there on destruction; any other is only destroyed. CanvasSaveToPng writes the
 * surface to a file instead.
 */
#include "graphics/GfxCanvas.h"

#include "graphics/GfxOps.h"
#include "platform/Result.h"
#include "platform/DibSection.h"

CGfxCanvas::CGfxCanvas(HDC dc, const RectF& rect) noexcept
    : m_hDC(dc), m_x(rect.x), m_y(rect.y), m_width(rect.width), m_height(rect.height) {
    // The surface starts at 0,0, so drawing uses the device context's own coordinates: x 10 and
    // width 100 need 110 pixels.
    if (Create(static_cast<int>(rect.x + rect.width), static_cast<int>(rect.y + rect.height))) {
        GfxSetClipRect(m_hCanvas, &rect, kGfxCombineReplace);
    }
}

CGfxCanvas::~CGfxCanvas() noexcept {
    // The copy has to come before the surface is destroyed.
    if (m_hDC && m_hCanvas) {
        RECT source = {static_cast<LONG>(m_x), static_cast<LONG>(m_y), static_cast<LONG>(m_x + m_width),
                       static_cast<LONG>(m_y + m_height)};
        GfxDrawCanvasToDC(m_hCanvas, m_hDC, static_cast<int>(m_x), static_cast<int>(m_y), &source);
    }
    if (m_hCanvas) GfxDestroyCanvas(m_hCanvas);
}

BOOL CGfxCanvas::Create(int width, int height) noexcept {
    if (m_hCanvas) {
        GfxDestroyCanvas(m_hCanvas);
        m_hCanvas = nullptr;
    }
    GfxCreateCanvas(&m_hCanvas, width, height, 0, 0);
    // A surface placed through Cell() leaves these at 0, and CanvasSaveToPng then answers
    // E_INVALIDARG.
    m_surfaceWidth = m_hCanvas ? width : 0;
    m_surfaceHeight = m_hCanvas ? height : 0;
    return m_hCanvas != nullptr;
}

HRESULT CanvasSaveToPng(const CGfxCanvas& canvas, const wchar_t* path) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, path);
    RETURN_HR_IF(E_INVALIDARG, !canvas.Handle() || canvas.Width() <= 0 || canvas.Height() <= 0);
    // The surface goes through a 32-bit top-down DIB: the copy is exact, alpha included.
    platform::DibSurface dib(canvas.Width(), canvas.Height());
    RETURN_LAST_ERROR_IF(!dib);
    GfxDrawCanvasToDC(canvas.Handle(), dib.dc(), 0, 0, nullptr);
    // GDI may batch drawing, so it is flushed before the pixels are read directly.
    GdiFlush();
    GfxHandle bitmap = nullptr;
    GfxCreateBitmapFromPixels(&bitmap, canvas.Width(), canvas.Height(), 1, dib.bits());
    RETURN_HR_IF_NULL(E_FAIL, bitmap);
    BOOL saved = GfxSaveImageFile(bitmap, path, kGfxFormatPng, kGfxImageBitmap);
    // Deleted before the result is checked, so a failed save does not leak the bitmap.
    GfxDeleteBitmap(bitmap, kGfxImageBitmap);
    RETURN_HR_IF(E_FAIL, !saved);
    return S_OK;
}
