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
    std::vector<DWORD> argb;  // 0xAARRGGBB, row by row from the top, alpha always 0xFF
    DWORD at(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

HRESULT PaintWindowPicture(HWND window, Picture* out);
// A picture as a PNG file, and back (GDI+, the platform's own codecs).
HRESULT SavePicture(const Picture& picture, const std::wstring& path);
HRESULT LoadPicture(const std::wstring& path, Picture* out);
// PaintWindowPicture then SavePicture.
HRESULT SaveWindowPicture(HWND window, const std::wstring& path);

}  // namespace testing_support
