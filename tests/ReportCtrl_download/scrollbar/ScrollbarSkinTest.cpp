// The report control's skinned scroll bars: which skin image each part takes, the fallback to
// the normal image, the caps at the ends of page areas and thumb on both bars, and the answers.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "ReportCtrl_download/ScrollbarSkin.h"
#include "tests/ReportCtrl_download/scrollbar/CoolSBFixture.h"
#include "tests/graphics/SkinFixture.h"

using namespace coolsb_test;

namespace {

// Pins the choice of skin images as a plain lookup, then paints single parts and reads the pixels
// back. The fixture fills a skin folder with small images in known colours, so a pixel's colour
// tells which image it came from. Paint packs one part into a custom-draw notification and hands
// it to CScrollbarSkin::OnCustomDraw, which draws on the canvas's device context and returns its
// answer to the bar. Apart from the hot-tracking test, no scrolled window is involved. An image
// has to be written before the paint that should show it.
TEST(ScrollbarSkinImages, EachPartTakesTheImageOfItsBarAndStateWithTheNormalImageBehindIt) {
    struct Case {
        const char* what;
        UINT bar, state;
        int part;
        bool hotTracked;
        const wchar_t* image;
        const wchar_t* fallback;
    };
    // The state outranks hot tracking: the disabled up arrow and the pressed page area keep their
    // state images although hotTracked is true. In these rows hotTracked changes the image only
    // for a vertical bar in the normal state.
    const Case cases[] = {
        {"pressed down arrow", SB_VERT, kCoolSBStatePressed, 1, false, L"scrollbar\\scrollbar_downarrow_down.png",
         L"scrollbar\\scrollbar_downarrow.png"},
        {"hot thumb", SB_VERT, kCoolSBStateHot, 5, false, L"scrollbar\\slide_center_bg_hover.png",
         L"scrollbar\\slide_center_bg_normal.png"},
        {"disabled up arrow", SB_VERT, kCoolSBStateDisabled, 0, true, L"scrollbar\\scrollbar_uparrow_disabled.bmp",
         L"scrollbar\\scrollbar_uparrow.png"},
        {"up arrow of a hot-tracked bar", SB_VERT, kCoolSBStateNormal, 0, true, L"scrollbar\\scrollbar_uparrow_blink.png",
         L"scrollbar\\scrollbar_uparrow.png"},
        {"page area of a hot-tracked bar", SB_VERT, kCoolSBStateNormal, 2, true,
         L"scrollbar\\scrollbar_centerbg_hover.png", L"scrollbar\\scrollbar_centerbg_normal.png"},
        {"pressed part of a hot-tracked bar", SB_VERT, kCoolSBStatePressed, 3, true,
         L"scrollbar\\scrollbar_centerbg_down.png", L"scrollbar\\scrollbar_centerbg_normal.png"},
        {"horizontal page right, disabled", SB_HORZ, kCoolSBStateDisabled, 3, false,
         L"scrollbar\\scrollbar_hpageright_disabled.bmp", L"scrollbar\\scrollbar_pageright.bmp"},
        {"horizontal bars are not hot-tracked", SB_HORZ, kCoolSBStateNormal, 0, true,
         L"scrollbar\\scrollbar_leftarrow.bmp", L"scrollbar\\scrollbar_leftarrow.bmp"},
        {"no image for the corner", kCoolSBBarCorner, kCoolSBStateNormal, kCoolSBCorner, false, nullptr, nullptr},
        {"no image for an unknown part", SB_VERT, kCoolSBStateNormal, 4, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollbarImageNames names = GetScrollbarPartImages(c.bar, c.state, c.part, c.hotTracked);
        // EXPECT_STREQ treats two null pointers as equal and a null and a string as different, so
        // the rows without an image pass only if both names come back null.
        EXPECT_STREQ(c.image, names.image);
        EXPECT_STREQ(c.fallback, names.fallback);
    }
    // The last argument picks the family, TRUE for the slide_ caps and FALSE for the scrollbar_
    // ones; 2 asks for the top cap and 3 for the bottom one.
    EXPECT_STREQ(L"scrollbar\\slide_top_bg_down.png", GetScrollbarCapImage(kCoolSBStatePressed, 2, TRUE));
    EXPECT_STREQ(L"scrollbar\\scrollbar_bottom_bg_disable.png", GetScrollbarCapImage(kCoolSBStateDisabled, 3, FALSE));
    EXPECT_STREQ(L"scrollbar\\scrollbar_top_bg_normal.png", GetScrollbarCapImage(kCoolSBStateNormal, 2, FALSE));
    // Part 5 is the thumb's stretched middle in the table above, not an end, so there is no cap to
    // name.
    EXPECT_EQ(nullptr, GetScrollbarCapImage(kCoolSBStateNormal, 5, TRUE));
}

// The top byte is alpha, fully opaque here. The canvas returns pixels with that byte clear, which
// is why the tests mask these values with 0xFFFFFF before comparing.
constexpr DWORD kCentre = 0xFF208040, kTopCap = 0xFFC00000, kTopCapEdge = 0xFF600000, kBottomCap = 0xFF0000C0,
                kPage = 0xFF40A0A0, kPressed = 0xFFA040A0, kNormal = 0xFF404040;

class ScrollbarSkinPaint : public graphics_tests::SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        // The images below go into this subfolder, so it has to exist first; a failed assertion in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(CreateDirectoryW(m_skin.File(L"scrollbar").c_str(), nullptr));
        // What is left out matters too: the pressed down arrow and the up arrow have no image
        // here, and the tests of the fallback and of a part without any image depend on that.
        Solid(L"scrollbar\\slide_center_bg_normal.png", 10, 4, kCentre);
        // The caps are 4 pixels long; the top cap's first row marks its outer end.
        WriteSkinImage(L"scrollbar\\slide_top_bg_normal.png", 10, 4, [](int, int y) { return y == 0 ? kTopCapEdge : kTopCap; });
        Solid(L"scrollbar\\slide_bottom_bg_normal.png", 10, 4, kBottomCap);
        Solid(L"scrollbar\\scrollbar_pageleft.bmp", 4, 10, kPage);
        WriteSkinImage(L"scrollbar\\scrollbar_top_bg_normal.png", 10, 4, [](int, int y) { return y == 0 ? kTopCapEdge : kTopCap; });
        Solid(L"scrollbar\\scrollbar_downarrow.png", 10, 9, kNormal);
    }
    void Solid(const wchar_t* name, int width, int height, DWORD argb) {
        WriteSkinImage(name, width, height, [=](int, int) { return argb; });
    }
    // One part drawn onto a white canvas by the skinned painting.
    LRESULT Paint(Canvas32& canvas, UINT bar, int part, UINT state, const RECT& rect, DWORD stage = kCoolSBItemPrePaint,
                  HWND control = nullptr) {
        // Zeroed first, so that fields not set below hold no stray values.
        NMCOOLSBCUSTOMDRAW draw{};
        draw.hdr.code = NM_COOLSB_CUSTOMDRAW;
        draw.dwDrawStage = stage;
        draw.hdc = canvas.dc();
        draw.rect = rect;
        draw.uItem = static_cast<UINT>(part);
        draw.uState = state;
        draw.nBar = bar;
        return m_painter.OnCustomDraw(control, 0, &draw);
    }
    CScrollbarSkin m_painter;
};

