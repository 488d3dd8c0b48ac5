// Painting of the custom scroll bars: the parts offered to the parent, the corner between two
// bars, the look without a parent that draws, and the report control's skinned look with the
// default skin, painted into pictures.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ScrollbarSkin.h"
#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/ReportCtrl_download/scrollbar/CoolSBFixture.h"
#include "tests/support/TestSupport.h"

using namespace coolsb_test;

namespace {

// Claims the painting of the whole bar without drawing anything, so the canvas stays white and the
// tests can look at the offers alone.
LRESULT SkipDefault(HWND, WPARAM, const NMCOOLSBCUSTOMDRAW* draw) {
    return draw->dwDrawStage == kCoolSBPrePaint ? CDRF_SKIPDEFAULT : 0;
}

// A system colour as the pixels of a 32-bit DIB hold it.
DWORD SysColorPixel(int index) {
    const COLORREF c = GetSysColor(index);
    // COLORREF keeps red in the low byte and the DIB keeps blue there, so the two swap places:
    // RGB(10, 20, 30) is 0x1E140A as a COLORREF and 0x0A141E as a pixel.
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
}

// One expected item offer. Left and right are not listed because they are the same for each part,
// 290 to 300.
struct Part {
    int part;
    UINT state;
    LONG top, bottom;  // window coordinates along the vertical bar
};

TEST(CoolSBPaint, TheParentIsOfferedEveryPartOfABarInTurn) {
    struct Case {
        const char* what;
        int height;  // of the window, the bar's length
        int nMax;
        UINT page;
        int pos;
        UINT mask;
        std::vector<Part> parts;
    };
    // In the first case the arrows take 9 pixels at each end of 198, which leaves a track of 180.
    // The thumb gets 180 * 100 / 1000 = 18 of it and can travel 162. The highest position is 999 -
    // 100 + 1 = 900, so 450 puts the thumb 81 into the track, at 90 to 108. At position 0 the area
    // above the thumb is empty, 9 to 9, but still offered. A length of 17 leaves 8 for each arrow
    // and one pixel between them. With nothing to scroll, the whole track is offered as part 3.
    const Case cases[] = {
        {"thumb in the middle", 198, 999, 100, 450, 0,
         {{0, kCoolSBStateNormal, 0, 9}, {1, kCoolSBStateNormal, 189, 198}, {2, kCoolSBStateNormal, 9, 90},
          {3, kCoolSBStateNormal, 108, 189}, {5, kCoolSBStateNormal, 90, 108}}},
        {"thumb at the top", 198, 999, 100, 0, 0,
         {{0, kCoolSBStateNormal, 0, 9}, {1, kCoolSBStateNormal, 189, 198}, {2, kCoolSBStateNormal, 9, 9},
          {3, kCoolSBStateNormal, 27, 189}, {5, kCoolSBStateNormal, 9, 27}}},
        {"a bar too short for both arrows", 17, 999, 100, 0, 0,
         {{0, kCoolSBStateNormal, 0, 8}, {1, kCoolSBStateNormal, 9, 17}, {3, kCoolSBStateNormal, 8, 9}}},
        {"a bar that cannot scroll", 198, 0, 0, 0, SIF_DISABLENOSCROLL,
         {{0, kCoolSBStateDisabled, 0, 9}, {1, kCoolSBStateDisabled, 189, 198}, {3, kCoolSBStateNormal, 9, 189}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarParent parent(500, 400);
        parent.answer = SkipDefault;
        ScrolledWindow window(parent.hwnd(), RECT{0, 0, 300, c.height}, WS_VSCROLL);
        window.SetInfo(SB_VERT, 0, c.nMax, c.page, c.pos, c.mask);
        // Drops offers made while the window was created and set up, so that only those of the
        // explicit paint below are counted.
        parent.offers.clear();
        Canvas32 canvas(300, c.height);
        CoolSB_PaintBars(window.hwnd(), canvas.dc());

        // The two extra offers are the bar's own prepaint and postpaint, which enclose the parts.
        // The assertion also makes sure that front and back exist.
        ASSERT_EQ(c.parts.size() + 2, parent.offers.size());
        const Offer& pre = parent.offers.front();
        const Offer& post = parent.offers.back();
        EXPECT_EQ(kCoolSBPrePaint, pre.stage);
        EXPECT_EQ(kCoolSBPostPaint, post.stage);
        for (const Offer* whole : {&pre, &post}) {
            EXPECT_EQ(static_cast<UINT>(SB_VERT), whole->bar);
            EXPECT_EQ(290, whole->rect.left);
            EXPECT_EQ(c.height, whole->rect.bottom);
        }
        const std::vector<Offer> parts = PartOffers(parent.offers, SB_VERT);
        // Stops here on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(c.parts.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.parts[i].part, parts[i].part);
            EXPECT_EQ(c.parts[i].state, parts[i].state);
            EXPECT_EQ(c.parts[i].top, parts[i].rect.top);
            EXPECT_EQ(c.parts[i].bottom, parts[i].rect.bottom);
            EXPECT_EQ(290, parts[i].rect.left);
            EXPECT_EQ(300, parts[i].rect.right);
        }
    }
}

TEST(CoolSBPaint, TheCornerBetweenTwoBarsIsOfferedOrDrawnAsASizeGripWhereItMeetsTheParentsCorner) {
    const int horzThickness = GetSystemMetrics(SM_CYHSCROLL);
    const DWORD faceRgb = SysColorPixel(COLOR_BTNFACE);
    struct Case {
        const char* what;
        bool parentDraws;
        int width;  // of the window in a 300 x 200 parent
        bool grip;
    };
    // The last window ends 20 pixels short of the parent's right edge, so its corner must be a
    // plain fill without a grip.
    const Case cases[] = {
        {"the parent draws", true, 300, false},
        {"at the parent's corner", false, 300, true},
        {"short of the parent's corner", false, 280, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarParent parent(300, 200);
        if (c.parentDraws) parent.answer = SkipDefault;
        ScrolledWindow window(parent.hwnd(), RECT{0, 0, c.width, 200}, WS_VSCROLL | WS_HSCROLL);
        window.SetInfo(SB_VERT, 0, 999, 100, 0);
        window.SetInfo(SB_HORZ, 0, 999, 100, 0);
        parent.offers.clear();
        Canvas32 canvas(c.width, 200);
        CoolSB_PaintBars(window.hwnd(), canvas.dc());
        // The vertical bar is 10 thick, as the fixture sets it; the horizontal one keeps the
        // system thickness, because the fixture sizes only SB_VERT.
        const RECT corner{c.width - 10, 200 - horzThickness, c.width, 200};

        const std::vector<Offer> offered = PartOffers(parent.offers, kCoolSBBarCorner);
        ASSERT_EQ(c.parentDraws ? 1u : 0u, offered.size());
        if (c.parentDraws) {
            EXPECT_EQ(kCoolSBCorner, offered[0].part);
            EXPECT_EQ(kCoolSBStateNormal, offered[0].state);
            EXPECT_TRUE(EqualRect(&corner, &offered[0].rect));
            EXPECT_EQ(0xFFFFFFu, canvas.at(corner.left + 5, corner.top + 5)) << "nothing drawn there";
            continue;
        }
        // One pixel of another colour is enough to count as a grip. An unpainted pixel is still
        // white, so where the face colour is not white a count of 0 also shows that the whole
        // corner was filled.
        int other = 0;
        for (int y = corner.top; y < corner.bottom; ++y)
            for (int x = corner.left; x < corner.right; ++x) other += canvas.at(x, y) != faceRgb;
        EXPECT_EQ(c.grip, other > 0) << other << " pixels not in the button face colour";
        if (c.grip) {
            EXPECT_EQ(S_OK, canvas.Save(L"coolsb-default.png"));
        }
    }
}

TEST(CoolSBPaint, WithoutAParentThatDrawsTheBarsLookLikeTheSystemsBars) {
    BarParent parent(300, 200);
    ScrolledWindow window(parent.hwnd(), RECT{0, 0, 300, 200}, WS_VSCROLL);
    window.SetInfo(SB_VERT, 0, 999, 100, 450);
    // Holding the page area sends scroll messages; if they were applied, the thumb would move
    // between the two paints.
    window.follow = false;
    Canvas32 canvas(300, 200);
    CoolSB_PaintBars(window.hwnd(), canvas.dc());
    EXPECT_EQ(S_OK, canvas.Save(L"coolsb-default-vertical.png"));
    // The page areas: the checker of highlight and scroll bar colour; the thumb a raised button.
    const DWORD light = SysColorPixel(COLOR_3DHILIGHT), back = SysColorPixel(COLOR_SCROLLBAR);
    // Either colour is accepted, because the test does not fix which square of the checker a pixel
    // falls on. With a length of 200 the thumb lies at about 91 to 109, so y 40 is above it and y
    // 150 below.
    for (POINT p : {POINT{294, 40}, POINT{295, 40}, POINT{294, 150}}) {
        EXPECT_TRUE(canvas.at(p.x, p.y) == light || canvas.at(p.x, p.y) == back) << p.x << "," << p.y;
    }
    EXPECT_EQ(SysColorPixel(COLOR_BTNFACE), canvas.at(294, 99)) << "thumb";
    EXPECT_EQ(SysColorPixel(COLOR_BTNTEXT), canvas.at(294, 195)) << "down arrow glyph";
    EXPECT_EQ(0xFFFFFFu, canvas.at(150, 100)) << "the client area is left alone";

    // Held, the page area below the thumb turns to the inverted colours.
    SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, window.VerticalBarPoint(150));
    // Painted between press and release, so that the canvas shows the bar while the button is
    // down.
    CoolSB_PaintBars(window.hwnd(), canvas.dc());
    SendClientMouse(window, WM_LBUTTONUP, window.VerticalBarPoint(150));
    // Inverting also sets the top byte, which at() always returns as 0, so it is masked off before
    // comparing.
    EXPECT_TRUE(canvas.at(294, 150) == (~light & 0xFFFFFF) || canvas.at(294, 150) == (~back & 0xFFFFFF));
    EXPECT_TRUE(canvas.at(294, 40) == light || canvas.at(294, 40) == back) << "the page above is not held";
}

// The report control's look: its parent answers with the skinned painting from the default skin.
class SkinnedBars : public ::testing::Test {
protected:
    // The steps build on each other, so the first failure ends the setup. GoogleTest then skips
    // the test body but still runs TearDown. The skin is read from a skins folder beside the
    // program's own folder.
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary());
        ASSERT_EQ(S_OK, UbexStartup());
        const std::wstring skin = testing_support::ExeDir() + L"\\..\\skins\\default";
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(skin.c_str()));
        CSkinImageCache::GetInstance()->SetSkinPath(skin.c_str());
    }
    void TearDown() override {
        // The cache is emptied while Ubex is still running, in the reverse order of SetUp.
        CSkinImageCache::GetInstance()->ClearCache();
        UbexShutdown();
    }
};

