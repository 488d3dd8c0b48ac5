/*
 * Saves what the display shows over a group of windows as a PNG, reading the screen rather than
 * asking the windows to draw themselves. SaveScreenPictureOf does the work and SaveScreenPicture
 * adds the printed outcome.
 */
#include "demo/DemoPictures.h"

#include <cstdio>

#include "demo/DemoHost.h"
#include "testsupport/ScreenPicture.h"

namespace demo {

void ParkMouse() { SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1); }

HRESULT SaveScreenPictureOf(std::initializer_list<HWND> windows, const std::wstring& path) {
    RECT area = {};
    for (HWND window : windows) {
        // Null and hidden windows are skipped; if none is left, area stays empty and the call ends
        // in E_INVALIDARG.
        if (!window || !IsWindowVisible(window)) continue;
        const RECT r = testing_support::WindowScreenRect(window);
        // UnionRect ignores an empty rectangle, so the zeroed area doesn't pull in the screen's
        // origin.
        UnionRect(&area, &area, &r);
        // Without RDW_INVALIDATE this delivers only paints already pending.
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    if (IsRectEmpty(&area)) return E_INVALIDARG;
    testing_support::Picture shown;
    // A picture still changing after the wait (a progress bar moving) is as good as any.
    const HRESULT hr = testing_support::ReadScreenSettled(area, &shown, 2000);
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_TIMEOUT)) return hr;
    return testing_support::SavePicture(shown, path);
}

bool SaveScreenPicture(std::initializer_list<HWND> windows, const std::wstring& path, const char* what) {
    if (FAILED(SaveScreenPictureOf(windows, path))) {
        std::printf("  the picture of %s was not saved\n", what);
        return false;
    }
    std::printf("  %s: %ls\n", what, ShownPath(path).c_str());
    return true;
}

}  // namespace demo
