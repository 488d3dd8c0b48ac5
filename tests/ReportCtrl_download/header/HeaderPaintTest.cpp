// The header's painting, read from the pixels of its window picture: the plain look, the
// skin's background, the hot item, the sort mark, the separators, the titles and a paint
// clipped to part of the header.
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxOps.h"
#include "ReportCtrl_download/ReportModel.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/ReportCtrl_download/header/HeaderFixture.h"

namespace header_test {
namespace {

// Opaque ARGB values of a header painted without skin images. Pictures are compared as whole
// DWORDs, so the alpha byte must be 0xFF as well.
constexpr DWORD kFill = 0xFF0F0F0F;
constexpr DWORD kLine = 0xFF353535;
// The test skin: one plain colour per image.
constexpr DWORD kSkinBg = 0xFF204060;
// The skin colours differ from one another and from the plain look, so a counted pixel names the
// one image it came from.
constexpr DWORD kSkinHot = 0xFFE0C040;
constexpr DWORD kSkinSeparator = 0xFF00FF00;
constexpr DWORD kSkinHotSeparator = 0xFFFF00FF;
constexpr DWORD kSkinAsc = 0xFF0000FF;
constexpr DWORD kSkinDesc = 0xFFFF0000;

// Counts exact matches. The area is half-open like any RECT: an area from 0 to 300 covers columns
// 0 to 299.
int CountColour(const Picture& p, const RECT& area, DWORD argb) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += p.at(x, y) == argb;
    return n;
}

// Pixels within a tolerance of a colour: text is drawn anti-aliased, and whether its stems
// reach the pure colour depends on the face the system maps the skin's font to.
int CountNearColour(const Picture& p, const RECT& area, DWORD argb) {
    // The shift picks one channel of an ARGB value, and 80 is the widest difference accepted.
    // Against pure red, a pixel passes with red from 175 up and with green and blue up to 80.
    auto channelClose = [](DWORD a, DWORD b, int shift) {
        return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 80;
    };
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const DWORD c = p.at(x, y);
            // All three channels must be close; alpha is ignored. The test skin's backgrounds fail
            // this for the pure red and pure blue the tests look for: the hot one is near red in
            // its red channel, but its green of 0xC0 is too high.
            n += channelClose(c, argb, 16) && channelClose(c, argb, 8) && channelClose(c, argb, 0);
        }
    return n;
}

// Columns holding a pixel of the colour, from the left edge of the picture.
std::vector<int> ColumnsOf(const Picture& p, DWORD argb, int y) {
    // Looks at a single row of pixels, so an upright separator gives one entry however tall it is.
    // The columns come out ascending and can be compared with a literal list.
    std::vector<int> columns;
    for (int x = 0; x < p.width; ++x) {
        if (p.at(x, y) == argb) columns.push_back(x);
    }
    return columns;
}

// The rightmost column of an area whose pixels differ from the background, -1 none: where
// a title ends.
int InkRight(const Picture& p, const RECT& area, DWORD background) {
    // Whatever is not background counts as ink, separators and sort marks too, so the caller has
    // to end the area before them.
    int right = -1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (p.at(x, y) != background) right = std::max(right, x);
    return right;
}

class HeaderPaint : public HeaderFixture {
protected:
    // The sizes matter to the tests. Backgrounds are 4 pixels wide and must still cover whole
    // items, separators are one column wide, and each sort mark has 7 x 4 = 28 pixels. The files
    // are written before SetSkinPath, so they exist when the header is told where to look.
    void UseTestSkin() {
        WriteSkinImage(L"dt_header_normal_bg.png", 4, kHeaderHeight, kSkinBg);
        WriteSkinImage(L"dt_header_select_bg.png", 4, kHeaderHeight, kSkinHot);
        WriteSkinImage(L"dt_header_separator.png", 1, kHeaderHeight, kSkinSeparator);
        WriteSkinImage(L"dt_header_separator_select.png", 1, kHeaderHeight, kSkinHotSeparator);
        WriteSkinImage(L"dt_header_asc.png", 7, 4, kSkinAsc);
        WriteSkinImage(L"dt_header_des.png", 7, 4, kSkinDesc);
        Header().SetSkinPath(L"");  // the images lie at the root of the skin folder
    }
    // An item takes the hot look only once it is clickable. A failed ASSERT here leaves this
    // helper alone; the calling test runs on with the failure recorded.
    void MakeClickable(int index) {
        FlatHeaderItemInfo info;
        info.clickable = 1;
        ASSERT_TRUE(Header().SetItemEx(index, info));
    }
    static RECT Band(int left, int right) { return RECT{left, 0, right, kHeaderHeight}; }
};

