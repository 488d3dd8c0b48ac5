#pragma once
// Double-buffered painting for a window class T: every WM_PAINT draws into an off-screen
// canvas of the client size and copies it to the screen in one step. A child can ask its
// parent, with the registered message "WM_PAINTBKGND", to paint the parent's content behind
// the child into the child's canvas first, so skinned children on a skinned background look
// transparent.
//
// T provides:
//   static constexpr auto kPaintRoutine = &T::Routine;  its paint routine, void Routine(CGfxCanvas*)
//   bool PaintsParentBackground() const                   optional: ask the parent first (default no)
// and map entries:
//   MESSAGE_HANDLER(WM_PAINT, OnPaint)
//   MESSAGE_HANDLER(PaintBkgndMessage(), OnPaintBkgnd)
//   MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
#include <windows.h>

#include "graphics/CanvasTransform.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxOps.h"
#include "platform/GdiScope.h"

// The registered "WM_PAINTBKGND": wParam the asking child's window (0 when a window paints
// itself), lParam the CGfxCanvas* to paint into. Registered once per process.
UINT PaintBkgndMessage() noexcept;

// The offset of parent's client origin in child's client coordinates: where the part of the
// parent behind the child lands on the child's canvas.
POINT ParentOriginInChild(HWND parent, HWND child) noexcept;

// The paint methods may throw whatever T's routine throws: the window procedure's barrier
// is above them, and the canvas and its transform are scope objects.
template <class T>
class CPaintWindow {
public:
    bool PaintsParentBackground() const noexcept { return false; }

    // WM_PAINT: with an HDC in wParam straight into it, otherwise between BeginPaint and EndPaint.
    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
        platform::PaintScope paint(static_cast<T*>(this)->m_hWnd, reinterpret_cast<HDC>(wParam));
        if (paint.dc()) DoPaint(paint.dc());
        return 0;
    }

    void DoPaint(HDC dc) {
        T* self = static_cast<T*>(this);
        RECT client;
        ::GetClientRect(self->m_hWnd, &client);
        CGfxCanvas canvas;
        if (!canvas.Create(client.right - client.left, client.bottom - client.top)) return;
        if (self->PaintsParentBackground()) PaintParentBkgnd(&canvas);
        BOOL handled = TRUE;
        OnPaintBkgnd(PaintBkgndMessage(), 0, reinterpret_cast<LPARAM>(&canvas), handled);
        GfxDrawCanvasToDC(canvas.Handle(), dc, 0, 0, nullptr);
    }

    // "WM_PAINTBKGND": T paints itself into the canvas, moved so that the part behind the
    // asking child falls on the child's canvas origin.
    LRESULT OnPaintBkgnd(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        handled = TRUE;
        T* self = static_cast<T*>(this);
        auto* canvas = reinterpret_cast<CGfxCanvas*>(lParam);
        if (!canvas) return 0;
        CanvasTransform saved(canvas);
        if (HWND child = reinterpret_cast<HWND>(wParam)) {
            const POINT origin = ParentOriginInChild(self->m_hWnd, child);
            saved.TranslateFromSaved(static_cast<float>(origin.x), static_cast<float>(origin.y));
        }
        (self->*T::kPaintRoutine)(canvas);
        return 0;
    }

    // Asks the parent window to paint what lies behind this window into canvas.
    LRESULT PaintParentBkgnd(CGfxCanvas* canvas) noexcept {
        HWND hwnd = static_cast<T*>(this)->m_hWnd;
        HWND parent = hwnd ? ::GetParent(hwnd) : nullptr;
        if (!parent) return 0;
        return ::SendMessageW(parent, PaintBkgndMessage(), reinterpret_cast<WPARAM>(hwnd),
                              reinterpret_cast<LPARAM>(canvas));
    }

protected:
    CPaintWindow() noexcept = default;
    ~CPaintWindow() = default;
};
