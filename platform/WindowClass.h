#pragma once
// Window classes of the library. Each is registered once per process with the DLL's own
// instance (GetModuleHandle(nullptr) would name the host executable) and unregistered when
// the module terminates, so a DLL unloaded and loaded again never meets a class whose
// window procedure points into its old image.
#include <windows.h>

namespace platform {

// The module that holds this code: the library DLL, or a test program linking it statically.
// Window classes, dialog templates and other resources of the library are looked up here.
HINSTANCE ModuleInstance() noexcept;

}  // namespace platform

// ATL's name. One per window class, a static of the code that uses it; the first six fields
// describe the class, the rest belong to Register.
struct CWndClassInfo {
    const wchar_t* m_name;        // class name, with the library's prefix
    UINT m_style;                 // CS_* class styles (a superclass keeps the system class's)
    LPCWSTR m_cursor;             // system cursor id (IDC_*), null none
    INT_PTR m_brush;              // class brush as RegisterClass takes it: COLOR_* + 1, 0 none
    const wchar_t* m_superclass;  // system class this one superclasses, null none
    int m_extraBytes;             // window extra bytes of our own, after the superclass's

    ATOM m_atom;                      // 0 until registered
    WNDPROC m_superProc;              // where unhandled messages go: the system class's procedure, or DefWindowProcW
    CWndClassInfo* m_nextRegistered;  // the list of registered classes, unregistered at termination

    // Registers the class with proc as its window procedure the first time it is asked;
    // the class atom, or 0 (logged) when the class cannot be registered.
    ATOM Register(WNDPROC proc) noexcept;
};

// Our own class with the arrow cursor; background is a COLOR_* index, -1 for no brush.
#define DECLARE_WND_CLASS_EX(name, style, background)                                  \
    static CWndClassInfo& GetWndClassInfo() noexcept {                                 \
        static CWndClassInfo info = {name, style, IDC_ARROW, (background) + 1, nullptr, \
                                     static_cast<int>(sizeof(LONG_PTR))};               \
        return info;                                                                   \
    }

// A superclass of a system control ("SysHeader32", "SysListView32"): the control keeps its
// own behaviour and window bytes, and unhandled messages go to its procedure.
#define DECLARE_WND_SUPERCLASS(name, systemClass)                                       \
    static CWndClassInfo& GetWndClassInfo() noexcept {                                  \
        static CWndClassInfo info = {name, 0, nullptr, 0, systemClass,                  \
                                     static_cast<int>(sizeof(LONG_PTR))};                \
        return info;                                                                    \
    }
