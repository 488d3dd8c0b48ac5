/*
 * Reads the pixels the display shows through the screen DC, waits until they stop changing and
 * compares them with another picture. ReadScreen is the single read; ReadScreenSettled repeats it
 * with message pumping in between, and ReadWindowFromScreen aims that at a client area.
 * WaitScreenShowsWindow then sets the result against the window's own painting. Near is the one
 * test of a pixel, so comparing, counting and the saved marks agree on what differs. The waits
 * dispatch the calling thread's messages, so its window procedures run inside them.
 */
#include "testsupport/ScreenPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

// A pump long enough for the thread to go idle at least once between two reads: Wine hands
// a window's surface to the display when its thread waits for messages.
constexpr DWORD kPumpBetweenReads = 40;

// Looks at blue, green and red (shifts 0, 8 and 16) and leaves the alpha byte out. The tolerance
// is inclusive: with 2, channel values 0x10 and 0x12 are near, 0x10 and 0x13 are not.
bool Near(DWORD a, DWORD b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

HRESULT Timeout() { return HRESULT_FROM_WIN32(ERROR_TIMEOUT); }

}  // namespace

// When the client rectangle can't be had, the result is an empty rectangle, which ReadScreen turns
// away with E_INVALIDARG.
RECT ClientScreenRect(HWND window) {
    RECT r = {};
    if (!GetClientRect(window, &r)) return r;
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT WindowScreenRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

HRESULT ReadScreen(const RECT& area, Picture* out) {
    if (!out) return E_POINTER;
    *out = Picture();
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its first row in memory is the top row, the
    // order Picture keeps.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) DeleteObject(dib);
        return E_OUTOFMEMORY;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, dib);
    // CAPTUREBLT brings layered windows into the copy as well.
    const BOOL copied = BitBlt(dc, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    // Taken at once, before the clean-up calls below can overwrite it.
    const DWORD error = GetLastError();
    // GDI may batch drawing; the batch has to be finished before the bits are read directly.
    GdiFlush();
    if (copied) {
        const auto* pixels = static_cast<const DWORD*>(bits);
        out->width = width;
        out->height = height;
        out->argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // The unused top byte is forced to opaque, so later whole-picture comparisons don't depend
        // on it. Rows of 32-bit pixels have no padding, so one index runs through all of them.
        for (size_t i = 0; i < out->argb.size(); ++i) out->argb[i] = pixels[i] | 0xFF000000u;
    }
    // The DIB must leave the DC first, because a bitmap still selected can't be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteObject(dib);
    // HRESULT_FROM_WIN32(0) is S_OK, so a failed copy without an error code needs the substitute
    // to be seen as a failure.
    return copied ? S_OK : HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE);
}

void PumpMessagesFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit is only remembered here and posted again after the loop. Posting it at once
            // would make this same loop fetch it over and over.
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32. With milliseconds 0 the queue is drained once and the loop ends.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) break;
        // MWMO_INPUTAVAILABLE also ends the wait for input that is already in the queue but was
        // seen earlier; without it the wait could sleep past such a message.
        MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

HRESULT ReadScreenSettled(const RECT& area, Picture* out, DWORD timeoutMs) {
    if (!out) return E_POINTER;
    *out = Picture();
    const DWORD start = GetTickCount();
    Picture previous;
    bool havePrevious = false;
    for (;;) {
        PumpMessagesFor(kPumpBetweenReads);
        GdiFlush();
        Picture now;
        HRESULT hr = ReadScreen(area, &now);
        if (FAILED(hr)) return hr;
        // The first read has nothing to be compared with, so success takes at least two reads.
        if (havePrevious && now.argb == previous.argb) {
            *out = std::move(now);
            return S_OK;
        }
        previous = std::move(now);
        havePrevious = true;
        // Tested after a read, so the caller gets a picture even on a time-out. With timeoutMs 0
        // the first read comes back with ERROR_TIMEOUT.
        if (GetTickCount() - start >= timeoutMs) {
            *out = std::move(previous);
            return Timeout();
        }
    }
}

HRESULT ReadWindowFromScreen(HWND window, Picture* out, DWORD timeoutMs) {
    if (!out) return E_POINTER;
    *out = Picture();
    if (!IsWindow(window)) return E_INVALIDARG;
    // Makes pending paints of the window and its children happen now; it invalidates nothing
    // itself, so an up-to-date window isn't painted again.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return ReadScreenSettled(ClientScreenRect(window), out, timeoutMs);
}

std::string PictureDifference::Describe() const {
    char text[256];
    if (!sameSize) return "the pictures differ in size";
    if (differing == 0) {
        std::snprintf(text, sizeof text, "all %d pixels alike", compared);
    } else {
        std::snprintf(text, sizeof text,
                      "%d of %d pixels differ, within (%ld,%ld)-(%ld,%ld); first at (%d,%d): expected #%06lX, shown #%06lX",
                      differing, compared, static_cast<long>(bounds.left), static_cast<long>(bounds.top),
                      static_cast<long>(bounds.right), static_cast<long>(bounds.bottom), firstX, firstY,
                      static_cast<unsigned long>(expected & 0xFFFFFF), static_cast<unsigned long>(actual & 0xFFFFFF));
    }
    return text;
}

