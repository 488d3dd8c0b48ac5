// Writes the QR-code bitmap the utility DLL makes for a text as a BMP file:
//   qrcode-probe TEXT FILE.bmp     (TEXT in UTF-8 on the command line is read as wide text)
#include <windows.h>
#include <cstdio>
#include <vector>

#include "host/ZoraLib.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HMODULE zoralib = LoadLibraryW(kZoraLibDll);
    auto make = zoralib ? reinterpret_cast<Ky_QrcodeToHBmpFunc>(
                              reinterpret_cast<void*>(GetProcAddress(zoralib, "Ky_QrcodeToHBmp")))
                        : nullptr;
    if (!make) return 3;
    HBITMAP bitmap = nullptr;
    if (!make(argv[1], 0, &bitmap) || !bitmap) return 4;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = info.bmWidth;
    header.biHeight = info.bmHeight;  // bottom-up rows for the file
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const int stride = (info.bmWidth * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * static_cast<size_t>(info.bmHeight));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    if (rows != info.bmHeight) return 5;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(argv[2], L"wb");
    if (!out) return 6;
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&header, sizeof(header), 1, out);
    fwrite(pixels.data(), 1, pixels.size(), out);
    fclose(out);
    return 0;
}
