// The hover tool on real windows: shown after the mouse rested on a row, following the cursor,
// hidden when the row changes or the mouse leaves it, letting the mouse through, its rows
// wrapping, its limits, where it is placed beside the rows it keeps clear of and near the
// screen's edges, and what it paints. Where pop-ups go is also checked on its own.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/HoverTool3.h"
#include "ReportCtrl_download/PopupPlacement.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxLibrary.h"
#include "tests/ReportCtrl_download/scrollbar/CoolSBFixture.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ResourceCounters.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"
#include "testsupport/PrintedPicture.h"
#include "testsupport/WindowPicture.h"

using testing_support::PumpUntil;

namespace {

// Where the mouse rests in these tests (see kScreenOrigin).
const POINT kCursor = coolsb_test::OnScreen(140, 80);
constexpr wchar_t kLongText[] = L"about three hours and twenty minutes left at the current speed";

// The list's parent: answers HTN_NEEDDATA by filling the first row, as the download lists do.
class HoverToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary());
        SetWindowPos(m_parent.hwnd(), nullptr, coolsb_test::kScreenOrigin.x, coolsb_test::kScreenOrigin.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowSubclass(m_parent.hwnd(), &HoverToolTest::Answer, 1, reinterpret_cast<DWORD_PTR>(this));
        m_owner.m_hWnd = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, m_parent.hwnd(),
                                         nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_owner.m_hWnd);
        ASSERT_TRUE(m_tool.Create(WS_POPUP, nullptr, 0, 0, 0, 0, 0, &m_owner));
        ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"Speed:", L"", L"", 0}));
        ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"Left:", L"", L"", 1}));
    }
    void TearDown() override {
        m_tool.DestroyWindow();
        RemoveWindowSubclass(m_parent.hwnd(), &HoverToolTest::Answer, 1);
    }
    static LRESULT CALLBACK Answer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        auto* test = reinterpret_cast<HoverToolTest*>(self);
        const auto* request = reinterpret_cast<const NMHOVERTOOL*>(lParam);
        if (msg == WM_NOTIFY && request->hdr.code == HTN_NEEDDATA) {
            test->m_requests.push_back(request->item);
            EXPECT_EQ(test->m_tool.m_hWnd, request->hdr.hwndFrom);
            request->tool->SetRowText(0, L"120 KB/s");
            return 0;
        }
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    bool Visible() const { return IsWindowVisible(m_tool.m_hWnd) != FALSE; }
    RECT ToolRect() const {
        RECT r{};
        GetWindowRect(m_tool.m_hWnd, &r);
        return r;
    }
    SIZE ToolSize() const {
        const RECT r = ToolRect();
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // Shows the tool for an item at once, as its timer does; band as the owner names it.
    void ShowFor(long item, POINT cursor, const RECT* band = nullptr) {
        SetCursorPos(cursor.x, cursor.y);
        m_tool.OnOwnerMouseMove(1, item, band);
        SendMessageW(m_tool.m_hWnd, WM_TIMER, kHoverToolShowTimer, 0);
    }
    bool HasTimer(UINT_PTR id) { return KillTimer(m_tool.m_hWnd, id) != FALSE; }  // and ends it
    HoverToolRow* Row(int index) {
        HoverToolRow* row = nullptr;
        EXPECT_EQ(S_OK, m_tool.GetRow(index, &row));
        return row;
    }

    testing_support::TestParentWindow m_parent{400, 300};
    CWindow m_owner;
    CHoverTool3 m_tool;
    std::vector<long> m_requests;  // items of the HTN_NEEDDATA the parent answered
};