TEST_F(ScrollbarSkinPaint, AThumbHasItsCapsAtBothEndsAndItsMiddleStretchedBetween) {
    Canvas32 canvas(30, 80);
    // The part is 60 pixels long: rows 10 to 13 take the top cap, 66 to 69 the bottom cap, and the
    // 4-pixel middle image is stretched over the 52 rows between. Row 10 in the edge colour shows
    // that the top cap is not upside down.
    EXPECT_EQ(CDRF_SKIPDEFAULT, Paint(canvas, SB_VERT, kCoolSBThumb, kCoolSBStateNormal, RECT{10, 10, 20, 70}));
    EXPECT_EQ(S_OK, canvas.Save(L"scrollbar-skin-thumb.png"));
    for (int y = 0; y < 80; ++y) {
        SCOPED_TRACE(y);
        DWORD expected = 0xFFFFFF;
        if (y == 10) expected = kTopCapEdge;
        else if (y >= 11 && y < 14) expected = kTopCap;
        else if (y >= 14 && y < 66) expected = kCentre;
        else if (y >= 66 && y < 70) expected = kBottomCap;
        EXPECT_EQ(expected & 0xFFFFFF, canvas.at(15, y));
        EXPECT_EQ(0xFFFFFFu, canvas.at(9, y)) << "nothing beside the part";
    }
}

