// The panel embedded in a host's frame on the real display, used with the mouse as a person
// uses it: what the display shows after each step is what the panel paints, and the step did
// what the person meant.
#include <windows.h>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "tests/playlist/screen/PanelScreenFixture.h"

namespace playlist_screen_tests {
namespace {

using testing_support::Picture;

constexpr long kRecent = 0;
constexpr long kByWatchDate = 0, kByType = 1;
constexpr long kPartTreeBox = 48;  // a group's expander
constexpr long kPartDelete = 49;   // a row toolbar's delete button
// The panel is smaller than the frame, so the frame's white shows round it.
constexpr RECT kPanelRect{10, 10, 290, 330};

// Pixels of the picture inside area that differ from colour (0xRRGGBB).
int Painted(const Picture& picture, const RECT& area, DWORD colour = 0xFFFFFF) {
    RECT clipped{};
    const RECT whole{0, 0, picture.width, picture.height};
    IntersectRect(&clipped, &area, &whole);
    return (clipped.right - clipped.left) * (clipped.bottom - clipped.top) -
           testing_support::CountPixelsNear(picture, clipped, colour, 0);
}

// The colour most pixels of area show (a row's background), as 0xRRGGBB.
DWORD CommonColour(const Picture& picture, const RECT& area) {
    std::map<DWORD, int> counts;
    for (int y = std::max(0L, area.top); y < std::min<LONG>(picture.height, area.bottom); ++y)
        for (int x = std::max(0L, area.left); x < std::min<LONG>(picture.width, area.right); ++x)
            ++counts[picture.at(x, y) & 0xFFFFFF];
    DWORD common = 0;
    int most = -1;
    for (const auto& c : counts)
        if (c.second > most) most = c.second, common = c.first;
    return common;
}

RECT Client(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

TEST_F(PanelOnScreen, EmbeddedItFillsItsPlaceAndShowsItsRows) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    ShowList(kRecent, kByType);
    EXPECT_EQ(m_frame.hwnd(), GetParent(panel.hwnd));
    EXPECT_TRUE(GetWindowLongW(panel.hwnd, GWL_STYLE) & WS_CHILD);
    RECT placed{};
    GetWindowRect(panel.hwnd, &placed);
    MapWindowPoints(nullptr, m_frame.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(EqualRect(&kPanelRect, &placed));
    RECT ctrlRect{};
    GetWindowRect(*panel.ctrl(), &ctrlRect);
    MapWindowPoints(nullptr, panel.hwnd, reinterpret_cast<POINT*>(&ctrlRect), 2);
    const RECT panelClient = Client(panel.hwnd);
    EXPECT_TRUE(EqualRect(&panelClient, &ctrlRect)) << "the rows fill the panel";

    const Picture shown = ShownAsPainted(panel, L"playlist-screen-embedded");
    // Each top-level row shows something on its background.
    CReportModel& model = panel.ctrl()->Model();
    int rows = 0;
    for (HRPTITEM row = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        const RECT r = RowRect(panel, row);
        if (IsRectEmpty(&r) || r.bottom > shown.height) continue;
        ++rows;
        EXPECT_GT(Painted(shown, r, CommonColour(shown, r)), 0) << "row " << rows << " shows nothing";
    }
    EXPECT_GT(rows, 1);
    DestroyPanel(panel);
}

TEST_F(PanelOnScreen, HoveredARowShowsItsToolbarAndNothingElseChanges) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    CReportModel& model = panel.ctrl()->Model();
    // A programme's row inside the first group, opened: rows with episodes have a toolbar.
    const HRPTITEM row = ShowOpenedProgramme(panel);
    ASSERT_NE(nullptr, row);
    ASSERT_TRUE(model.ItemHasChildren(row));
    const Picture before = ShownAsPainted(panel, L"playlist-screen-before-hover");
    const RECT r = RowRect(panel, row);
    MouseAt(*panel.ctrl(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const int width = panel.object->Style().itemToolBar_width();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return panel.object->GetHoverRow() == row && panel.object->GetSlideOffset() >= width; }, 3000))
        << "the mouse on the row slides its toolbar all the way in";
    const Picture hovered = ShownAsPainted(panel, L"playlist-screen-hovered");
    const testing_support::PictureDifference d = testing_support::ComparePictures(before, hovered, 8);
    EXPECT_GT(d.differing, 0) << "the toolbar shows";
    EXPECT_GE(d.bounds.top, r.top) << d.Describe();
    EXPECT_LE(d.bounds.bottom, r.bottom) << "only the hovered row changed: " << d.Describe();
    // The mouse gone, the row is as before.
    ParkMouse();
    EXPECT_TRUE(testing_support::PumpUntil([&] { return panel.object->GetHoverRow() == nullptr; }, 3000));
    const Picture left = ShownAsPainted(panel, L"playlist-screen-hover-left");
    EXPECT_EQ(0, testing_support::ComparePictures(before, left, 8).differing);
    DestroyPanel(panel);
}

// A frame of the toolbar's slide repaints only the strip the toolbar covers: after each frame
// the display shows what a whole repaint of the rows shows, pixel for pixel.
TEST_F(PanelOnScreen, EachFrameOfTheSlideShowsWhatAWholeRepaintShows) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    const HRPTITEM row = ShowOpenedProgramme(panel);
    ASSERT_NE(nullptr, row);
    ShownAsPainted(panel, L"playlist-screen-before-slide");
    const RECT r = RowRect(panel, row);
    // The mouse on the row's title, clear of the toolbar.
    MouseAt(*panel.ctrl(), {r.left + 60, (r.top + r.bottom) / 2});
    ASSERT_TRUE(testing_support::PumpUntil([&] { return panel.object->GetHoverRow() == row; }, 3000));
    // The test makes the frames itself, one at a time.
    KillTimer(panel.hwnd, CPlayListWnd::kTimerSlide);
    const int width = panel.object->Style().itemToolBar_width();
    int frames = 0;
    while (panel.object->GetSlideOffset() < width && frames < 50) {
        const int before = panel.object->GetSlideOffset();
        SendMessageW(panel.hwnd, WM_TIMER, CPlayListWnd::kTimerSlide, 0);
        ASSERT_GT(panel.object->GetSlideOffset(), before);
        const RECT strip = panel.object->GetSlideFrameRect();
        EXPECT_LT(strip.left, r.right - before) << "the strip reaches past where the toolbar was";
        SCOPED_TRACE(testing::Message() << "frame " << ++frames << " at " << panel.object->GetSlideOffset());
        ShownAsPainted(panel, L"playlist-screen-slide-frame");
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(width, panel.object->GetSlideOffset());
    ParkMouse();
    DestroyPanel(panel);
}

// The toolbar's buttons show their hover look where the mouse is, as the window heard of it.
TEST_F(PanelOnScreen, TheToolbarButtonUnderTheMouseShowsItsHoverLook) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    const HRPTITEM row = ShowOpenedProgramme(panel);
    ASSERT_NE(nullptr, row);
    const RECT r = RowRect(panel, row);
    const int middle = (r.top + r.bottom) / 2;
    MouseAt(*panel.ctrl(), {r.left + 60, middle});
    const int width = panel.object->Style().itemToolBar_width();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return panel.object->GetHoverRow() == row && panel.object->GetSlideOffset() >= width; }, 3000));
    POINT remove{};
    ASSERT_TRUE(FindPart(panel, row, kPartDelete, &remove));
    CxImage* picture = panel.object->Style().GetImage(kPlImageDeleteItem, 1);
    ASSERT_TRUE(picture && picture->IsValid());
    const RECT button{remove.x, r.top, remove.x + picture->GetWidth(), r.bottom};
    constexpr DWORD kHoverShade = 0xFFFFFF;  // the default skin's buttons under the mouse
    const Picture away = ShownAsPainted(panel, L"playlist-screen-toolbar-away");
    EXPECT_EQ(0, testing_support::CountPixelsNear(away, button, kHoverShade, 8)) << "the mouse is on the title";
    MouseAt(*panel.ctrl(), {remove.x + picture->GetWidth() / 2, middle});
    const Picture over = ShownAsPainted(panel, L"playlist-screen-toolbar-over");
    EXPECT_GT(testing_support::CountPixelsNear(over, button, kHoverShade, 8), picture->GetWidth())
        << "the delete button under the mouse";
    MouseAt(*panel.ctrl(), {r.left + 60, middle});
    const Picture back = ShownAsPainted(panel, L"playlist-screen-toolbar-back");
    EXPECT_EQ(0, testing_support::CountPixelsNear(back, button, kHoverShade, 8)) << "the mouse back on the title";
    ParkMouse();
    DestroyPanel(panel);
}