TEST_F(SkinnedBars, TheDefaultSkinPaintsTrackThumbAndArrows) {
    BarParent parent(300, 200);
    CScrollbarSkin skin;
    // The lambda holds skin by reference, so skin is declared before the window and outlives it.
    parent.answer = [&](HWND control, WPARAM wParam, const NMCOOLSBCUSTOMDRAW* draw) {
        return skin.OnCustomDraw(control, wParam, draw);
    };
    ScrolledWindow window(parent.hwnd(), RECT{0, 0, 300, 200}, WS_VSCROLL | WS_HSCROLL);
    window.SetInfo(SB_VERT, 0, 999, 100, 450);
    window.SetInfo(SB_HORZ, 0, 999, 300, 200);
    Canvas32 canvas(300, 200);
    CoolSB_PaintBars(window.hwnd(), canvas.dc());
    EXPECT_EQ(S_OK, canvas.Save(L"coolsb-skinned.png"));

    // Colours of the default skin: track, thumb and the arrow glyph in the normal state.
    constexpr DWORD kTrack = 0xEDEFF2, kThumb = 0xC3C9D2, kGlyph = 0x9AA2AE;
    // The horizontal bar takes the bottom strip, so the vertical bar ends at bottom. The
    // horizontal arrows keep the system width.
    const int bottom = 200 - GetSystemMetrics(SM_CYHSCROLL), arrow = GetSystemMetrics(SM_CXHSCROLL);
    // The expected places come from CoolSB_Thumb, so this test checks the painting and not the
    // thumb arithmetic. The offsets count from the end of the first arrow, which is why 9 or arrow
    // is added below. The horizontal bar is 290 long, 300 less the vertical bar's 10.
    const CoolSBThumb vertical = CoolSB_Thumb(window.Info(SB_VERT), bottom, 9, 6);
    const CoolSBThumb horizontal = CoolSB_Thumb(window.Info(SB_HORZ), 290, arrow, 6);
    const int vThumb = 9 + vertical.offset + vertical.length / 2, hThumb = arrow + horizontal.offset + horizontal.length / 2;
    EXPECT_EQ(kTrack, canvas.at(291, 40)) << "vertical track";
    // The vertical bar covers x 290 to 299: 294 is near its middle, 290 and 291 are at its edge.
    // In the thumb's first row the middle has the thumb colour and 291 still the track's, which
    // shows the rounded cap.
    EXPECT_EQ(kThumb, canvas.at(294, vThumb)) << "vertical thumb";
    EXPECT_EQ(kTrack, canvas.at(290, vThumb)) << "the thumb is narrower than the track";
    EXPECT_EQ(kThumb, canvas.at(294, 9 + vertical.offset)) << "the thumb's top cap";
    EXPECT_EQ(kTrack, canvas.at(291, 9 + vertical.offset)) << "rounded";
    EXPECT_EQ(kGlyph, canvas.at(294, bottom - 4)) << "down arrow glyph";
    EXPECT_EQ(kTrack, canvas.at(290, bottom - 8)) << "down arrow background";
    EXPECT_EQ(kTrack, canvas.at(hThumb, bottom + 1)) << "horizontal thumb, its edge";
    EXPECT_EQ(kThumb, canvas.at(hThumb, bottom + 8)) << "horizontal thumb";
    // Position 200 of at most 700 keeps the thumb well to the right of this point, just past the
    // left arrow.
    EXPECT_EQ(kTrack, canvas.at(arrow + 2, bottom + 8)) << "horizontal track";
    EXPECT_EQ(kGlyph, canvas.at(7, bottom + 8)) << "left arrow glyph";
}

}  // namespace
