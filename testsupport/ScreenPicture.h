#pragma once
// Pictures of what the display shows, for tests and the demo on a real display (Wine's X11
// driver): a BitBlt from the screen DC reads back the pixels the X server shows over a
// screen rectangle, with every window over it (pop-ups, tooltips, drop-downs) as a user sees
// them. A window's own picture (WindowPicture.h) shows only what its paint path draws; the
// two differ exactly where the display shows something else.
//
//     Picture shown;
//     ASSERT_EQ(S_OK, ReadWindowFromScreen(window, &shown));     // waits for its latest paint
//     PictureDifference d;
//     EXPECT_EQ(S_OK, WaitScreenShowsWindow(window, 0, 3000, &d)) << d.Describe();
#include <windows.h>
#include <string>

#include "testsupport/WindowPicture.h"

namespace testing_support {

// The screen rectangles of window's client area and of the whole window.
RECT ClientScreenRect(HWND window);
RECT WindowScreenRect(HWND window);

// One read of the pixels the display shows over area (screen coordinates), as they are now.
HRESULT ReadScreen(const RECT& area, Picture* out);

// Runs this thread's messages for about milliseconds: pending paints run and Wine hands the
// windows' surfaces to the display when the thread goes idle. A WM_QUIT seen is posted again.
void PumpMessagesFor(DWORD milliseconds);

// Waits until the display shows the latest paint over area: pumps messages, then reads the
// area until two reads a pump apart are the same. S_OK with that read; after timeoutMs,
// HRESULT_FROM_WIN32(ERROR_TIMEOUT) with the last read (the area kept changing).
HRESULT ReadScreenSettled(const RECT& area, Picture* out, DWORD timeoutMs = 3000);
// ReadScreenSettled over window's client area, after the window has painted what is invalid.
HRESULT ReadWindowFromScreen(HWND window, Picture* out, DWORD timeoutMs = 3000);

// Where two pictures differ. A pixel differs when its red, green or blue differs by more than
// the tolerance (alpha is not compared: the screen has none).
struct PictureDifference {
    bool sameSize = false;
    int compared = 0;    // pixels compared (0 when the sizes differ)
    int differing = 0;   // of those, pixels beyond the tolerance
    int firstX = -1;     // the first differing pixel, row by row from the top
    int firstY = -1;
    DWORD expected = 0;  // its colour in each picture (0xAARRGGBB)
    DWORD actual = 0;
    RECT bounds = {};    // the smallest rectangle holding every differing pixel
    std::string Describe() const;
};
PictureDifference ComparePictures(const Picture& expected, const Picture& actual, int tolerance = 0);

// How many pixels of picture inside area (picture coordinates, clipped to it) are within
// tolerance of colour (0xRRGGBB or 0xAARRGGBB; alpha is not compared).
int CountPixelsNear(const Picture& picture, const RECT& area, DWORD colour, int tolerance = 0);

// Waits until the display shows, over window's client area, what the window's own picture
// shows (within tolerance per channel, at most allowedDiffering pixels off), comparing a
// settled screen read with a fresh own picture until they agree or timeoutMs passes.
// S_OK when they agreed; HRESULT_FROM_WIN32(ERROR_TIMEOUT) when they did not; difference,
// screen and own (each optional) hold the last comparison and its two pictures.
HRESULT WaitScreenShowsWindow(HWND window, int tolerance, DWORD timeoutMs, PictureDifference* difference,
                              Picture* screen = nullptr, Picture* own = nullptr, int allowedDiffering = 0);

// Saves a failed comparison for a person to look at: stem + "-expected.png", "-actual.png" and
// "-difference.png" (differing pixels red, the rest a faint copy of the expected picture).
HRESULT SaveComparison(const Picture& expected, const Picture& actual, int tolerance, const std::wstring& stem);

}  // namespace testing_support