TEST_F(HoverToolTest, TheToolShowsBesideTheCursorOnceTheMouseRestedOnARow) {
    testing_support::TraceLines trace;
    SetCursorPos(kCursor.x, kCursor.y);
    const DWORD start = GetTickCount();
    m_tool.OnOwnerMouseMove(1, 5);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(5, m_tool.GetCurrentItem());
    ASSERT_TRUE(PumpUntil([&] { return Visible(); }, 3000));
    EXPECT_GE(GetTickCount() - start, 700u);
    EXPECT_EQ(std::vector<long>{5}, m_requests);
    EXPECT_EQ(L"120 KB/s", Row(0)->text) << "filled before it showed";
    // Without rows to keep clear of, it keeps clear of the cursor: beside it and above it.
    EXPECT_EQ(kCursor.x + 2, ToolRect().left);
    EXPECT_EQ(kCursor.y - 2 - ToolSize().cy, ToolRect().top);
    EXPECT_TRUE(GetWindowLongW(m_tool.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetActiveWindow(), m_tool.m_hWnd);
    EXPECT_TRUE(trace.Has({L"[Ch_HoverTool]hover timer elapsed, update data and ShowWindow"}));
    EXPECT_FALSE(HasTimer(kHoverToolShowTimer)) << "it shows once";
}

TEST_F(HoverToolTest, OnTheSameRowTheToolFollowsOnlyOnceTheCursorMovedFarEnough) {
    ShowFor(5, kCursor);
    struct Step {
        POINT cursor;    // from kCursor
        POINT followed;  // the cursor position the tool stands by, from kCursor
    };
    // The place it was shown at does not count: the first move follows.
    const Step steps[] = {{{5, 0}, {5, 0}}, {{10, 0}, {5, 0}}, {{15, 6}, {15, 6}}, {{15, 14}, {15, 6}}, {{15, 16}, {15, 16}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.cursor.x << "," << s.cursor.y);
        SetCursorPos(kCursor.x + s.cursor.x, kCursor.y + s.cursor.y);
        m_tool.OnOwnerMouseMove(1, 5);
        EXPECT_EQ(kCursor.x + s.followed.x + 2, ToolRect().left);
        EXPECT_EQ(kCursor.y + s.followed.y - 2 - ToolSize().cy, ToolRect().top);
        EXPECT_TRUE(Visible());
    }
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolMoveThreshold, 3));
    SetCursorPos(kCursor.x + 19, kCursor.y + 16);
    m_tool.OnOwnerMouseMove(1, 5);
    EXPECT_EQ(kCursor.x + 21, ToolRect().left);
}

TEST_F(HoverToolTest, RowsAskedForAgainArePaintedAgainThoughTheSizeStays) {
    ShowFor(5, kCursor);
    ValidateRect(m_tool.m_hWnd, nullptr);
    // The owner refreshes a shown tool; its texts may change without changing its size.
    m_tool.RequestData();
    EXPECT_EQ((std::vector<long>{5, 5}), m_requests);
    EXPECT_TRUE(GetUpdateRect(m_tool.m_hWnd, nullptr, FALSE));
}

TEST_F(HoverToolTest, AnotherRowHidesTheToolAndWaitsAgainWhileNoRowHidesIt) {
    ShowFor(5, kCursor);
    m_tool.OnOwnerMouseMove(1, 6);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(6, m_tool.GetCurrentItem());
    SendMessageW(m_tool.m_hWnd, WM_TIMER, kHoverToolShowTimer, 0);
    EXPECT_TRUE(Visible());
    EXPECT_EQ((std::vector<long>{5, 6}), m_requests);

    m_tool.OnOwnerMouseMove(1, kHoverToolNoItem);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(HasTimer(kHoverToolShowTimer)) << "nothing to wait for";
    m_tool.OnOwnerMouseMove(0, 9);
    EXPECT_EQ(kHoverToolNoItem, m_tool.GetCurrentItem()) << "other modes are ignored";
    SendMessageW(m_tool.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_tool.m_hWnd)) << "the tool does not close itself";
}

