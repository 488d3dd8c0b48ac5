#pragma once
// Pictures of windows, for tests and the demo: a window's client area painted into a bitmap
// by its own paint path (WM_PAINT with the HDC in wParam), then each visible child window
// painted the same way at its offset and clipped to its parent, bottom of the Z order first.
// Pixels start white, so what no window painted shows as white.
#include <windows.h>
#include <string>
#include <vector>

namespace testing_support {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> argb;  // 0xAARRGGBB, row by row from the top; window pictures are opaque
    DWORD at(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

HRESULT PaintWindowPicture(HWND window, Picture* out);
// A picture as a file (PNG unless another MIME type is named), and back, through the
// platform's own codecs (GDI+).
HRESULT SavePicture(const Picture& picture, const std::wstring& path, const wchar_t* mime = L"image/png");
HRESULT LoadPicture(const std::wstring& path, Picture* out);
// PaintWindowPicture then SavePicture.
HRESULT SaveWindowPicture(HWND window, const std::wstring& path);

}  // namespace testing_support