PictureDifference ComparePictures(const Picture& expected, const Picture& actual, int tolerance) {
    PictureDifference d;
    // The lengths of argb are compared too, since at() indexes without a bounds check.
    d.sameSize = expected.width == actual.width && expected.height == actual.height &&
                 expected.argb.size() == actual.argb.size();
    if (!d.sameSize) return d;
    d.compared = static_cast<int>(expected.argb.size());
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const DWORD e = expected.at(x, y), a = actual.at(x, y);
            if (Near(e, a, tolerance)) continue;
            if (d.differing++ == 0) {
                d.firstX = x;
                d.firstY = y;
                d.expected = e;
                d.actual = a;
                // Right and bottom are exclusive: a lone pixel at (5,7) gives (5,7)-(6,8). Rows
                // are scanned downwards, so the first differing pixel already fixes the top and
                // later ones can only move the other three sides.
                d.bounds = {x, y, x + 1, y + 1};
            } else {
                d.bounds.left = std::min<LONG>(d.bounds.left, x);
                d.bounds.right = std::max<LONG>(d.bounds.right, x + 1);
                d.bounds.bottom = y + 1;
            }
        }
    }
    return d;
}

int CountPixelsNear(const Picture& picture, const RECT& area, DWORD colour, int tolerance) {
    // An area wholly outside the picture leaves an empty range here, and the count is 0.
    const int left = std::max<int>(0, area.left), top = std::max<int>(0, area.top);
    const int right = std::min<int>(picture.width, area.right), bottom = std::min<int>(picture.height, area.bottom);
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (Near(picture.at(x, y), colour, tolerance)) ++count;
        }
    }
    return count;
}

HRESULT WaitScreenShowsWindow(HWND window, int tolerance, DWORD timeoutMs, PictureDifference* difference,
                              Picture* screen, Picture* own, int allowedDiffering) {
    if (difference) *difference = PictureDifference();
    if (screen) *screen = Picture();
    if (own) *own = Picture();
    if (!IsWindow(window)) return E_INVALIDARG;
    const DWORD start = GetTickCount();
    for (;;) {
        Picture shown, painted;
        const DWORD elapsed = GetTickCount() - start;
        // Only the time still left is handed on, and 0 once it is used up, as the unsigned
        // subtraction would otherwise wrap to a huge wait.
        HRESULT hr = ReadWindowFromScreen(window, &shown, timeoutMs > elapsed ? timeoutMs - elapsed : 0);
        // A read that never settled still carries its last picture, so it is compared like the
        // others. The result can be S_OK if the changing part stays within allowedDiffering.
        if (FAILED(hr) && hr != Timeout()) return hr;
        // Painted anew each round, after the screen read, because the pumping may have changed
        // what the window draws.
        hr = PaintWindowPicture(window, &painted);
        if (FAILED(hr)) return hr;
        const PictureDifference d = ComparePictures(painted, shown, tolerance);
        if (difference) *difference = d;
        if (screen) *screen = shown;
        if (own) *own = painted;
        if (d.sameSize && d.differing <= allowedDiffering) return S_OK;
        // Tested after the comparison, so at least one is made and handed out even with timeoutMs
        // 0.
        if (GetTickCount() - start >= timeoutMs) return Timeout();
    }
}

HRESULT SaveComparison(const Picture& expected, const Picture& actual, int tolerance, const std::wstring& stem) {
    HRESULT hr = SavePicture(expected, stem + L"-expected.png");
    if (FAILED(hr)) return hr;
    hr = SavePicture(actual, stem + L"-actual.png");
    if (FAILED(hr)) return hr;
    // Pictures of different sizes have no pixel-to-pixel match, so the two files already saved are
    // the whole result.
    if (expected.width != actual.width || expected.height != actual.height) return S_OK;
    Picture marks = expected;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            DWORD& p = marks.argb[static_cast<size_t>(y) * static_cast<size_t>(expected.width) + static_cast<size_t>(x)];
            if (!Near(expected.at(x, y), actual.at(x, y), tolerance)) {
                p = 0xFFFF0000u;
            } else {
                // A faint copy: each channel a quarter of the way from white.
                DWORD faint = 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const DWORD c = (p >> shift) & 0xFF;
                    // Black 0x00 becomes 0xFF - 63 = 0xC0 and white stays 0xFF. With every channel
                    // at 0xC0 or more, no faint pixel can pass for the red mark.
                    faint |= (0xFF - (0xFF - c) / 4) << shift;
                }
                p = faint;
            }
        }
    }
    return SavePicture(marks, stem + L"-difference.png");
}

}  // namespace testing_support