TEST_F(HoverToolTest, TheMouseGoesThroughTheToolToTheWindowBelow) {
    ShowFor(5, kCursor);
    const RECT r = ToolRect();
    const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(HTTRANSPARENT, SendMessageW(m_tool.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
    // What the system finds under a click there is the window below, never the tool.
    EXPECT_NE(m_tool.m_hWnd, WindowFromPoint(inside));
    // So the tool never holds on to a row the owner no longer has under the mouse.
    m_tool.OnOwnerMouseMove(1, 7);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(7, m_tool.GetCurrentItem());
}

TEST_F(HoverToolTest, AWrappingRowTakesASecondLineOnlyWhileItsTextDoesNotFit) {
    const SIZE start = ToolSize();
    EXPECT_EQ(188, start.cx);
    EXPECT_EQ((21 + 10) * 2 + 10, start.cy);

    ASSERT_EQ(S_OK, m_tool.SetRowText(1, kLongText));
    HoverToolRow* row = Row(1);
    EXPECT_FALSE(row->rest.empty());
    EXPECT_EQ(kLongText, row->text + row->rest);
    EXPECT_EQ(start.cy + 21, ToolSize().cy);
    // The first line is the longest beginning that fits beside the title.
    CGfxCanvas scratch;
    ASSERT_TRUE(scratch.Create(1, 1));
    auto width = [&](const std::wstring& text) {
        SIZE size{};
        CanvasMeasureText(scratch.Handle(), text.c_str(), m_tool.GetFont(), &size);
        return static_cast<int>(size.cx);
    };
    const int room = 188 - 6 - 6 - width(L"Left: ");
    EXPECT_LT(width(row->text), room);
    // It ends after a blank, and the next word does not fit beside it.
    ASSERT_FALSE(row->text.empty());
    EXPECT_EQ(L' ', row->text.back());
    EXPECT_GE(width(row->text + row->rest.substr(0, row->rest.find(L' '))), room);

    // A folder path breaks after a separator, not inside a folder's name.
    const std::wstring path = L"C:\\Users\\someone\\Videos\\Downloads\\Documentaries";
    ASSERT_EQ(S_OK, m_tool.SetRowText(1, path.c_str()));
    ASSERT_FALSE(row->rest.empty());
    EXPECT_EQ(path, row->text + row->rest);
    EXPECT_EQ(L'\\', row->text.back());
    EXPECT_GE(width(row->text + row->rest.substr(0, row->rest.find(L'\\'))), room);
    ASSERT_EQ(S_OK, m_tool.SetRowText(1, kLongText));

    {
        testing_support::MessageRecorder sizing(m_tool.m_hWnd, {WM_WINDOWPOSCHANGING});
        ASSERT_EQ(S_OK, m_tool.SetRowText(1, kLongText));
        EXPECT_TRUE(sizing.records().empty()) << "the same text again changes nothing";
    }
    ASSERT_EQ(S_OK, m_tool.SetRowText(1, L"5 min"));
    EXPECT_TRUE(Row(1)->rest.empty());
    EXPECT_EQ(start.cy, ToolSize().cy);

    ASSERT_EQ(S_OK, m_tool.SetRowText(0, kLongText));
    EXPECT_EQ(kLongText, Row(0)->text) << "a row without the wrap flag keeps one line";
    EXPECT_TRUE(Row(0)->rest.empty());
    EXPECT_EQ(start.cy, ToolSize().cy);

    // Where not even the first character fits, all of the text goes to the second line.
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolWidth, 20));
    ASSERT_EQ(S_OK, m_tool.SetRowText(1, L"12 min"));
    EXPECT_EQ(L"", Row(1)->text);
    EXPECT_EQ(L"12 min", Row(1)->rest);
}

TEST(HoverToolBreakLength, AWrappedTextBreaksAfterAPathSeparatorOrABlank) {
    struct Case {
        const wchar_t* text;
        size_t fits;
        size_t cut;
    };
    const Case cases[] = {
        {L"C:\\Users\\someone\\Videos", 14, 9},  // inside "someone": after "Users\\"
        {L"C:\\Users\\someone\\Videos", 17, 17},  // right after a separator
        {L"D:/films/archive", 12, 9},
        {L"three hours left", 9, 6},
        {L"Documentaries", 6, 6},                    // nothing to break at: cut where it fits
        {L"short", 5, 5},                            // all of it fits
        {L"short", 9, 5},
        {L"x\\y", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fits);
        EXPECT_EQ(c.cut, HoverToolBreakLength(c.text, c.fits)) << c.text;
    }
}

