// The drop marker: its arrow shape, where HDM_SETHOTDIVIDER puts it (by divider and by
// screen point), when it goes, an empty header, and its picture.
#include <windows.h>

#include <gtest/gtest.h>

#include "ReportCtrl_download/FHDropWnd3.h"
#include "tests/ReportCtrl_download/header/HeaderFixture.h"
#include "testsupport/PrintedPicture.h"

namespace header_test {
namespace {

// The marker object is asked for anew on each call, because SetHotDivider can create or remove it
// between two checks. A null handle therefore means that no marker is shown.
class DropMarker : public HeaderFixture {
protected:
    HWND Marker() { return Header().GetDropMarker() ? Header().GetDropMarker()->m_hWnd : nullptr; }
    RECT MarkerRect() {
        RECT rect = {};
        // A null marker makes GetWindowRect fail and leaves the rectangle at zeros, so tests
        // assert Marker() before they compare positions.
        EXPECT_TRUE(GetWindowRect(Marker(), &rect));
        return rect;
    }
    // The screen x the marker's arrows point at.
    LONG MarkerX() { return MarkerRect().left + kDropMarkerWidth / 2; }
    LONG ScreenX(int clientX) {
        POINT p = {clientX, 0};
        ClientToScreen(Header(), &p);
        return p.x;
    }
    // Packs a point as HDM_SETHOTDIVIDER takes it, 16 bits for each coordinate. The SHORT casts
    // keep the sign bits: -220 travels as 0xFF24 and has to be sign-extended by the receiver, or
    // it would read as 65316.
    LPARAM ScreenPoint(int clientX, int clientY) {
        POINT p = {clientX, clientY};
        ClientToScreen(Header(), &p);
        return MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y));
    }
};

TEST(DropMarkerShape, TwoArrowsOnTheDivider) {
    CFHDropWnd3 marker(RGB(255, 0, 0));
    ASSERT_TRUE(marker.Create(30));
    RECT rect;
    GetWindowRect(marker, &rect);
    EXPECT_EQ(kDropMarkerWidth, rect.right - rect.left);
    EXPECT_EQ(50, rect.bottom - rect.top) << "the header's height and 20";
    EXPECT_FALSE(IsWindowVisible(marker)) << "hidden until placed";
    EXPECT_EQ(nullptr, GetParent(marker));
    EXPECT_TRUE(GetWindowLongW(marker, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(GetWindowLongW(marker, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The copy belongs to the test and is deleted after the probes.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(marker, shape));
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {
        {6, 0, true}, {6, 8, true}, {6, 10, false},   // the upper arrow, its tip at y 9
        {6, 25, false},                               // nothing over the header itself
        {6, 41, true}, {6, 49, true}, {6, 39, false}, // the lower arrow, its tip at y 40
        {1, 0, false}, {9, 5, true},                  // shaft and head of the upper arrow
    };
    for (const Probe& p : probes) {
        // PtInRegion answers a BOOL, which is nonzero for a hit; comparing it with FALSE turns it
        // into a bool that matches the table.
        EXPECT_EQ(p.inside, PtInRegion(shape, p.x, p.y) != FALSE) << "(" << p.x << ", " << p.y << ")";
    }
    DeleteObject(shape);
    // The position given is the marker's centre: half the width is 6 and half of the height 50 is
    // 25, so the window's corner goes to (94, 175).
    marker.SetPosition(100, 200);
    GetWindowRect(marker, &rect);
    EXPECT_EQ(100 - 6, rect.left);
    EXPECT_EQ(200 - 25, rect.top);
    EXPECT_TRUE(IsWindowVisible(marker));
    testing_support::Picture painted, answered;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(marker, &painted));
    ASSERT_EQ(S_OK, testing_support::PrintedWindowPicture(marker, testing_support::PrintRequest::kPrintClient, &answered));
    EXPECT_EQ(0u, testing_support::DifferingPixels(painted, answered)) << "pixels a host's WM_PRINTCLIENT got otherwise";
}

TEST_F(DropMarker, PlacedByDivider) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
    struct Case {
        int divider;
        bool shown;
        // A divider lies at its item's left edge less one pixel, as 99 for divider 1. Dividers 3
        // and 4 both go to the right edge of the last item, 300, without the pixel taken off. The
        // two cases without a marker stand last, so that -1 has to remove the one that divider 4
        // showed.
        int clientX;  // of the arrows
    } cases[] = {
        {1, true, 100 - 1}, {0, true, -1}, {2, true, 200 - 1}, {3, true, 300}, {4, true, 300},
        {-1, false, 0},     {5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "divider " << c.divider);
        // With FALSE the value is a divider index. It comes back as the answer even for 5, where
        // no marker appears, and -1 survives the trip through DWORD.
        EXPECT_EQ(c.divider, Header().SetHotDivider(FALSE, static_cast<DWORD>(c.divider)));
        ASSERT_EQ(c.shown, Marker() != nullptr);
        if (!c.shown) continue;
        EXPECT_TRUE(IsWindowVisible(Marker()));
        EXPECT_EQ(ScreenX(c.clientX), MarkerX());
        // The middle of a header 30 high is y 15. The marker's top is 25 above that, at y -10, so
        // an arrow stands clear of the header on either side.
        POINT middle = {0, kHeaderHeight / 2};
        ClientToScreen(Header(), &middle);
        EXPECT_EQ(middle.y - 25, MarkerRect().top) << "centred on the header's middle";
    }
}

TEST_F(DropMarker, PlacedByPoint) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
    // Attached after the header is made, so notifications sent while items are inserted cannot
    // reach this log.
    NotifyLog log(Parent());
    struct Case {
        int clientX;
        int divider;
        int markerClientX;
    } cases[] = {
        {130, 1, 99},   // left half of the second item: its left edge
        {170, 2, 199},  // right half: the next divider
        {280, 3, 300},  // right half of the last item: its right edge
        {10, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.clientX);
        EXPECT_EQ(c.divider, Header().SetHotDivider(TRUE, static_cast<DWORD>(ScreenPoint(c.clientX, 10))));
        ASSERT_NE(nullptr, Marker());
        EXPECT_EQ(ScreenX(c.markerClientX), MarkerX());
    }
    // With y 200 the point is far below the header's 30 pixels. The answer is -1, and the marker
    // left by the last case must go.
    EXPECT_EQ(-1, Header().SetHotDivider(TRUE, static_cast<DWORD>(ScreenPoint(10, 200)))) << "off the items";
    EXPECT_EQ(nullptr, Marker());
    EXPECT_EQ(std::vector<HeaderNote>(), log.notes()) << "the marker tells the parent nothing";
}

