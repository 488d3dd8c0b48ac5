#include <windows.h>

#include <gtest/gtest.h>

#include "testsupport/ScreenPicture.h"
#include "tests/support/TestSupport.h"

using testing_support::ClientScreenRect;
using testing_support::ComparePictures;
using testing_support::CountPixelsNear;
using testing_support::Picture;
using testing_support::PictureDifference;
using testing_support::ReadWindowFromScreen;
using testing_support::WaitScreenShowsWindow;

namespace {

constexpr DWORD kBorder = 0xFF101010;

// What a probe window paints: three vertical bands of colour with a line of text, inside a
// one-pixel frame, so a read one pixel off or of the wrong window shows.
struct Look {
    DWORD bands[3];
    // Paints black when painted for the screen and the bands only when asked for its own
    // picture: the fault of a pop-up the display shows black while its paint path is right.
    bool blackOnScreen = false;
};

// Posted with a Look* in lParam: the window takes that look and repaints.
constexpr UINT kTakeLook = WM_APP + 1;

COLORREF Ref(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

void PaintLook(HDC dc, const RECT& client, const Look& look) {
    const int third = client.right / 3;
    for (int i = 0; i < 3; ++i) {
        RECT band = {i * third, 0, i == 2 ? client.right : (i + 1) * third, client.bottom};
        HBRUSH brush = CreateSolidBrush(Ref(look.bands[i]));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    HBRUSH frame = CreateSolidBrush(Ref(kBorder));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT text = {4, 4, client.right - 4, 30};
    DrawTextW(dc, L"Screen read 0123456789", -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* look = reinterpret_cast<Look*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        break;
    case WM_ERASEBKGND:
        return 1;
    case kTakeLook:  // as a window does that repaints on an event it receives
        *look = *reinterpret_cast<const Look*>(lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        RECT client;
        GetClientRect(hwnd, &client);
        if (wp) {  // asked for its own picture
            PaintLook(reinterpret_cast<HDC>(wp), client, *look);
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (look->blackOnScreen) {
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            PaintLook(dc, client, *look);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

const wchar_t* ProbeClass() {
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"TamrelScreenProbe";
        return RegisterClassW(&wc);
    }();
    return atom ? L"TamrelScreenProbe" : nullptr;
}

// A top-level probe window at a screen rectangle, shown without taking the focus; owner makes
// it an owned pop-up. The frame has a border, so its client area is not its window rectangle.
class ProbeWindow {
public:
    ProbeWindow(const Look& look, RECT at, HWND owner = nullptr) : m_look(look) {
        const DWORD style = WS_POPUP | (owner ? 0 : WS_BORDER);
        m_hwnd = CreateWindowExW(owner ? WS_EX_TOOLWINDOW : 0, ProbeClass(), L"probe", style, at.left, at.top,
                                 at.right - at.left, at.bottom - at.top, owner, nullptr, GetModuleHandleW(nullptr),
                                 &m_look);
        if (m_hwnd) ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    }
    ~ProbeWindow() {
        if (m_hwnd) DestroyWindow(m_hwnd);
    }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;
    HWND hwnd() const { return m_hwnd; }

private:
    Look m_look;
    HWND m_hwnd = nullptr;
};

const Look kWarm = {{0xFFC03020, 0xFFE0A040, 0xFF802060}};
const Look kCool = {{0xFF2050C0, 0xFF30A080, 0xFF406020}};

// A part of a picture, for comparing a pop-up's place in its owner's read.
Picture Crop(const Picture& from, const RECT& r) {
    Picture out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) out.argb.push_back(from.at(x, y));
    }
    return out;
}

TEST(ScreenPicture, PlainWindowShowsItsOwnPicture) {
    ProbeWindow frame(kWarm, {60, 60, 60 + 302, 60 + 182});
    ASSERT_TRUE(frame.hwnd());
    Picture shown;
    ASSERT_EQ(S_OK, ReadWindowFromScreen(frame.hwnd(), &shown));
    ASSERT_EQ(300, shown.width);
    ASSERT_EQ(180, shown.height);
    // Expected pixels: the frame's own one-pixel line, then each band at its place.
    EXPECT_EQ(kBorder, shown.at(0, 0));
    EXPECT_EQ(kBorder, shown.at(299, 179));
    EXPECT_EQ(kWarm.bands[0], shown.at(1, 179 - 1));
    EXPECT_EQ(kWarm.bands[1], shown.at(150, 100));
    EXPECT_EQ(kWarm.bands[2], shown.at(298, 100));
    EXPECT_EQ(kWarm.bands[0], shown.at(99, 100));
    EXPECT_EQ(kWarm.bands[1], shown.at(100, 100));
    // Its text is on the screen too: white pixels in the first row of text only.
    EXPECT_GT(CountPixelsNear(shown, {4, 4, 296, 30}, 0xFFFFFF, 40), 20);
    EXPECT_EQ(0, CountPixelsNear(shown, {4, 40, 296, 176}, 0xFFFFFF, 40));

    PictureDifference d;
    EXPECT_EQ(S_OK, WaitScreenShowsWindow(frame.hwnd(), 0, 3000, &d)) << d.Describe();
    EXPECT_EQ(0, d.differing) << d.Describe();
    EXPECT_EQ(300 * 180, d.compared);
}

TEST(ScreenPicture, OwnedPopupShowsOverItsOwner) {
    ProbeWindow frame(kWarm, {80, 80, 80 + 402, 80 + 302});
    ASSERT_TRUE(frame.hwnd());
    const RECT client = ClientScreenRect(frame.hwnd());
    const RECT popupAt = {client.left + 100, client.top + 80, client.left + 260, client.top + 170};
    ProbeWindow popup(kCool, popupAt, frame.hwnd());
    ASSERT_TRUE(popup.hwnd());

    PictureDifference d;
    Picture popupShown, popupOwn;
    EXPECT_EQ(S_OK, WaitScreenShowsWindow(popup.hwnd(), 0, 3000, &d, &popupShown, &popupOwn)) << d.Describe();

    // The owner's own picture has no pop-up in it; the display shows the pop-up over it, and
    // the comparison finds exactly the pop-up's place.
    Picture frameShown;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_TIMEOUT), WaitScreenShowsWindow(frame.hwnd(), 0, 400, &d, &frameShown));
    const RECT inFrame = {100, 80, 260, 170};
    EXPECT_TRUE(EqualRect(&d.bounds, &inFrame))
        << d.Describe() << " (pop-up at (100,80)-(260,170) of the owner's client area)";
    EXPECT_EQ(100, d.firstX);
    EXPECT_EQ(80, d.firstY);
    ASSERT_EQ(400, frameShown.width);
    const PictureDifference inside = ComparePictures(popupOwn, Crop(frameShown, inFrame));
    EXPECT_EQ(0, inside.differing) << inside.Describe();

    // Gone from the screen with the pop-up.
    DestroyWindow(popup.hwnd());
    EXPECT_EQ(S_OK, WaitScreenShowsWindow(frame.hwnd(), 0, 3000, &d)) << d.Describe();
}

TEST(ScreenPicture, ReadShowsTheLatestPaint) {
    ProbeWindow frame(kWarm, {100, 100, 100 + 242, 100 + 122});
    ASSERT_TRUE(frame.hwnd());
    Picture shown;
    ASSERT_EQ(S_OK, ReadWindowFromScreen(frame.hwnd(), &shown));
    ASSERT_EQ(kWarm.bands[1], shown.at(120, 80));

    // The change reaches the window as a posted message: the read must run the window's
    // messages and wait for the paint they cause to reach the display.
    for (const Look* next : {&kCool, &kWarm, &kCool}) {
        PostMessageW(frame.hwnd(), kTakeLook, 0, reinterpret_cast<LPARAM>(next));
        ASSERT_EQ(S_OK, ReadWindowFromScreen(frame.hwnd(), &shown));
        EXPECT_EQ(next->bands[0], shown.at(40, 80));
        EXPECT_EQ(next->bands[1], shown.at(120, 80));
        EXPECT_EQ(next->bands[2], shown.at(200, 80));
    }
}

TEST(ScreenPicture, WindowTheDisplayShowsBlackIsCaught) {
    Look look = kCool;
    look.blackOnScreen = true;
    ProbeWindow frame(look, {140, 140, 140 + 202, 140 + 102});
    ASSERT_TRUE(frame.hwnd());
    PictureDifference d;
    Picture shown, own;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_TIMEOUT), WaitScreenShowsWindow(frame.hwnd(), 8, 400, &d, &shown, &own));
    ASSERT_TRUE(d.sameSize);
    EXPECT_EQ(200 * 100, d.compared);
    // Every pixel of the own picture is lighter than black but the frame line.
    EXPECT_GE(d.differing, 200 * 100 - (2 * 200 + 2 * 100));
    EXPECT_EQ(200 * 100, CountPixelsNear(shown, {0, 0, 200, 100}, 0x000000, 0));
    EXPECT_EQ(kCool.bands[1], own.at(100, 50));

    // Saved for a person to look at: the difference picture marks exactly the differing pixels.
    testing_support::TempDir folder;
    ASSERT_EQ(S_OK, testing_support::SaveComparison(own, shown, 8, folder.File(L"black")));
    Picture marks, saved;
    ASSERT_EQ(S_OK, testing_support::LoadPicture(folder.File(L"black-difference.png"), &marks));
    EXPECT_EQ(d.differing, CountPixelsNear(marks, {0, 0, 200, 100}, 0xFF0000, 0));
    ASSERT_EQ(S_OK, testing_support::LoadPicture(folder.File(L"black-actual.png"), &saved));
    EXPECT_EQ(0, ComparePictures(shown, saved).differing);
}

Picture Filled(int width, int height, DWORD colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    return p;
}

TEST(ScreenPicture, ComparisonCountsPixelsBeyondTheTolerance) {
    const DWORD base = 0xFF808080;
    struct Case {
        DWORD changed;
        int tolerance;
        bool differs;
    } cases[] = {
        {0xFF808080, 0, false},
        {0x00808080, 0, false},  // alpha is not compared
        {0xFF838080, 3, false},  // red 3 off, within 3
        {0xFF838080, 2, true},
        {0xFF807E80, 2, false},  // green 2 below
        {0xFF807D80, 2, true},
        {0xFF808081, 0, true},   // blue 1 off
        {0xFF7F7F7F, 1, false},
        {0xFF000000, 127, true},  // 128 off in each channel
        {0xFF000000, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "changed " << c.changed << std::dec << " tolerance " << c.tolerance);
        const Picture expected = Filled(4, 3, base);
        Picture actual = expected;
        actual.argb[1 * 4 + 2] = c.changed;
        const PictureDifference d = ComparePictures(expected, actual, c.tolerance);
        EXPECT_TRUE(d.sameSize);
        EXPECT_EQ(12, d.compared);
        EXPECT_EQ(c.differs ? 1 : 0, d.differing);
        if (c.differs) {
            EXPECT_EQ(2, d.firstX);
            EXPECT_EQ(1, d.firstY);
            EXPECT_EQ(base, d.expected);
            EXPECT_EQ(c.changed, d.actual);
            const RECT one = {2, 1, 3, 2};
            EXPECT_TRUE(EqualRect(&d.bounds, &one));
        }
    }

    // The bounds hold every differing pixel, the first one the topmost of them.
    Picture actual = Filled(5, 4, base);
    actual.argb[0 * 5 + 3] = 0xFF000000;
    actual.argb[2 * 5 + 1] = 0xFF000000;
    actual.argb[3 * 5 + 4] = 0xFF000000;
    PictureDifference d = ComparePictures(Filled(5, 4, base), actual, 0);
    EXPECT_EQ(3, d.differing);
    EXPECT_EQ(3, d.firstX);
    EXPECT_EQ(0, d.firstY);
    const RECT all = {1, 0, 5, 4};
    EXPECT_TRUE(EqualRect(&d.bounds, &all)) << d.Describe();

    // Pictures of different sizes are not compared at all.
    d = ComparePictures(Filled(4, 3, base), Filled(3, 4, base), 0);
    EXPECT_FALSE(d.sameSize);
    EXPECT_EQ(0, d.compared);

    // Counting is clipped to the picture.
    EXPECT_EQ(3, CountPixelsNear(actual, {-10, -10, 100, 100}, 0x000000, 0));
    EXPECT_EQ(4, CountPixelsNear(Filled(5, 4, base), {3, 2, 9, 9}, base, 0));
}

}  // namespace
