/*
 * Draws text as a QR code into a new bitmap that the caller owns. The text goes to UTF-8, the
 * library turns it into a grid of modules, and the grid is scaled up pixel by pixel.
 */
#include "standins/zoralib/QrcodeBitmap.h"

#include <cstring>
#include <string>

#include <qrencode.h>

#include "platform/DibSection.h"

namespace zora {

HBITMAP MakeQrcodeBitmap(const wchar_t* text) {
    if (!text || !*text) return nullptr;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator, so 1 means no text and 0 a failed conversion.
    if (n <= 1) return nullptr;
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], n, nullptr, nullptr);

    QRcode* code = QRcode_encodeString8bit(utf8.c_str(), 0, QR_ECLEVEL_M);
    if (!code) return nullptr;
    // A code 21 modules wide gives 21 + 8 = 29 modules, or 116 pixels a side.
    const int modules = code->width + 2 * kQrQuietModules;
    const int side = modules * kQrModulePixels;

    DWORD* pixels = nullptr;
    HBITMAP bitmap = platform::CreateTopDown32Dib(side, side, &pixels);
    if (!bitmap) {
        QRcode_free(code);
        return nullptr;
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Pixel 15 maps to module -1, still border, and pixel 16 to module 0.
            const int mx = x / kQrModulePixels - kQrQuietModules;
            const int my = y / kQrModulePixels - kQrQuietModules;
            const bool dark = mx >= 0 && my >= 0 && mx < code->width && my < code->width &&
                              (code->data[my * code->width + mx] & 1);
            pixels[y * side + x] = dark ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    GdiFlush();
    QRcode_free(code);
    return bitmap;
}

}  // namespace zora
