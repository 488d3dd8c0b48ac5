#pragma once
// Pictures of windows as an outside host takes them: PrintWindow, or WM_PRINT or
// WM_PRINTCLIENT sent with a memory DC, over the window's client area. Pixels start white, so
// what the window does not draw shows as white. With PaintWindowPicture (the window's own
// paint path) beside it, a test sees whether a window answers hosts with what it shows.
#include <windows.h>

#include "testsupport/WindowPicture.h"

namespace testing_support {

// How the picture is asked for.
enum class PrintRequest {
    kPrintWindow,  // PrintWindow(window, dc, PW_CLIENTONLY)
    kPrint,        // WM_PRINT with PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND
    kPrintClient,  // WM_PRINTCLIENT with PRF_CLIENT: the window alone, without its children
};

HRESULT PrintedWindowPicture(HWND window, PrintRequest request, Picture* out);
// The window's client area by its own paint path (WM_PAINT with the HDC in wParam), without
// its children: what WM_PRINTCLIENT should answer.
HRESULT PaintWindowAlonePicture(HWND window, Picture* out);

// The number of pixels in which two pictures of the same size differ; every pixel when the
// sizes differ.
size_t DifferingPixels(const Picture& a, const Picture& b);

const wchar_t* PrintRequestName(PrintRequest request);

}  // namespace testing_support
