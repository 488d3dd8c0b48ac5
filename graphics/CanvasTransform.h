#pragma once
// Keeps a canvas's world transform while a paint moves the canvas about (to each child node,
// or to the part of a parent behind a child window), and puts it back when the scope ends,
// on every path.
#include "host/GfxTypes.h"

class CGfxCanvas;

class CanvasTransform {
public:
    explicit CanvasTransform(CGfxCanvas* canvas) noexcept;
    ~CanvasTransform() noexcept;
    CanvasTransform(const CanvasTransform&) = delete;
    CanvasTransform& operator=(const CanvasTransform&) = delete;

    // The canvas's transform becomes the saved one moved by (dx, dy).
    void TranslateFromSaved(float dx, float dy) noexcept;
    // The canvas's transform becomes the saved one after exchanging x and y: what is drawn
    // at (x, y) lands where (y, x) would, so an image made for one axis is laid along the other.
    void TransposeFromSaved() noexcept;

private:
    // Sets the moved matrix (made on first use) on the canvas.
    void Apply(float m11, float m12, float m21, float m22, float dx, float dy) noexcept;

    GfxHandle m_hCanvas = nullptr;  // borrowed
    GfxHandle m_hSaved = nullptr;   // owned matrix: the transform at construction
    GfxHandle m_hMoved = nullptr;   // owned matrix set on the canvas, null until the first move
    float m_elements[6] = {1, 0, 0, 1, 0, 0};  // the saved transform's elements
};
