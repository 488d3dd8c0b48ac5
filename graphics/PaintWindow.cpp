/*
 * Supplies the message id and coordinate offset that CPaintWindow templates share.
 */
#include "graphics/PaintWindow.h"

UINT PaintBkgndMessage() noexcept {
    static const UINT id = RegisterWindowMessageW(L"WM_PAINTBKGND");
    return id;
}

POINT ParentOriginInChild(HWND parent, HWND child) noexcept {
    POINT origin = {0, 0};
    // A child client area at (10, 20) in the parent's gives (-10, -20).
    MapWindowPoints(parent, child, &origin, 1);
    return origin;
}
