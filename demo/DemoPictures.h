#pragma once
// The demo's pictures of windows, read back from the display as a user sees them, and the
// mouse put where it points at nothing.
#include <windows.h>
#include <initializer_list>
#include <string>

namespace demo {

// Rests the mouse off every window (the screen's bottom-right corner), where no list takes it
// for a user pointing at a row.
void ParkMouse();

// What the display shows over the visible windows given (the smallest rectangle holding them
// all), once it shows their latest paint, saved as a PNG file: a picture as the user sees
// them, pop-ups included.
HRESULT SaveScreenPictureOf(std::initializer_list<HWND> windows, const std::wstring& path);
// SaveScreenPictureOf, then a line with what the picture shows and its path as the user names
// it; false when there was nothing to read or the file could not be written.
bool SaveScreenPicture(std::initializer_list<HWND> windows, const std::wstring& path, const char* what);

}  // namespace demo