TEST_F(HeaderPaint, PlainLookWithoutSkin) {
    // Empty titles leave only the fill and the lines in the picture, so exact positions can be
    // checked.
    MakeHeader(Header(), {{L"", 100}, {L"", 100}, {L"", 100}});
    Picture p = Paint(Header());
    EXPECT_EQ(kFill, p.at(50, 10));
    EXPECT_EQ(kFill, p.at(299, 29));
    // The plain line stands in the column at an item's right edge: 0 + 100 and 100 + 100. The
    // skin's separator image stands one column further left.
    EXPECT_EQ((std::vector<int>{100, 200}), ColumnsOf(p, kLine, 10)) << "a line after each item but the last";
    // Property 8 switches the separators. A Picture holds one moment, so the header is painted
    // again after each change.
    Header().SetProperty(8, 0);
    p = Paint(Header());
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kLine)) << "separators off";
}

TEST_F(HeaderPaint, AnEmptyHeaderIsItsFill) {
    MakeHeader(Header(), {});
    const Picture p = Paint(Header());
    EXPECT_EQ(300 * kHeaderHeight, CountColour(p, Band(0, 300), kFill));
}

TEST_F(HeaderPaint, SkinBackgroundAndSeparators) {
    MakeHeader(Header(), {{L"", 100}, {L"", 100}, {L"", 100}});
    UseTestSkin();
    const Picture p = Paint(Header());
    EXPECT_EQ(kSkinBg, p.at(50, 10));
    // The far corner shows that the narrow background image reaches the header's whole width.
    EXPECT_EQ(kSkinBg, p.at(299, 0));
    EXPECT_EQ((std::vector<int>{99, 199}), ColumnsOf(p, kSkinSeparator, 10)) << "the image at right - 1, not after the last";
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kLine)) << "no line where the image is";
}

TEST_F(HeaderPaint, TheHotItemShowsTheSelectedLook) {
    MakeHeader(Header(), {{L"", 100, HDF_CENTER | HDF_STRING}, {L"", 100, HDF_CENTER | HDF_STRING}, {L"", 100}});
    UseTestSkin();
    MakeClickable(1);
    // The header learns of the hot item from the mouse move, so the item has to be clickable
    // before it.
    MoveTo(InMiddle(1), 0);
    Picture p = Paint(Header());
    // The selected background over the item (its margins included), the selected separators
    // at both edges and no plain separator of its own.
    EXPECT_EQ(kSkinHot, p.at(150, 10));
    EXPECT_EQ(kSkinHot, p.at(100, 10));
    EXPECT_EQ(kSkinBg, p.at(50, 10));
    // Item 1 covers columns 100 to 199. Its left separator lies just outside it at 99, where item
    // 0's own would be, and its right one in its last column.
    EXPECT_EQ((std::vector<int>{99, 199}), ColumnsOf(p, kSkinHotSeparator, 10));
    EXPECT_EQ(std::vector<int>(), ColumnsOf(p, kSkinSeparator, 10)) << "item 0's lies under item 1's left edge";
    // The first item keeps the edge inset.
    MoveTo(InMiddle(0), 0);
    p = Paint(Header());
    EXPECT_EQ(kSkinBg, p.at(150, 10)) << "item 0 is not clickable";
    MakeClickable(0);
    // The move is repeated although the mouse already rests there, so that the header handles one
    // with the item clickable.
    MoveTo(InMiddle(0), 0);
    p = Paint(Header());
    EXPECT_EQ(kSkinBg, p.at(4, 10));
    EXPECT_EQ(kSkinHot, p.at(6, 10));
    // The first item's left separator is inset to column 5: column 4 is still plain background and
    // column 6 already hot. The right one stays at 100 - 1.
    EXPECT_EQ((std::vector<int>{5, 99}), ColumnsOf(p, kSkinHotSeparator, 10));
    SendMessageW(Header(), WM_MOUSELEAVE, 0, 0);
    p = Paint(Header());
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kSkinHot)) << "the mouse left";
}