TEST_F(DropMarker, APointLeftOfTheScreenOriginIsNegative) {
    // Moves the parent so far left that header x 130 has a negative screen coordinate, which the
    // next assertion confirms before the point is used.
    SetWindowPos(Parent(), nullptr, -350, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
    ASSERT_LT(ScreenX(130), 0);
    EXPECT_EQ(1, Header().SetHotDivider(TRUE, static_cast<DWORD>(ScreenPoint(130, 10))));
    EXPECT_EQ(ScreenX(99), MarkerX());
}

TEST_F(DropMarker, AnEmptyHeaderShowsItAtItsLeftEdge) {
    MakeHeader(Header(), {});
    // Without items there is no edge to step back from, so dividers 0 and 1 both put the arrows at
    // x 0 and not at -1.
    for (int divider : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "divider " << divider);
        EXPECT_EQ(divider, Header().SetHotDivider(FALSE, static_cast<DWORD>(divider)));
        ASSERT_NE(nullptr, Marker());
        EXPECT_EQ(ScreenX(0), MarkerX());
    }
    EXPECT_EQ(-1, Header().SetHotDivider(FALSE, static_cast<DWORD>(-1)));
    EXPECT_EQ(nullptr, Marker());
}

TEST_F(DropMarker, GoesWithItsHeaderAndPaintsItsArrows) {
    // Declared outside the block so that the raw handle can still be tested once the header object
    // is gone.
    HWND marker = nullptr;
    {
        // A local header takes the place of the fixture's, whose object lives on until after the
        // test body.
        CFlatHeaderCtrl3 header;
        MakeHeader(header, {{L"a", 100}});
        EXPECT_EQ(1, header.SetHotDivider(FALSE, 1));
        ASSERT_NE(nullptr, header.GetDropMarker());
        marker = header.GetDropMarker()->m_hWnd;
        const Picture p = Paint(marker);
        SavePicture(p, L"drop-marker.png");
        // Picture pixels are 0xAARRGGBB, so opaque red is 0xFFFF0000, unlike a COLORREF, which
        // keeps red in its lowest byte.
        EXPECT_EQ(0xFFFF0000u, p.at(6, 3)) << "the upper arrow in the marker colour";
        EXPECT_EQ(0xFFFF0000u, p.at(6, 45)) << "the lower arrow";
        EXPECT_EQ(0xFFFFFFFFu, p.at(6, 25)) << "nothing between them";
        EXPECT_EQ(0xFFFFFFFFu, p.at(0, 0));
        // Destroys the header's window but not its object. The marker goes only when the closing
        // brace destroys the object.
        header.DestroyWindow();
        EXPECT_TRUE(IsWindow(marker)) << "the marker lives as long as the header object";
    }
    EXPECT_FALSE(IsWindow(marker));
}

}  // namespace
}  // namespace header_test
