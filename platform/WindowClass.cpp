#include "platform/WindowClass.h"

#include <commctrl.h>

#include "platform/ComModule.h"
#include "platform/DebugTrace.h"

namespace {

SRWLOCK g_classLock = SRWLOCK_INIT;          // guards everything below and every CWndClassInfo's registration
CWndClassInfo* g_registered = nullptr;       // registered classes, newest first
bool g_termFuncAdded = false;                // the module will unregister them at termination

void WINAPI UnregisterClasses(DWORD_PTR) {
    AcquireSRWLockExclusive(&g_classLock);
    for (CWndClassInfo* info = g_registered; info; info = info->m_nextRegistered) {
        // Fails while windows of the class still exist; the class then dies with the process.
        UnregisterClassW(MAKEINTATOM(info->m_atom), platform::ModuleInstance());
        info->m_atom = 0;
    }
    g_registered = nullptr;
    g_termFuncAdded = false;
    ReleaseSRWLockExclusive(&g_classLock);
}

// The system class's description, with the common controls loaded when it is one of theirs.
bool GetSystemClass(const wchar_t* name, WNDCLASSEXW* wc) {
    wc->cbSize = sizeof(*wc);
    if (GetClassInfoExW(nullptr, name, wc)) return true;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    wc->cbSize = sizeof(*wc);
    return GetClassInfoExW(nullptr, name, wc) != FALSE;
}

}  // namespace

namespace platform {

HINSTANCE ModuleInstance() noexcept {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

}  // namespace platform

ATOM CWndClassInfo::Register(WNDPROC proc) noexcept {
    AcquireSRWLockExclusive(&g_classLock);
    if (!m_atom) {
        const HINSTANCE instance = platform::ModuleInstance();
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        bool described = true;
        if (m_superclass) {
            described = GetSystemClass(m_superclass, &wc);
            m_superProc = wc.lpfnWndProc;
            wc.style &= ~CS_GLOBALCLASS;
            wc.cbWndExtra += m_extraBytes;
        } else {
            m_superProc = DefWindowProcW;
            wc.style = m_style;
            wc.hCursor = m_cursor ? LoadCursorW(nullptr, m_cursor) : nullptr;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(m_brush);
            wc.cbWndExtra = m_extraBytes;
        }
        if (described) {
            wc.lpfnWndProc = proc;
            wc.hInstance = instance;
            wc.lpszClassName = m_name;
            wc.lpszMenuName = nullptr;
            ATOM atom = RegisterClassExW(&wc);
            // Left over from a module that terminated while windows of the class were alive.
            if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
                WNDCLASSEXW existing = {};
                existing.cbSize = sizeof(existing);
                atom = static_cast<ATOM>(GetClassInfoExW(instance, m_name, &existing));
            }
            m_atom = atom;
        }
        if (m_atom) {
            m_nextRegistered = g_registered;
            g_registered = this;
        } else {
            DebugTrace(L"window class %ls%ls%ls cannot be registered: error %lu", m_name,
                       m_superclass ? L" over " : L"", m_superclass ? m_superclass : L"", GetLastError());
        }
    }
    // Classes registered before the module was initialised are unregistered with the rest.
    if (m_atom && !g_termFuncAdded && _pAtlModule && _pAtlModule->IsInitialized()) {
        g_termFuncAdded = SUCCEEDED(_pAtlModule->AddTermFunc(UnregisterClasses, 0));
    }
    const ATOM atom = m_atom;
    ReleaseSRWLockExclusive(&g_classLock);
    return atom;
}