TEST_F(PanelOnScreen, ScrolledByTheWheelTheRowsMoveAndTheDisplayFollows) {
    // A short panel, so the rows run past its bottom.
    const RECT shortRect{kPanelRect.left, kPanelRect.top, kPanelRect.right, kPanelRect.top + 90};
    Panel panel = MakePanel(shortRect);
    ASSERT_TRUE(panel.ctrl());
    ShowList(kRecent, kByWatchDate);
    // Every group open.
    CReportModel& model = panel.ctrl()->Model();
    for (HRPTITEM row = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT))
        if (model.ItemHasChildren(row) && !model.IsItemExpanded(model.GetItemIndex(row)))
            panel.object->ExpandItem(panel.ctrl(), row, 1, false);
    Settled();
    const Picture top = ShownAsPainted(panel, L"playlist-screen-scroll-top");
    ASSERT_GT(model.GetTotalRowsHeight(), shortRect.bottom - shortRect.top) << "rows enough to scroll";
    const int before = model.GetScrollPixelPos(SB_VERT);

    SetForegroundWindow(m_frame.hwnd());
    SetFocus(*panel.ctrl());
    MouseAt(*panel.ctrl(), {100, 40});
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    SendInput(1, &wheel, sizeof(wheel));
    ASSERT_TRUE(testing_support::PumpUntil([&] { return model.GetScrollPixelPos(SB_VERT) != before; }, 3000))
        << "a turn of the wheel over the rows scrolls them";
    EXPECT_GT(model.GetScrollPixelPos(SB_VERT), before);
    ParkMouse();
    const Picture scrolled = ShownAsPainted(panel, L"playlist-screen-scrolled");
    EXPECT_GT(testing_support::ComparePictures(top, scrolled).differing, 0) << "the display moved with the rows";
    DestroyPanel(panel);
}

