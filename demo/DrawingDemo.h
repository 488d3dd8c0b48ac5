#pragma once
#include <windows.h>

// Draws a sample of the drawing layer with the default skin and saves it as a PNG file.
HRESULT DrawDemoPicture(const wchar_t* skinFolder, const wchar_t* path);
