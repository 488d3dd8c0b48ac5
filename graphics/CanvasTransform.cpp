/*
 * Records a canvas's transform on construction and restores it on destruction. Each move is
 * computed from that record, not from the current transform, so successive moves replace one
 * another instead of adding up. The canvas must outlive this object.
 */
#include "graphics/CanvasTransform.h"

#include "graphics/GfxCanvas.h"
#include "graphics/GfxOps.h"

CanvasTransform::CanvasTransform(CGfxCanvas* canvas) noexcept : m_hCanvas(canvas ? canvas->Handle() : nullptr) {
    if (!m_hCanvas) return;
    GfxCreateMatrix(&m_hSaved);
    if (!m_hSaved) return;
    GfxGetTransform(m_hCanvas, m_hSaved);
    GfxGetMatrixElements(m_hSaved, m_elements);
}

CanvasTransform::~CanvasTransform() noexcept {
    // A moved matrix exists only if the saved one does, so an untouched canvas is left alone.
    if (m_hMoved) {
        GfxSetTransform(m_hCanvas, m_hSaved);
        GfxDeleteMatrix(m_hMoved);
    }
    if (m_hSaved) GfxDeleteMatrix(m_hSaved);
}

void CanvasTransform::TranslateFromSaved(float dx, float dy) noexcept {
    Apply(m_elements[0], m_elements[1], m_elements[2], m_elements[3], m_elements[4] + dx, m_elements[5] + dy);
}

void CanvasTransform::TransposeFromSaved() noexcept {
    // The exchange first, then the saved transform: its rows swap places.
    Apply(m_elements[2], m_elements[3], m_elements[0], m_elements[1], m_elements[4], m_elements[5]);
}

void CanvasTransform::Apply(float m11, float m12, float m21, float m22, float dx, float dy) noexcept {
    // Without a saved transform there would be nothing to restore, so the canvas is not moved.
    if (!m_hSaved) return;
    if (!m_hMoved) GfxCreateMatrix(&m_hMoved);
    if (!m_hMoved) return;
    GfxSetMatrixElements(m_hMoved, m11, m12, m21, m22, dx, dy);
    GfxSetTransform(m_hCanvas, m_hMoved);
}