TEST_F(PanelOnScreen, ResizedByItsHostTheRowsFillTheNewSize) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    ShowList(kRecent, kByType);
    ShownAsPainted(panel, L"playlist-screen-before-resize");
    const SIZE sizes[] = {{200, 180}, {300, 560}, {120, 90}};
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
        MoveWindow(panel.hwnd, kPanelRect.left, kPanelRect.top, size.cx, size.cy, TRUE);
        RECT ctrlRect{};
        GetWindowRect(*panel.ctrl(), &ctrlRect);
        EXPECT_EQ(size.cx, ctrlRect.right - ctrlRect.left);
        EXPECT_EQ(size.cy, ctrlRect.bottom - ctrlRect.top);
        // What the display shows is the panel's latest paint, nothing left of the old size.
        ShownAsPainted(panel, L"playlist-screen-resized");
        Picture frame;
        ASSERT_EQ(S_OK, testing_support::ReadWindowFromScreen(m_frame.hwnd(), &frame));
        const RECT outside{kPanelRect.left + size.cx, kPanelRect.top, frame.width, frame.height};
        EXPECT_EQ(0, Painted(frame, outside)) << "the frame shows white where the panel was";
    }
    DestroyPanel(panel);
}

TEST_F(PanelOnScreen, ClickedAGroupOpensAndClosesAndTheDisplayShowsIt) {
    Panel panel = MakePanel(kPanelRect);
    ASSERT_TRUE(panel.ctrl());
    ShowList(kRecent, kByWatchDate);
    CReportModel& model = panel.ctrl()->Model();
    const HRPTITEM group = FirstParentRow(panel);
    ASSERT_NE(nullptr, group);
    const bool open = model.IsItemExpanded(model.GetItemIndex(group)) != FALSE;
    const Picture before = ShownAsPainted(panel, L"playlist-screen-before-click");
    POINT expander{};
    ASSERT_TRUE(FindPart(panel, group, kPartTreeBox, &expander)) << "the group shows its expander";
    const RECT groupRect = RowRect(panel, group);
    for (bool expected : {!open, open}) {
        // A person's second click comes after the double-click time.
        testing_support::PumpMessagesFor(GetDoubleClickTime() + 50);
        MouseAt(*panel.ctrl(), expander);
        ClickHere();
        ParkMouse();
        EXPECT_TRUE(testing_support::PumpUntil(
            [&] { return (model.IsItemExpanded(model.GetItemIndex(group)) != FALSE) == expected; }, 2000))
            << (expected ? "a click on the expander opens the group" : "a click on the expander closes it");
        const Picture after = ShownAsPainted(panel, L"playlist-screen-clicked");
        const testing_support::PictureDifference d = testing_support::ComparePictures(before, after, 8);
        if (expected != open) {
            // Its rows went: the display changed below the group's own row.
            EXPECT_GT(d.differing, 0);
            EXPECT_GT(d.bounds.bottom, groupRect.bottom) << d.Describe();
        } else if (d.differing > 0) {
            // Its rows are back as they were; only the clicked row may show its selection.
            EXPECT_GE(d.bounds.top, groupRect.top) << d.Describe();
            EXPECT_LE(d.bounds.bottom, groupRect.bottom) << d.Describe();
        }
    }
    DestroyPanel(panel);
}

}  // namespace
}  // namespace playlist_screen_tests
