#pragma once
// Makes a real window a node of a render tree: when layout places the node the window
// moves, a repaint asked for inside the node invalidates the window, and painting the tree
// fills the node's background colour. T is the window class (it has m_hWnd); the node
// belongs to T's owner, so destroying the tree detaches it instead of deleting it.
#include <windows.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/ParseColor.h"
#include "graphics/RenderObject.h"
#include "graphics/SkinXml.h"

// The class name window nodes answer; layout looks for it to find the window it moves in.
constexpr char kRenderWindowClassName[] = "RenderWindow";

// Where a window node's window goes: its rectangle's origin added up through the plain nodes
// above it, relative to the nearest window node; false when no window node is above it.
bool RenderWindowOffset(const RenderObject* node, int x, int y, POINT* offset) noexcept;

template <class T>
class RenderWindow : public RenderObject {
public:
    // "backgroundColor" (left as it was when missing or unreadable), then the common ones.
    void LoadAttributes(const TiXmlElement* element) noexcept {
        SkinAttributeColor(element, "backgroundColor", &m_crBackground);
        RenderObject::LoadAttributes(element);
    }

    const char* GetClassName() const noexcept override { return kRenderWindowClassName; }
    // The window object belongs to its owner: only the children go, and the links.
    void Destroy() noexcept override {
        DestroyChildren();
        Unlink();
    }
    // Stores the rectangle and moves the window there, relative to the nearest enclosing
    // window node; SetPos, SetWidth and SetHeight only store.
    void SetRect(int x, int y, int width, int height) noexcept override {
        RenderObject::SetRect(x, y, width, height);
        POINT offset;
        HWND hwnd = static_cast<T*>(this)->m_hWnd;
        if (hwnd && RenderWindowOffset(this, x, y, &offset)) {
            ::MoveWindow(hwnd, offset.x, offset.y, width, height, TRUE);
        }
    }
    // The request ends here, at the window.
    void Invalidate(int x, int y, int width, int height) noexcept override {
        HWND hwnd = static_cast<T*>(this)->m_hWnd;
        if (!hwnd) return;
        const RECT r = {x, y, x + width, y + height};
        ::InvalidateRect(hwnd, &r, FALSE);
    }
    void Paint(RenderPaintContext* context) noexcept override {
        PaintBackground(context);
        RenderObject::Paint(context);
    }
    // The background colour over the node's rectangle. The canvas is already at the node's
    // origin, both in the tree's paint and in the window's own, so the fill starts at (0, 0).
    void PaintBackground(RenderPaintContext* context) noexcept {
        if (!context || !context->canvas || !(m_crBackground >> 24)) return;
        const RectF box = {0, 0, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight)};
        const GfxColor fill = SwapRedBlue(m_crBackground);
        CanvasFillRect(context->canvas->Handle(), &box, &fill, 1);
    }

    DWORD GetBackgroundColor() const noexcept { return m_crBackground; }

protected:
    RenderWindow() noexcept = default;
    ~RenderWindow() override = default;

    DWORD m_crBackground = 0;  // 0xAABBGGRR, alpha 0 no fill
};