TEST(HoverToolFitLength, FindsTheLongestFittingBeginningWithAFewMeasurements) {
    struct Case {
        size_t length;
        int charWidth, room;
        size_t fits;
    };
    const Case cases[] = {
        {1000, 7, 300, 42},   // 42 x 7 = 294
        {1000, 7, 70, 9},     // 10 x 7 = 70 is not narrower than 70
        {50000, 3, 100000, 33333},
        {10, 7, 5, 0},        // not even one character
        {10, 7, 0, 0},
        {10, 7, -40, 0},
        {2, 7, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.charWidth << " in " << c.room);
        int measured = 0;
        const size_t fits = HoverToolFitLength(c.length, c.room, [&](size_t n) {
            ++measured;
            return static_cast<int>(n) * c.charWidth;
        });
        EXPECT_EQ(c.fits, fits);
        EXPECT_LE(measured, 17) << "halving, not one character at a time";
    }
}

TEST_F(HoverToolTest, RowsAreLimitedToTenSlots) {
    for (int i = 2; i < kHoverToolMaxRows; ++i) ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"t", L"x", L"", 0}));
    const SIZE full = ToolSize();
    EXPECT_EQ((21 + 10) * 10 + 10, full.cy);
    EXPECT_EQ(E_INVALIDARG, m_tool.AddRow(HoverToolRow{L"eleventh", L"", L"", 0}));
    EXPECT_EQ(kHoverToolMaxRows, m_tool.GetRowCount());
    EXPECT_EQ(full.cy, ToolSize().cy);

    HoverToolRow* row = reinterpret_cast<HoverToolRow*>(1);
    EXPECT_EQ(E_INVALIDARG, m_tool.GetRow(10, &row));
    EXPECT_EQ(nullptr, row);
    EXPECT_EQ(E_INVALIDARG, m_tool.GetRow(-1, &row));
    EXPECT_EQ(E_POINTER, m_tool.GetRow(0, nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tool.SetRowText(10, L"x"));
    EXPECT_EQ(E_INVALIDARG, m_tool.SetRowText(-1, L"x"));
    EXPECT_EQ(S_OK, m_tool.SetRowText(0, nullptr));
    EXPECT_EQ(L"", Row(0)->text);
}

TEST_F(HoverToolTest, SizesFollowTheSettingsAtTheNextRow) {
    struct Case {
        UINT type;
        LONG_PTR value;
        SIZE after;  // once a third row is added
    };
    const int margins[4] = {6, 6, 4, 20};
    const Case cases[] = {
        {kHoverToolWidth, 200, {200, (21 + 10) * 3 + 10}},
        {kHoverToolRowHeight, 30, {188, (30 + 10) * 3 + 10}},
        {kHoverToolMargins, reinterpret_cast<LONG_PTR>(margins), {188, (21 + 4) * 3 + 20}},
        {kHoverToolMargins, 0, {188, (21 + 10) * 3 + 10}},  // refused
        {512, 99, {188, (21 + 10) * 3 + 10}},               // no such setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CHoverTool3 tool;
        ASSERT_TRUE(tool.Create(WS_POPUP, nullptr, 0, 0, 0, 0, 0, &m_owner));
        for (int i = 0; i < 2; ++i) tool.AddRow(HoverToolRow{L"t", L"x", L"", 0});
        const SIZE before = SIZE{188, (21 + 10) * 2 + 10};
        EXPECT_TRUE(tool.ModifyProperty(c.type, c.value));
        RECT r;
        GetWindowRect(tool.m_hWnd, &r);
        EXPECT_EQ(before.cx, r.right - r.left) << "the window keeps its size until a row comes";
        EXPECT_EQ(before.cy, r.bottom - r.top);
        tool.AddRow(HoverToolRow{L"t", L"x", L"", 0});
        GetWindowRect(tool.m_hWnd, &r);
        EXPECT_EQ(c.after.cx, r.right - r.left);
        EXPECT_EQ(c.after.cy, r.bottom - r.top);
        tool.DestroyWindow();
    }
}

