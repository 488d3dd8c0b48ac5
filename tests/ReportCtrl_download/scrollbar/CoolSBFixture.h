#pragma once
// A plain window with the custom scroll bars inside a test parent, for the tests of the bars'
// painting and mouse tracking. The window answers its scroll messages the way a list does
// (lines, pages, thumb positions applied through CoolSB_SetScrollInfo) and records them; the
// parent records every NM_COOLSB_CUSTOMDRAW offer and answers it as the test chooses.
#include <windows.h>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/CoolSB.h"
#include "testsupport/MessageRecorder.h"

namespace coolsb_test {

// Where the tests' windows and the cursor stay on the screen: away from its top-left corner,
// where the test programs running beside these put their windows, so that moving the cursor
// sends those no mouse messages.
constexpr POINT kScreenOrigin{560, 420};
inline POINT OnScreen(int x, int y) {
    return POINT{kScreenOrigin.x + x, kScreenOrigin.y + y};
}

struct Scroll {
    UINT message;  // WM_HSCROLL or WM_VSCROLL
    int code;      // SB_ code
    int position;  // the high word
    DWORD tick;    // GetTickCount when it arrived
    bool operator==(const Scroll& o) const { return message == o.message && code == o.code && position == o.position; }
};
std::ostream& operator<<(std::ostream& os, const Scroll& s);
Scroll VScroll(int code, int position = 0);

struct Offer {
    DWORD stage;
    int part;
    UINT state;
    UINT bar;
    RECT rect;  // window coordinates
};

// A child window of the tests' own class with custom bars installed.
class ScrolledWindow {
public:
    // style: WS_HSCROLL and/or WS_VSCROLL; the vertical bar gets arrows 9 and thickness 10.
    ScrolledWindow(HWND parent, const RECT& rect, DWORD style, UINT id = 7);
    ~ScrolledWindow();
    ScrolledWindow(const ScrolledWindow&) = delete;
    ScrolledWindow& operator=(const ScrolledWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Range, page and position of a bar.
    void SetInfo(int bar, int nMin, int nMax, UINT page, int pos, UINT extraMask = 0);
    SCROLLINFO Info(int bar) const;
    // A point of the vertical bar in screen coordinates: `along` pixels from its top, 5 across.
    POINT VerticalBarPoint(int along) const;
    // A screen point as the window's client coordinates, packed for a mouse message.
    LPARAM ClientLParam(POINT screen) const;

    std::vector<Scroll> scrolls;   // scroll messages, in arrival order
    std::vector<UINT> received;    // mouse messages and WM_NOTIFY that reached the window's own procedure
    std::vector<NMTTDISPINFOW> tipRequests;  // TTN_GETDISPINFOW as the window's procedure saw them
    bool follow = true;            // apply the scroll messages to the bar
    int line = 10;                 // the step of a line scroll

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Apply(UINT msg, int code, int position);
    HWND m_hwnd = nullptr;  // owned
};

// The parent of the scrolled windows, at kScreenOrigin: records the offers of every bar and
// answers them.
class BarParent {
public:
    BarParent(int width, int height);
    ~BarParent();
    BarParent(const BarParent&) = delete;
    BarParent& operator=(const BarParent&) = delete;

    HWND hwnd() const { return m_window.hwnd(); }
    // The answer to each offer; none given: 0 (the bars draw themselves).
    std::function<LRESULT(HWND, WPARAM, const NMCOOLSBCUSTOMDRAW*)> answer;
    std::vector<Offer> offers;

private:
    static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    testing_support::TestParentWindow m_window;
};

// Offers of one kind: parts of the given bar (item prepaints), in order.
std::vector<Offer> PartOffers(const std::vector<Offer>& offers, UINT bar);

// A 32-bit top-down DIB in a memory DC, white to start with; for painting bars into.
class Canvas32 {
public:
    Canvas32(int width, int height);
    ~Canvas32();
    Canvas32(const Canvas32&) = delete;
    Canvas32& operator=(const Canvas32&) = delete;
    HDC dc() const { return m_dc; }
    DWORD at(int x, int y) const;  // 0xRRGGBB
    HRESULT Save(const wchar_t* name) const;  // a PNG in the bin folder's test-pictures folder

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

// Sends a non-client mouse message with the cursor moved there first, as the system would.
LRESULT SendNcMouse(HWND hwnd, UINT msg, WPARAM hitTest, POINT screen);
// Sends a client mouse message at a screen point, the cursor moved there first.
LRESULT SendClientMouse(const ScrolledWindow& window, UINT msg, POINT screen);

}  // namespace coolsb_test
