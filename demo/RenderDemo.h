#pragma once
#include <windows.h>

// Opens a window laid out by the default skin's render tree, with its buttons in three
// states, and saves a picture of it as a PNG file.
HRESULT DrawRenderTreePicture(const wchar_t* skinFolder, const wchar_t* path);
