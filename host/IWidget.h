#pragma once
// The host's widget interface: a component that shows a window makes it a child of a host
// window through it. Its operations answer plain values, not HRESULTs.
#include <windows.h>
#include <unknwn.h>

struct IWidget : public IUnknown {
    // The component's window as a child of parent (id as the component uses it); the
    // existing window when there is one; 0 for a null parent or a failed creation.
    virtual HWND STDMETHODCALLTYPE Create(HWND parent, long id) = 0;
    // Non-zero when the window existed and was destroyed.
    virtual BOOL STDMETHODCALLTYPE Destroy() = 0;
    virtual HWND STDMETHODCALLTYPE GetHwnd() = 0;
};
__CRT_UUID_DECL(IWidget, 0x398CF55C, 0xEEAE, 0x434B, 0xA0, 0x5D, 0x64, 0xAA, 0x8A, 0x6E, 0x96, 0x7F)
