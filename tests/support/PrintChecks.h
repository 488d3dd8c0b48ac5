#pragma once
// The check that a window answers an outside host's picture requests with what it shows:
// PrintWindow and WM_PRINT with its children give its own paint path's picture of the whole
// tree, and every visible window of the tree answers WM_PRINTCLIENT with its own paint.
#include <windows.h>

namespace testing_support {

void ExpectPrintsAsPainted(HWND window);

}  // namespace testing_support
