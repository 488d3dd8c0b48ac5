#pragma once
// Image files and pixel reading for the drawing tests, made with the platform's GDI+ and a
// small GIF writer of the tests' own.
#include <windows.h>
#include <string>
#include <vector>

#include "testsupport/WindowPicture.h"

namespace graphics_tests {

// Pixels 0xAARRGGBB, row by row.
using Pixels = testing_support::Picture;

// Reads an image file with GDI+ (the platform's own decoder, not the drawing library).
bool ReadImagePixels(const std::wstring& path, Pixels* out);
// Writes pixels as a file of the MIME type ("image/png", "image/bmp", "image/jpeg").
bool WriteImageFile(const std::wstring& path, const Pixels& pixels, const wchar_t* mime);
Pixels SolidPixels(int width, int height, DWORD argb);

struct GifFrame {
    std::vector<BYTE> indexes;  // one palette index (0-3) per pixel, row by row
    int delayCentiseconds;
};
// An animated GIF89a with a four-colour palette (0xRRGGBB); loopCount < 0 writes no loop
// extension.
bool WriteGif(const std::wstring& path, int width, int height, const DWORD (&palette)[4],
              const std::vector<GifFrame>& frames, int loopCount);

}  // namespace graphics_tests
