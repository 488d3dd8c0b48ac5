/*
 * Ties a library paint's lifetime to its object, tolerating failed creation.
 */
#include "graphics/GfxPaint.h"

#include "graphics/GfxOps.h"

CGfxPaint::CGfxPaint() noexcept { GfxCreatePaint(&m_hPaint); }

CGfxPaint::~CGfxPaint() noexcept {
    if (m_hPaint) GfxDeletePaint(m_hPaint);
}
