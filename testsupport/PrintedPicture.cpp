/*
 * Draws a window's client area into a memory bitmap, copies the pixels into a Picture and compares
 * such pictures. Both public picture functions go through TakePicture and differ only in how the
 * window is asked to draw. S_OK means that a picture was taken, not that the window answered: one
 * that ignores the request gives a white picture.
 */
#include "testsupport/PrintedPicture.h"

#include <algorithm>

namespace testing_support {

namespace {

// PrintRequest's three ways plus WM_PAINT, which callers reach only through
// PaintWindowAlonePicture.
enum class Ask { kPrintWindow, kPrint, kPrintClient, kPaint };

HRESULT TakePicture(HWND window, Ask ask, Picture* out) {
    if (!out) return E_POINTER;
    *out = Picture();
    // The picture is already emptied here, so a failed call leaves a 0 by 0 picture and not an
    // earlier one.
    if (!IsWindow(window)) return E_INVALIDARG;
    RECT client;
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0) return E_INVALIDARG;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = client.right;
    // A negative height stores the top row first, the order Picture uses. Rows of 32-bit pixels
    // have no padding, so the pixels can be copied in one run.
    bmi.bmiHeader.biHeight = -client.bottom;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) return E_OUTOFMEMORY;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    PatBlt(dc, 0, 0, client.right, client.bottom, WHITENESS);
    const WPARAM target = reinterpret_cast<WPARAM>(dc);
    switch (ask) {
    case Ask::kPrintWindow: PrintWindow(window, dc, PW_CLIENTONLY); break;
    case Ask::kPrint: SendMessageW(window, WM_PRINT, target, PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND); break;
    case Ask::kPrintClient: SendMessageW(window, WM_PRINTCLIENT, target, PRF_CLIENT); break;
    case Ask::kPaint: SendMessageW(window, WM_PAINT, target, 0); break;
    }
    // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    out->width = client.right;
    out->height = client.bottom;
    out->argb.resize(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom));
    // GDI drawing does not keep the top byte meaningful, so it is forced: 0x00FFFFFF becomes
    // 0xFFFFFFFF, and equal colours compare equal.
    for (size_t i = 0; i < out->argb.size(); ++i) out->argb[i] = pixels[i] | 0xFF000000u;
    // The bitmap has to leave the DC before it can be deleted, and its memory goes with it, so the
    // pixels are copied first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return S_OK;
}

}  // namespace

HRESULT PrintedWindowPicture(HWND window, PrintRequest request, Picture* out) {
    const Ask ask = request == PrintRequest::kPrintWindow ? Ask::kPrintWindow
                  : request == PrintRequest::kPrint       ? Ask::kPrint
                                                          : Ask::kPrintClient;
    return TakePicture(window, ask, out);
}

HRESULT PaintWindowAlonePicture(HWND window, Picture* out) { return TakePicture(window, Ask::kPaint, out); }

size_t DifferingPixels(const Picture& a, const Picture& b) {
    // The larger picture sets the count: 2 by 3 against 4 by 2 gives 8.
    if (a.width != b.width || a.height != b.height) return std::max(a.argb.size(), b.argb.size());
    size_t count = 0;
    for (size_t i = 0; i < a.argb.size(); ++i) count += a.argb[i] != b.argb[i] ? 1 : 0;
    return count;
}

const wchar_t* PrintRequestName(PrintRequest request) {
    switch (request) {
    case PrintRequest::kPrintWindow: return L"PrintWindow";
    case PrintRequest::kPrint: return L"WM_PRINT";
    case PrintRequest::kPrintClient: return L"WM_PRINTCLIENT";
    }
    return L"?";
}

}  // namespace testing_support