TEST_F(ScrollbarSkinPaint, OnTheHorizontalBarTheCapsCloseTheAreaAtItsEndsNotAboveAndBelowIt) {
    Canvas32 canvas(80, 30);
    // The cap image is 10 wide and 4 high, made for a vertical bar, so here it has to be turned:
    // its first row becomes column 20 and the rest columns 21 to 23. The area before the thumb has
    // a cap at its outer end only, so the page colour runs on to column 59.
    EXPECT_EQ(CDRF_SKIPDEFAULT, Paint(canvas, SB_HORZ, kCoolSBPageBefore, kCoolSBStateNormal, RECT{20, 10, 60, 20}));
    EXPECT_EQ(S_OK, canvas.Save(L"scrollbar-skin-horizontal.png"));
    for (int x = 0; x < 80; ++x) {
        SCOPED_TRACE(x);
        DWORD expected = 0xFFFFFF;
        if (x == 20) expected = kTopCapEdge;  // the cap's outer end at the area's left end
        else if (x >= 21 && x < 24) expected = kTopCap;
        else if (x >= 24 && x < 60) expected = kPage;
        // First, middle and last row of the part, so a cap that did not fill the bar's whole
        // thickness would be noticed.
        for (int y : {10, 15, 19}) EXPECT_EQ(expected & 0xFFFFFF, canvas.at(x, y)) << "row " << y;
        EXPECT_EQ(0xFFFFFFu, canvas.at(x, 9)) << "nothing above";
        EXPECT_EQ(0xFFFFFFu, canvas.at(x, 20)) << "nothing below";
    }
}

TEST_F(ScrollbarSkinPaint, APartTheSkinHasNoStateImageForTakesItsNormalImage) {
    Canvas32 canvas(20, 20);
    // Exactly the size of the 10 by 9 arrow images, so no scaling blurs the result.
    const RECT arrow{5, 5, 15, 14};
    Paint(canvas, SB_VERT, kCoolSBArrowLast, kCoolSBStatePressed, arrow);
    EXPECT_EQ(kNormal & 0xFFFFFF, canvas.at(10, 10));
    // The same painter has to pick up an image that appears between two paints; the first miss
    // must not tie it to the normal image.
    Solid(L"scrollbar\\scrollbar_downarrow_down.png", 10, 9, kPressed);
    Paint(canvas, SB_VERT, kCoolSBArrowLast, kCoolSBStatePressed, arrow);
    EXPECT_EQ(kPressed & 0xFFFFFF, canvas.at(10, 10));
}

