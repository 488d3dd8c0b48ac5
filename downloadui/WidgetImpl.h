#pragma once
// IWidget for a modeless dialog component, whose dialog base already has a Create and Destroy
// of its own: Create makes the dialog under a parent once (asked again, it answers the window
// it made), Destroy destroys the window while there is one. T is a CDialogImpl<T>.
#include <windows.h>

#include "host/IWidget.h"
#include "platform/DialogImpl.h"

template <class T>
class IWidgetImpl : public IWidget {
public:
    HWND STDMETHODCALLTYPE Create(HWND parent, long) override {
        T* self = static_cast<T*>(this);
        if (!parent) return nullptr;
        if (self->m_hWnd && ::IsWindow(self->m_hWnd)) return self->m_hWnd;
        return self->CDialogImpl<T>::Create(parent);
    }
    BOOL STDMETHODCALLTYPE Destroy() override {
        T* self = static_cast<T*>(this);
        if (!self->m_hWnd || !::IsWindow(self->m_hWnd)) return FALSE;
        return ::DestroyWindow(self->m_hWnd);
    }
    HWND STDMETHODCALLTYPE GetHwnd() override { return static_cast<T*>(this)->m_hWnd; }
};