TEST_F(HeaderPaint, TheSortMarkFollowsTheTitle) {
    MakeHeader(Header(), {{L"Name", 150, HDF_CENTER | HDF_STRING}, {L"Size", 150}});
    UseTestSkin();
    Header().SetSortColumn(0, TRUE);
    Picture p = Paint(Header());
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kSkinAsc)) << "the mark is off by default";
    Header().SetProperty(13, 1);
    p = Paint(Header());
    EXPECT_EQ(7 * 4, CountColour(p, Band(0, 150), kSkinAsc)) << "the ascending mark at its own size";
    // Row 15 has to cross the mark, which is only 4 pixels high. The size check that follows also
    // guards front() against an empty list.
    const std::vector<int> mark = ColumnsOf(p, kSkinAsc, 15);
    ASSERT_EQ(7u, mark.size());
    // The area ends where the mark begins, so the mark itself is not taken for the title's end.
    const int titleEnd = InkRight(p, RECT{0, 0, mark.front(), kHeaderHeight}, kSkinBg);
    EXPECT_GT(titleEnd, 4 + 5) << "a title is drawn";
    // Measured text and inked pixels do not end in exactly the same column, so gaps from 2 to 8
    // pixels are accepted around the nominal 4.
    EXPECT_LE(mark.front() - titleEnd, 4 + 4) << "4 pixels after the title's measured end";
    EXPECT_GE(mark.front() - titleEnd, 4 - 2);
    Header().SetSortColumn(0, FALSE);
    p = Paint(Header());
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kSkinAsc));
    EXPECT_EQ(7 * 4, CountColour(p, Band(0, 150), kSkinDesc));
    // Item 1 was made without a format and is left-aligned. Counting over both items also shows
    // that item 0 lost its mark.
    Header().SetSortColumn(1, FALSE);
    p = Paint(Header());
    EXPECT_EQ(0, CountColour(p, Band(0, 300), kSkinDesc)) << "a left-aligned item shows no mark";
}

TEST_F(HeaderPaint, TitlesInTheTextColours) {
    MakeHeader(Header(), {{L"WWWW", 150, HDF_CENTER | HDF_STRING}, {L"WWWW", 150, HDF_RIGHT | HDF_STRING}});
    UseTestSkin();
    MakeClickable(0);
    // RGB() keeps red in the low byte while a picture keeps it in bits 16 to 23. Pure red and pure
    // blue would change places if the header mixed up the two orders.
    Header().SetProperty(11, RGB(255, 0, 0));
    Header().SetProperty(12, RGB(0, 0, 255));
    Picture p = Paint(Header());
    EXPECT_GT(CountNearColour(p, Band(150, 300), 0xFFFF0000), 10) << "the text colour";
    // The title should end near 300 - 4 = 296; 3 more pixels are allowed for the blank edge of the
    // last glyph, so ink must reach column 293.
    const int rightEnd = InkRight(p, RECT{150, 2, 299, kHeaderHeight - 2}, kSkinBg);
    EXPECT_GE(rightEnd, 300 - 4 - 3) << "right-aligned within the margin";
    MoveTo(InMiddle(0), 0);
    p = Paint(Header());
    EXPECT_GT(CountNearColour(p, Band(0, 150), 0xFF0000FF), 10) << "the hot text colour";
    EXPECT_EQ(0, CountNearColour(p, Band(0, 150), 0xFFFF0000));
}

TEST_F(HeaderPaint, TheCountItemShowsTheRowCount) {
    MakeHeader(Header(), {{L"Tasks", 150}, {L"", 150}});
    const RECT title = {0, 2, 150, kHeaderHeight - 2};
    const int plain = InkRight(Paint(Header()), title, kFill);
    // Property 10 takes the index of the item whose title carries the row count, here item 0.
    Header().SetProperty(10, 0);
    const int noControl = InkRight(Paint(Header()), title, kFill);
    EXPECT_GT(noControl, plain + 10) << "\" (-1)\" without a report control";
    CNullReportSink sink;
    // The model is given the sink's address. Declared after the sink, it is destroyed before it.
    CReportModel model(&sink);
    model.SetStyle(0x5600A010);
    RPTCOLUMN column;
    column.flags = RPTCF_TEXT;
    model.InsertColumn(0, &column);
    model.ShowColumn(0, 0);
    for (int i = 0; i < 12; ++i) {
        RPTITEM item;
        item.mask = RPTIF_TEXT;
        // The cast only fits the literal to the field's type; nothing may write through this
        // pointer.
        item.text = const_cast<wchar_t*>(L"row");
        ASSERT_NE(nullptr, model.InsertItem(&item, RPTI_ROOT, RPTI_LAST));
    }
    Header().SetReportModel(&model);
    const int twelve = InkRight(Paint(Header()), title, kFill);
    EXPECT_GT(twelve, plain + 10);
    // Both suffixes have four visible characters, so the check rests on "12" and "-1" having
    // different widths in the header's font.
    EXPECT_NE(twelve, noControl) << "\" (12)\" is not \" (-1)\"";
}