TEST_F(ScrollbarSkinPaint, AHotTrackedVerticalBarShowsItsBlinkingArrows) {
    constexpr DWORD kBlink = 0xFFE0A000;
    Solid(L"scrollbar\\scrollbar_uparrow_blink.png", 10, 9, kBlink);
    Solid(L"scrollbar\\scrollbar_uparrow.png", 10, 9, kNormal);
    BarParent parent(300, 200);
    ScrolledWindow window(parent.hwnd(), RECT{0, 0, 300, 198}, WS_VSCROLL);
    window.SetInfo(SB_VERT, 0, 999, 100, 0);
    ASSERT_TRUE(CoolSB_SetStyle(window.hwnd(), SB_BOTH, 2));
    Canvas32 canvas(20, 20);
    const RECT arrow{5, 5, 15, 14};
    // Both paints pass the normal state and the same window, so the bar's hot tracking is the only
    // thing that can change the arrow. This first one shows that passing a window alone does not
    // bring the blinking image.
    Paint(canvas, SB_VERT, kCoolSBArrowFirst, kCoolSBStateNormal, arrow, kCoolSBItemPrePaint, window.hwnd());
    EXPECT_EQ(kNormal & 0xFFFFFF, canvas.at(10, 10));
    SendNcMouse(window.hwnd(), WM_NCMOUSEMOVE, HTVSCROLL, window.VerticalBarPoint(100));
    // Stops here if the mouse move did not start hot tracking, so that the painter is not blamed
    // for it.
    ASSERT_TRUE(CoolSB_IsHotTracked(window.hwnd(), SB_VERT));
    Paint(canvas, SB_VERT, kCoolSBArrowFirst, kCoolSBStateNormal, arrow, kCoolSBItemPrePaint, window.hwnd());
    EXPECT_EQ(kBlink & 0xFFFFFF, canvas.at(10, 10));
}

TEST_F(ScrollbarSkinPaint, TheAnswersTellTheBarWhatWasDrawn) {
    struct Case {
        const char* what;
        DWORD stage;
        UINT bar;
        int part;
        RECT rect;
        LRESULT answer;
        bool drawn;
    };
    // The answer and the drawing are separate matters: an empty part and a part without any image
    // still answer CDRF_SKIPDEFAULT though nothing is painted, while the corner and an unknown bar
    // answer 0, which leaves them to the default drawing.
    const Case cases[] = {
        {"prepaint of a bar: every part is offered", kCoolSBPrePaint, SB_VERT, kCoolSBNone, {0, 0, 10, 60}, CDRF_SKIPDEFAULT, false},
        {"postpaint of a bar", kCoolSBPostPaint, SB_VERT, kCoolSBNone, {0, 0, 10, 60}, 0, false},
        {"the corner", kCoolSBItemPrePaint, kCoolSBBarCorner, kCoolSBCorner, {0, 0, 10, 10}, 0, false},
        {"another bar", kCoolSBItemPrePaint, 7, kCoolSBThumb, {0, 0, 10, 60}, 0, false},
        {"an empty part", kCoolSBItemPrePaint, SB_VERT, kCoolSBThumb, {0, 10, 10, 10}, CDRF_SKIPDEFAULT, false},
        {"a part without any image", kCoolSBItemPrePaint, SB_VERT, kCoolSBArrowFirst, {0, 0, 10, 9}, CDRF_SKIPDEFAULT, false},
        {"a thumb", kCoolSBItemPrePaint, SB_VERT, kCoolSBThumb, {0, 0, 10, 60}, CDRF_SKIPDEFAULT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new canvas for each case, so a thumb drawn earlier cannot count as drawn now.
        Canvas32 canvas(10, 60);
        EXPECT_EQ(c.answer, Paint(canvas, c.bar, c.part, kCoolSBStateNormal, c.rect, c.stage));
        // Row 30 lies in the middle of the 60-pixel thumb, clear of the caps in rows 0 to 3 and 56
        // to 59, so a drawn thumb shows the centre colour there.
        EXPECT_EQ(c.drawn, canvas.at(5, 30) == (kCentre & 0xFFFFFF));
    }
    // A missing notification is answered with 0 and must not be dereferenced.
    EXPECT_EQ(0, m_painter.OnCustomDraw(nullptr, 0, nullptr));
}

}  // namespace