TEST(PopupPlacement, APopupGoesAboveTheBandOrBelowItAndStaysOnTheWorkArea) {
    const RECT work{0, 0, 1000, 700};
    const SIZE size{200, 100};
    struct Case {
        const char* what;
        POINT cursor;
        RECT band;
        POINT at;
    };
    const Case cases[] = {
        {"in the middle: above the band, beside the cursor", {300, 310}, {0, 300, 800, 340}, {302, 198}},
        {"just room above", {300, 110}, {0, 102, 800, 142}, {302, 0}},
        {"no room above: below the band", {300, 110}, {0, 100, 800, 140}, {302, 142}},
        {"at the right edge", {990, 310}, {0, 300, 1000, 340}, {800, 198}},
        {"left of the work area", {-50, 310}, {0, 300, 800, 340}, {0, 198}},
        {"no room on either side: the side with more", {300, 330}, {0, 80, 800, 650}, {302, 0}},
        {"no room on either side, more below", {300, 110}, {0, 50, 800, 620}, {302, 600}},
        {"a huge band", {300, 300}, {0, -2147483647, 800, 2147483647}, {302, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = PlacePopupOutsideBand(size, c.cursor, c.band, work);
        EXPECT_EQ(c.at.x, at.x);
        EXPECT_EQ(c.at.y, at.y);
    }
    const POINT huge = PlacePopupOutsideBand(SIZE{5000, 5000}, POINT{300, 300}, RECT{0, 300, 800, 340}, work);
    EXPECT_EQ(0, huge.x) << "a pop-up larger than the work area starts at its corner";
    EXPECT_EQ(0, huge.y);
}

TEST_F(HoverToolTest, TheToolKeepsClearOfTheRowUnderTheMouseAndTheNextNearTheScreensEdges) {
    const RECT work = PopupWorkArea(kCursor);
    const SIZE size = ToolSize();
    struct Case {
        const char* what;
        POINT cursor;
    };
    const Case cases[] = {
        {"in the middle", kCursor},
        {"at the right edge", {work.right - 5, kCursor.y}},
        {"at the top edge", {kCursor.x, work.top + 5}},
        {"at the bottom edge", {kCursor.x, work.bottom - 5}},
        {"in the bottom right corner", {work.right - 1, work.bottom - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row under the mouse and the one below it, 48 pixels each, as a list names them.
        const RECT band{work.left, c.cursor.y - 10, work.right, c.cursor.y - 10 + 96};
        m_tool.RemoveTool();
        ShowFor(5, c.cursor, &band);
        const RECT r = ToolRect();
        EXPECT_EQ(size.cx, r.right - r.left);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        EXPECT_FALSE(PtInRect(&r, c.cursor));
        RECT overlap;
        if (band.top - work.top >= size.cy + 2 || work.bottom - band.bottom >= size.cy + 2) {
            EXPECT_FALSE(IntersectRect(&overlap, &r, &band)) << "over the rows at " << r.top;
        }
    }
    // Rows it fills and that make it taller do not push it into the band.
    const RECT band{work.left, kCursor.y - 10, work.right, kCursor.y + 86};
    m_tool.RemoveTool();
    ShowFor(5, kCursor, &band);
    ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"More:", L"x", L"", 0}));
    EXPECT_EQ(band.top - 2, ToolRect().bottom);
}

TEST_F(HoverToolTest, ItPaintsItsFrameBackgroundAndRows) {
    // A frame colour whose red and blue differ: swapped bytes or a missing alpha would show.
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolFrameColor, RGB(0xC0, 0x20, 0x10)));
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolBkColor, RGB(0xF4, 0xF6, 0xFA)));
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolTitleColor, RGB(0x60, 0x60, 0x60)));
    EXPECT_TRUE(m_tool.ModifyProperty(kHoverToolTextColor, RGB(0x10, 0x40, 0xC0)));
    ASSERT_EQ(S_OK, m_tool.SetRowText(0, L"120 KB/s"));
    ASSERT_EQ(S_OK, m_tool.SetRowText(1, kLongText));
    testing_support::Picture picture;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_tool.m_hWnd, &picture));
    const std::wstring folder = testing_support::ExeDir() + L"\\test-pictures";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_EQ(S_OK, testing_support::SavePicture(picture, folder + L"\\hovertool.png"));

    const int w = picture.width, h = picture.height;
    ASSERT_EQ(188, w);
    for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}, POINT{90, 0}, POINT{90, h - 1},
                    POINT{0, 40}, POINT{w - 1, 40}}) {
        EXPECT_EQ(0xFFC02010u, picture.at(p.x, p.y)) << "frame at " << p.x << "," << p.y;
    }
    EXPECT_EQ(0xFFF4F6FAu, picture.at(2, 2));
    // Ink of each colour in the rows: the titles grey, the texts blue; the second row has two lines.
    auto inked = [&](int top, int bottom, auto isInk) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 6; x < w - 6; ++x) n += isInk(picture.at(x, y));
        return n;
    };
    auto grey = [](DWORD p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r < 0xB0 && abs(r - b) <= 8 && abs(g - b) <= 8;
    };
    auto blue = [](DWORD p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 0x40; };
    EXPECT_GT(inked(10, 31, grey), 0) << "title of row 0";
    EXPECT_GT(inked(10, 31, blue), 0) << "text of row 0";
    EXPECT_GT(inked(41, 62, blue), 0) << "first line of row 1";
    EXPECT_GT(inked(66, 83, blue), 0) << "second line of row 1";
    // A title and its value stand on one line: their ink starts on the same row of pixels.
    auto firstInkedRow = [&](int top, int bottom, auto isInk) {
        for (int y = top; y < bottom; ++y)
            for (int x = 6; x < w - 6; ++x)
                if (isInk(picture.at(x, y))) return y;
        return -1;
    };
    const int titleTop = firstInkedRow(10, 31, grey), textTop = firstInkedRow(10, 31, blue);
    ASSERT_GE(titleTop, 0);
    EXPECT_LE(abs(titleTop - textTop), 1) << "title at " << titleTop << ", text at " << textTop;
    EXPECT_LE(abs(firstInkedRow(41, 62, grey) - firstInkedRow(41, 62, blue)), 1) << "a wrapped row's first line";
    testing_support::Picture answered;
    ASSERT_EQ(S_OK, testing_support::PrintedWindowPicture(m_tool.m_hWnd, testing_support::PrintRequest::kPrintClient, &answered));
    EXPECT_EQ(0u, testing_support::DifferingPixels(picture, answered)) << "pixels a host's WM_PRINTCLIENT got otherwise";
}

