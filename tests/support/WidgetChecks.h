#pragma once
// Checks shared by the tests of components that show a window through IWidget, as the host
// makes them: by CLSID from the library's own class factory, and the window's life.
#include <windows.h>
#include <objbase.h>

#include "host/IWidget.h"
#include "platform/ComPtr.h"

namespace testing_support {

// The class factory the loaded library (by module name) hands out for clsid; null when the
// library is not loaded or knows no such class.
CComPtr<IClassFactory> LibraryClassFactory(const wchar_t* module, REFCLSID clsid);

// A widget without a window: no window for a null parent, nothing to destroy; then a window
// of its own under parent (not `other`, another widget's), destroyed once.
void ExpectWidgetLifecycle(IWidget* widget, HWND parent, HWND other);

}  // namespace testing_support
