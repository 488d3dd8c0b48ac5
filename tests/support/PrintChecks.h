#pragma once
// The check that a window answers an outside host's picture requests with what it shows:
// PrintWindow and WM_PRINT with its children give its own paint path's picture of the whole
// tree, and every visible window of the tree answers WM_PRINTCLIENT with its own paint.
#include <windows.h>

namespace testing_support {

// On a real display (a SCREEN test program) the display must show the same picture too.
void ExpectPrintsAsPainted(HWND window);

// True in a SCREEN test program: the windows show on a real display.
bool ShowsOnScreen();
// On a real display: the display shows over window's client area what its own picture shows
// (a failed comparison is saved beside the test as stem-*.png). Nothing off the screen.
void ExpectScreenShowsWindow(HWND window, const char* stem);

}  // namespace testing_support
