#pragma once
// IWidget for a window component whose other bases already have a Create or Destroy of their
// own (the dialog's Create, the render node's Destroy): the interface's three methods are
// answered by differently named members of T.
//
//   HWND WidgetCreate(HWND parent, long id);  BOOL WidgetDestroy();  HWND WidgetHwnd();
#include <windows.h>

#include "host/IWidget.h"

template <class T>
class IWidgetImpl : public IWidget {
public:
    HWND STDMETHODCALLTYPE Create(HWND parent, long id) override { return static_cast<T*>(this)->WidgetCreate(parent, id); }
    BOOL STDMETHODCALLTYPE Destroy() override { return static_cast<T*>(this)->WidgetDestroy(); }
    HWND STDMETHODCALLTYPE GetHwnd() override { return static_cast<T*>(this)->WidgetHwnd(); }
};