TEST_F(HoverToolTest, DestroyingTheWindowFreesFontAndRowsAndLeavesACalmTool) {
    ASSERT_NE(nullptr, m_tool.GetFont());
    ASSERT_TRUE(m_tool.DestroyWindow());
    EXPECT_EQ(nullptr, m_tool.GetFont());
    EXPECT_EQ(0, m_tool.GetRowCount());
    m_tool.OnOwnerMouseMove(1, 3);
    m_tool.RequestData();
    m_tool.RemoveTool();
    EXPECT_TRUE(m_requests.empty());

    // An owner without a parent is asked nothing.
    CWindow lonely(CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    CHoverTool3 tool;
    ASSERT_TRUE(tool.Create(WS_POPUP, nullptr, 0, 0, 0, 0, 0, &lonely));
    tool.RequestData();
    EXPECT_TRUE(m_requests.empty());
    tool.DestroyWindow();
    lonely.DestroyWindow();
}

// The tool made, shown with its rows filled, painted and destroyed again and again beside one
// owner gives back its window, its font, its timers and its memory.
TEST_F(HoverToolTest, MakingShowingAndDestroyingTheToolLeavesNothingBehind) {
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            ASSERT_TRUE(m_tool.DestroyWindow());
            ASSERT_TRUE(m_tool.Create(WS_POPUP, nullptr, 0, 0, 0, 0, 0, &m_owner));
            ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"Speed:", L"", L"", 0}));
            ASSERT_EQ(S_OK, m_tool.AddRow(HoverToolRow{L"Left:", kLongText, L"", 1}));
            ShowFor(5, kCursor);
            ASSERT_TRUE(Visible());
            testing_support::Picture picture;
            ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_tool.m_hWnd, &picture));
            m_tool.OnOwnerMouseMove(1, 6);  // another row: hidden, its show timer set again
            m_requests.clear();             // the parent's record, not the tool's
        },
        3, 100);
    EXPECT_EQ("", growth.Leaks());
}

}  // namespace
