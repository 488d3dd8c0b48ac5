#pragma once
// A drawing target for one paint: an off-screen surface of the drawing library, copied to
// a device context when the paint ends.
#include <windows.h>

#include "host/GfxTypes.h"

class CGfxCanvas {
public:
    // No surface yet: paint code creates it with Create (or GfxCreateCanvas on Cell()).
    CGfxCanvas() noexcept = default;
    // A surface reaching to the rectangle's right and bottom edges, clipped to the rectangle;
    // the destructor copies the rectangle to dc.
    CGfxCanvas(HDC dc, const RectF& rect) noexcept;
    ~CGfxCanvas() noexcept;
    CGfxCanvas(const CGfxCanvas&) = delete;
    CGfxCanvas& operator=(const CGfxCanvas&) = delete;

    // A transparent surface of width x height pixels; FALSE when none could be made.
    BOOL Create(int width, int height) noexcept;
    GfxHandle Handle() const noexcept { return m_hCanvas; }
    GfxHandle* Cell() noexcept { return &m_hCanvas; }
    int Width() const noexcept { return m_surfaceWidth; }
    int Height() const noexcept { return m_surfaceHeight; }

private:
    HDC m_hDC = nullptr;       // borrowed target of the final copy, null when the owner copies
    float m_x = 0;             // part of the surface copied to m_hDC, in pixels
    float m_y = 0;
    float m_width = 0;
    float m_height = 0;
    GfxHandle m_hCanvas = nullptr;  // owned surface, null when none
    int m_surfaceWidth = 0;         // surface size in pixels, 0 when unknown
    int m_surfaceHeight = 0;
};

// Writes what was drawn on the canvas to a PNG file, pixel for pixel.
HRESULT CanvasSaveToPng(const CGfxCanvas& canvas, const wchar_t* path) noexcept;
