/*
 * Compares pictures of a window taken in different ways, pixel by pixel. The window's own paint is
 * the reference for the whole tree; then each visible window in it is compared alone with its
 * WM_PRINTCLIENT answer. The comparison with the real display runs only when an environment
 * variable asks for it, and leaves saved pictures behind when it fails.
 */
#include "tests/support/PrintChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/PrintedPicture.h"
#include "testsupport/ScreenPicture.h"

namespace testing_support {

namespace {

// IsWindowVisible also looks at the parents, so a child of a hidden window is left out. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CollectVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

}  // namespace

// Any non-empty value counts as set, even "0".
bool ShowsOnScreen() {
    const char* flag = getenv("TAMREL_SCREEN_TEST");
    return flag && *flag;
}

void ExpectScreenShowsWindow(HWND window, const char* stem) {
    if (!ShowsOnScreen()) return;
    PictureDifference difference;
    Picture screen, own;
    const HRESULT hr = WaitScreenShowsWindow(window, 0, 3000, &difference, &screen, &own);
    EXPECT_EQ(S_OK, hr) << difference.Describe();
    if (hr != S_OK) {
        // Widened character by character, which is right only for an ASCII stem.
        const std::string name(stem);
        SaveComparison(own, screen, 0, std::wstring(name.begin(), name.end()));
    }
}

void ExpectPrintsAsPainted(HWND window) {
    Picture painted;
    ASSERT_EQ(S_OK, PaintWindowPicture(window, &painted));
    size_t drawn = 0;
    for (DWORD pixel : painted.argb) drawn += pixel != 0xFFFFFFFFu ? 1 : 0;
    // Pictures start white: what the window shows is in the pixels that are not.
    ASSERT_GT(drawn, 0u) << "the window paints something";
    for (PrintRequest request : {PrintRequest::kPrintWindow, PrintRequest::kPrint}) {
        Picture printed;
        ASSERT_EQ(S_OK, PrintedWindowPicture(window, request, &printed));
        EXPECT_EQ(0u, DifferingPixels(painted, printed)) << "pixels " << PrintRequestName(request) << " drew otherwise";
    }
    ExpectScreenShowsWindow(window, "printed-window");
    // The window itself comes first, without a visibility test; EnumChildWindows then adds
    // descendants at every depth, not just direct children.
    std::vector<HWND> tree = {window};
    EnumChildWindows(window, &CollectVisible, reinterpret_cast<LPARAM>(&tree));
    for (HWND each : tree) {
        RECT client = {};
        // A window with no client area has no pixels to compare.
        if (!GetClientRect(each, &client) || IsRectEmpty(&client)) continue;
        Picture alone, answered;
        ASSERT_EQ(S_OK, PaintWindowAlonePicture(each, &alone));
        ASSERT_EQ(S_OK, PrintedWindowPicture(each, PrintRequest::kPrintClient, &answered));
        EXPECT_EQ(0u, DifferingPixels(alone, answered)) << "pixels WM_PRINTCLIENT of a " << ClassOf(each)
                                                        << " drew otherwise";
    }
}

}  // namespace testing_support
