/*
 * Reaches a COM class through the loaded library's own DllGetClassObject, with no registry lookup,
 * and takes one widget from no window to a destroyed one, reporting through GoogleTest.
 */
#include "tests/support/WidgetChecks.h"

#include <gtest/gtest.h>

namespace testing_support {

CComPtr<IClassFactory> LibraryClassFactory(const wchar_t* module, REFCLSID clsid) {
    CComPtr<IClassFactory> factory;
    // Takes no reference on the library, so the caller keeps it loaded while the factory is in
    // use.
    HMODULE dll = GetModuleHandleW(module);
    if (!dll) return factory;
    using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto getClassObject =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    if (getClassObject) getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    return factory;
}

void ExpectWidgetLifecycle(IWidget* widget, HWND parent, HWND other) {
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(nullptr, widget->Create(nullptr, 0)) << "no parent, no window";
    EXPECT_FALSE(widget->Destroy());
    HWND window = widget->Create(parent, 0);
    ASSERT_NE(nullptr, window);
    EXPECT_NE(other, window);
    EXPECT_EQ(window, widget->GetHwnd());
    EXPECT_TRUE(widget->Destroy());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(widget->Destroy());
}

}  // namespace testing_support
