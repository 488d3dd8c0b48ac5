/*
 * Paints a window and its visible descendants into a bitmap in memory, and moves such pictures to
 * and from image files through GDI+. PaintWindowPicture prepares a white DIB, PaintTree walks the
 * windows and draws each into it, and the pixels are then copied out as opaque. Saving and loading
 * both start GDI+ on first use, and saving also looks up an encoder by MIME type.
 */
#include "testsupport/WindowPicture.h"

#include <objidl.h>
#include <gdiplus.h>
#include <algorithm>

namespace testing_support {

namespace {

// After a success GDI+ stays started and later calls return at once; after a failure the next call
// tries again.
bool StartGdiplus() {
    static bool started = false;
    if (!started) {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    return started;
}

// The visible child windows of parent, bottom of the Z order first.
std::vector<HWND> VisibleChildren(HWND parent) {
    // GetWindow goes from the top of the Z order down, hence the reversal: upper siblings must
    // paint last to cover lower ones. IsWindowVisible also asks about the ancestors, so under a
    // hidden window no child is listed.
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) children.push_back(child);
    }
    std::reverse(children.begin(), children.end());
    return children;
}

// Paints window and its children into dc, whose device coordinates are root's client area;
// clip is the part of that area the window may paint, already narrowed by its ancestors.
void PaintTree(HDC dc, HWND root, HWND window, RECT clip) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    MapWindowPoints(window, root, &origin, 1);
    RECT area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    RECT visible;
    // A window with nothing inside the clip is skipped with all its children, which could not show
    // outside it either.
    if (!IntersectRect(&visible, &area, &clip)) return;
    const int saved = SaveDC(dc);
    // The clip must be set before the origin moves, because IntersectClipRect takes logical
    // coordinates. For a child at (10,20) the other order would put the clip at (20,40).
    IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // Undoes both clip and origin. Otherwise the next window would be shifted by this one's offset
    // and cut to its area.
    RestoreDC(dc, saved);
    // Children come after their parent has painted and get its visible part as their clip: in a
    // parent visible up to x = 100, a child from 90 to 120 paints only 90 to 100.
    for (HWND child : VisibleChildren(window)) PaintTree(dc, root, child, visible);
}

bool EncoderFor(const wchar_t* mime, CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // The buffer is sized in bytes as GDI+ asks, not as count structures, because the strings the
    // entries point to, MimeType among them, lie in it too. It has to live until the search is
    // over.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (lstrcmpiW(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

HRESULT PaintWindowPicture(HWND window, Picture* out) {
    if (!out) return E_POINTER;
    *out = Picture();
    if (!IsWindow(window)) return E_INVALIDARG;
    RECT client;
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0) return E_INVALIDARG;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = client.right;
    // Negative for a top-down DIB, so the rows can be copied in Picture's order.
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
    PaintTree(dc, window, window, client);
    // The bits are read directly below, so batched GDI drawing has to be finished first.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    out->width = client.right;
    out->height = client.bottom;
    out->argb.resize(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom));
    // GDI leaves alpha as it finds it; a picture of a window is opaque.
    for (size_t i = 0; i < out->argb.size(); ++i) out->argb[i] = pixels[i] | 0xFF000000u;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return S_OK;
}

HRESULT SavePicture(const Picture& picture, const std::wstring& path, const wchar_t* mime) {
    if (picture.width <= 0 || picture.height <= 0) return E_INVALIDARG;
    if (!StartGdiplus()) return E_FAIL;
    CLSID encoder;
    if (!EncoderFor(mime, &encoder)) return E_FAIL;
    // The Bitmap works on this buffer without copying it and wants a non-const pointer. The copy
    // is declared first so that it outlives the Bitmap.
    std::vector<DWORD> copy = picture.argb;
    Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(copy.data()));
    return bitmap.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok ? S_OK : E_FAIL;
}

HRESULT LoadPicture(const std::wstring& path, Picture* out) {
    if (!out) return E_POINTER;
    *out = Picture();
    if (!StartGdiplus()) return E_FAIL;
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
    const int width = static_cast<int>(bitmap.GetWidth()), height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data;
    // Asking for 32bppARGB makes GDI+ convert whatever format the file has, so the rows can be
    // read as DWORDs. The picture is filled only after this succeeds; on failure it stays empty.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return E_FAIL;
    out->width = width;
    out->height = height;
    out->argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Stride counts bytes and may differ from width * 4, so each row is found from Scan0
        // rather than by running on from the last one.
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        std::copy(row, row + width, out->argb.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    bitmap.UnlockBits(&data);
    return S_OK;
}

HRESULT SaveWindowPicture(HWND window, const std::wstring& path) {
    Picture picture;
    HRESULT hr = PaintWindowPicture(window, &picture);
    // When painting fails, its error is returned and no file is written.
    return FAILED(hr) ? hr : SavePicture(picture, path);
}

}  // namespace testing_support
