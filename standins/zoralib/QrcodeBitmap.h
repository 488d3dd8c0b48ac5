#pragma once
// QR-code bitmaps for the utility DLL stand-in.
#include <windows.h>

namespace zora {

constexpr int kQrModulePixels = 4;  // pixels per QR module
constexpr int kQrQuietModules = 4;  // white border around the code, in modules

// A 32-bit top-down bitmap of the QR code of text (UTF-8 encoded, error correction M),
// black modules on white; null when text is empty or too long for a QR code.
HBITMAP MakeQrcodeBitmap(const wchar_t* text);

}  // namespace zora