TEST_F(HeaderPaint, ThePaintStaysInsideTheClip) {
    MakeHeader(Header(), {{L"", 100}, {L"", 100}, {L"", 100}});
    BITMAPINFO bmi = {};
    // The negative height makes the rows run from the top down. At 32 bits there is no padding, so
    // pixel (x, y) is at index y * 300 + x.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 300, -kHeaderHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, dib);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // White marks what the header has not touched. It must be laid down before the clip is set, or
    // the pixels outside the strip would not become white.
    PatBlt(dc, 0, 0, 300, kHeaderHeight, WHITENESS);
    // The strip covers columns 120 to 179, inside item 1 and away from the separators, so its
    // pixels must be plain fill.
    IntersectClipRect(dc, 120, 0, 180, kHeaderHeight);
    SendMessageW(Header(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // GDI may batch its drawing; the flush completes it before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    EXPECT_EQ(0x00FFFFFFu, pixels[10 * 300 + 119] & 0x00FFFFFF) << "left of the clip";
    EXPECT_EQ(kFill & 0x00FFFFFF, pixels[10 * 300 + 120] & 0x00FFFFFF);
    EXPECT_EQ(kFill & 0x00FFFFFF, pixels[10 * 300 + 179] & 0x00FFFFFF);
    EXPECT_EQ(0x00FFFFFFu, pixels[10 * 300 + 180] & 0x00FFFFFF) << "right of the clip";
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(HeaderPaint, TheFontOutlivesTheWindow) {
    MakeHeader(Header(), {{L"WWWW", 150}});
    const CGfxFont* font = Header().GetHeaderFont();
    ASSERT_NE(nullptr, font);
    ASSERT_TRUE(Header().DestroyWindow());
    EXPECT_EQ(font, Header().GetHeaderFont()) << "the font belongs to the object, not to its window";
    // An equal pointer alone does not show that the font handle still works; measuring with it
    // does.
    EXPECT_GT(GfxGetFontHeight(font->m_hFont), 0.0f) << "and is alive";
    MakeHeader(Header(), {{L"WWWW", 150}});
    EXPECT_GT(InkRight(Paint(Header()), RECT{0, 2, 150, kHeaderHeight - 2}, kFill), 10) << "titles are still drawn";
}

TEST_F(HeaderPaint, ReportHeaderFonts) {
    MakeHeader(Header(), {{L"WWWW", 150}});
    const RECT title = {0, 2, 150, kHeaderHeight - 2};
    const int normal = InkRight(Paint(Header()), title, kFill);
    const CGfxFont* before = Header().GetHeaderFont();
    Header().SetFont(nullptr, 20.0f, 0);
    EXPECT_EQ(before, Header().GetHeaderFont()) << "a null face changes nothing";
    Header().SetFont(L"DejaVu Sans", 20.0f, kGfxFontBold);
    const int large = InkRight(Paint(Header()), title, kFill);
    EXPECT_GT(large, normal + 8);
    CGfxFont* given = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 12.0f);
    ASSERT_NE(nullptr, given);
    Header().CopyFont(given);
    const CGfxFont* copy = Header().GetHeaderFont();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(given, copy);
    // Object and handle must both differ from the given font's, otherwise destroying that font
    // below would take the header's away too.
    EXPECT_NE(given->m_hFont, copy->m_hFont) << "a font of the header's own";
    EXPECT_EQ(given->m_size, copy->m_size);
    EXPECT_EQ(given->m_style, copy->m_style);
    CGfxFont::Destroy(given);
    EXPECT_LT(InkRight(Paint(Header()), title, kFill), large) << "the copy draws after the original is gone";
    Header().CopyFont(nullptr);
    EXPECT_EQ(copy, Header().GetHeaderFont());
}

TEST_F(HeaderPaint, TheDefaultSkinsImagesAreDrawn) {
    const std::wstring exe = testing_support::ExeDir();
    // Drops the last folder of the program's path: from C:\out\tests the skin is looked for in
    // C:\out\skins\default.
    const std::wstring skin = exe.substr(0, exe.find_last_of(L'\\')) + L"\\skins\\default";
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(skin.c_str()));
    MakeHeader(Header(), {{L"Name", 120, HDF_CENTER | HDF_STRING}, {L"Size", 80}, {L"State", 100, HDF_RIGHT | HDF_STRING}});
    Header().SetSkinPath(L"");
    MakeClickable(0);
    Header().SetProperty(13, 1);
    Header().SetSortColumn(0, TRUE);
    MoveTo(InMiddle(0), 0);
    // Hot item, sort mark and all three alignments are set up together, so one saved picture shows
    // them at once.
    const Picture p = Paint(Header());
    SavePicture(p, L"header-default-skin.png");
    EXPECT_EQ(0xFF343438u, p.at(200, 0)) << "the skin's background, top row";
    EXPECT_EQ(0xFF3C7CD8u, p.at(5, 10)) << "the selected separator of the hot first item";
}

}  // namespace
}  // namespace header_test
