// Painting read back from pixels: row colours, separators, the empty view, partial paints,
// and the cells the control used to leave blank or to crash on.
#include <windows.h>

#include <gtest/gtest.h>

#include "graphics/GfxDraw.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "ReportCtrl_download/CoolSB.h"
#include "tests/support/PrintChecks.h"

namespace report_window_test {
namespace {

using testing_support::Picture;

// Opaque white with the alpha byte on top, the form in which the pictures' pixels are compared.
constexpr DWORD kWhite = 0xFFFFFFFF;

// Client y of a row's first pixel line, valid while the list is not scrolled. Adding 10 gives the
// middle of a 20 pixel row.
int RowTop(int position) { return kHeaderHeight + position * kRowHeight; }

TEST_F(ReportWindowTest, SelectedRowsTakeTheHighlightWhileFocusedAndButtonFaceOnlyWithShowSelectionAlways) {
    struct Case {
        DWORD style;
        bool focused;
        DWORD expected;
    };
    // The last two cases differ in style bit 0x2 alone: without it an unfocused selection is
    // painted like any other row, with it in the button face colour. Row 2 is not selected and has
    // to stay white in all three.
    const Case cases[] = {
        {0x5600A010, true, PictureColor(GetSysColor(COLOR_HIGHLIGHT))},
        {0x5600A010, false, kWhite},
        {0x5600A012, false, PictureColor(GetSysColor(COLOR_BTNFACE))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        MakeControl(c.style);
        AddRows(4);
        m_control->Model().SetSelection(1, 1, TRUE, FALSE, FALSE, FALSE);
        // The focus message is sent directly, so the result does not depend on whether the test's
        // window can be activated.
        SendMessageW(*m_control, c.focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        const Picture picture = Paint();
        // Past the text of the first column, in the middle of the row.
        EXPECT_EQ(c.expected, picture.at(250, RowTop(1) + 10));
        EXPECT_EQ(kWhite, picture.at(250, RowTop(2) + 10));
    }
}

TEST_F(ReportWindowTest, DownloadListsDrawALineOnEachRowsLastPixelRowAndPlainListsNone) {
    for (UINT kind : {kReportListDownloading, kReportListPlain}) {
        SCOPED_TRACE(kind);
        MakeControl(0x5600A010, kind);
        AddRows(3);
        const Picture picture = Paint();
        const int lineY = RowTop(1) - 1;  // item space 0: the last pixel row of row 0
        const int lines = CountColor(picture, lineY, 0, 300, PictureColor(kLineColor));
        // The line runs across the full width of three columns. The check that follows looks five
        // pixels higher, to the right, and finds no line colour inside the row.
        EXPECT_EQ(kind == kReportListPlain ? 0 : 3 * kColumnWidth, lines);
        EXPECT_EQ(0, CountColor(picture, lineY - 5, 200, 300, PictureColor(kLineColor)));
    }
}

TEST_F(ReportWindowTest, AnEmptyListShowsTheGreyTextUnlessTheOwnerDrawsTheEmptyView) {
    for (LRESULT answer : {0, 1}) {
        SCOPED_TRACE(answer);
        MakeControl();
        m_owner->answers[RPTN_DRAWEMPTY] = answer;
        const Picture picture = Paint();
        const RECT middle{60, 90, 240, 110};
        // Counts any pixel that is not white, whatever its shade. More than 40 are asked for, so a
        // few stray pixels do not pass as text.
        int grey = 0;
        for (int y = middle.top; y < middle.bottom; ++y) {
            for (int x = middle.left; x < middle.right; ++x) grey += picture.at(x, y) != kWhite ? 1 : 0;
        }
        if (answer == 0) EXPECT_GT(grey, 40);
        else EXPECT_EQ(0, grey);
        EXPECT_EQ(1, m_owner->Count(RPTN_DRAWEMPTY));
        m_owner->answers.clear();
    }
}

TEST_F(ReportWindowTest, APaintClippedToOneRowVisitsOnlyThatRowAndLeavesTheRestAlone) {
    MakeControl();
    AddRows(8);
    RECT client;
    GetClientRect(*m_control, &client);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, and 32 bits per pixel need no padding, so
    // pixel (x, y) is at y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &client, magenta);
    DeleteObject(magenta);
    // Only row 3 may be painted. The magenta laid down before shows where nothing was drawn, so
    // rows 2 and 5 must keep it.
    IntersectClipRect(dc, 0, RowTop(3), client.right, RowTop(4));
    SendMessageW(*m_control, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    // GDI does not keep the alpha byte meaningful, so it is set here to compare with opaque
    // colours.
    auto at = [&](int x, int y) { return pixels[y * client.right + x] | 0xFF000000u; };
    EXPECT_EQ(0xFFFF00FFu, at(250, RowTop(2) + 10));
    EXPECT_EQ(0xFFFF00FFu, at(250, RowTop(5) + 10));
    EXPECT_EQ(kWhite, at(250, RowTop(3) + 10));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ASSERT_EQ(1, m_owner->Count(RPTN_DRAWROWBK));
    EXPECT_EQ(3, m_owner->notes[0].row);
}

TEST_F(ReportWindowTest, RowColourIndexesWithoutATableEntryPaintThePlainBackground) {
    MakeControl(0x5600A018);  // odd rows take table entry 0, and the table is empty
    AddRows(3);
    RPTITEM item;
    item.mask = RPTIF_BKINDEX;
    item.row = 0;
    item.subitem = -1;
    // While the table is empty, both this index and the odd rows' entry 0 lie outside it. Once six
    // colours are set, index 5 is the last one, green for row 0, and row 1 takes the first; the
    // index itself is not set again.
    item.bkIndex = 5;
    ASSERT_TRUE(m_control->Model().SetItem(&item));
    const Picture picture = Paint();
    EXPECT_EQ(kWhite, picture.at(250, RowTop(0) + 10));
    EXPECT_EQ(kWhite, picture.at(250, RowTop(1) + 10));
    m_control->SetRowColors({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFC0C0C0, 0xFF00FF00});
    const Picture coloured = Paint();
    EXPECT_EQ(0xFF00FF00u, coloured.at(250, RowTop(0) + 10));
    EXPECT_EQ(0xFF102030u, coloured.at(250, RowTop(1) + 10));
}

TEST_F(ReportWindowTest, CellsWithAnImageValueStillShowTheirTextAndFormatThreeShowsNone) {
    MakeControl();
    AddRows(2);
    RPTITEM image;
    image.mask = RPTIF_IMAGE;
    image.row = 0;
    image.subitem = 0;
    image.image = 2;
    ASSERT_TRUE(m_control->Model().SetItem(&image));
    RPTCOLUMN hidden;
    m_control->Model().GetColumn(&hidden, 1);
    // The column is read first, so that its other settings go back unchanged with the two low bits
    // added.
    hidden.flags |= 0x3;
    ASSERT_TRUE(m_control->SetColumn(1, &hidden));
    const Picture picture = Paint();
    // The rectangles end one pixel short of the next row, so a separator line cannot count as
    // text.
    EXPECT_GT(CountDark(picture, RECT{0, RowTop(0), kColumnWidth, RowTop(1) - 1}), 10);
    EXPECT_EQ(0, CountDark(picture, RECT{kColumnWidth, RowTop(0), 2 * kColumnWidth, RowTop(1) - 1}));
    EXPECT_GT(CountDark(picture, RECT{0, RowTop(1), kColumnWidth, RowTop(2) - 1}), 10);
}

TEST_F(ReportWindowTest, EraseAnswersOneAndDrawsNothing) {
    MakeControl();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A marker pixel: it must keep its colour, while the answer of 1 tells Windows that the
    // background is taken care of.
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(1, SendMessageW(*m_control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(RGB(1, 2, 3), GetPixel(dc, 1, 1));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(ReportWindowTest, TreeRowsWithChildrenOfferTheirFirstCellToTheOwnerForTheBox) {
    MakeControl();
    HRPTITEM parent = AddRow(RPTI_ROOT, L"parent", 1);
    AddRow(parent, L"child", 2);
    AddRow(RPTI_ROOT, L"single", 3);
    m_owner->Clear();
    Paint();
    // The parent is collapsed, so two rows show, and just one of them has children: one
    // NM_CUSTOMDRAW, and one RPTN_POSTPAINT for the whole paint.
    EXPECT_EQ(1, m_owner->Count(NM_CUSTOMDRAW));
    EXPECT_EQ(1, m_owner->Count(RPTN_POSTPAINT));
}

}  // namespace
TEST_F(ReportWindowTest, HostsPrintingTheControlGetItsRowsHeaderAndBars) {
    MakeControl();
    AddRows(4);
    {
        SCOPED_TRACE("four rows");
        testing_support::ExpectPrintsAsPainted(*m_control);
    }
    // Enough rows for the vertical bar: the frame a host's PrintWindow takes with it shows it
    // as the frame is painted.
    AddRows(20);
    RECT frame = {};
    GetWindowRect(*m_control, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC printed = CreateCompatibleDC(screen), painted = CreateCompatibleDC(screen);
    HBITMAP printedBits = CreateCompatibleBitmap(screen, width, height), paintedBits = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldPrinted = SelectObject(printed, printedBits), oldPainted = SelectObject(painted, paintedBits);
    // Both bitmaps start out white, so pixels that neither way of painting touches compare equal.
    PatBlt(printed, 0, 0, width, height, WHITENESS);
    PatBlt(painted, 0, 0, width, height, WHITENESS);
    PrintWindow(*m_control, printed, 0);
    CoolSB_PaintBars(*m_control, painted);
    RECT client = {};
    GetClientRect(*m_control, &client);
    int same = 0, bar = 0;
    for (int y = 0; y < height; ++y) {
        // From the client area's right edge to the window's, the strip holding the vertical bar:
        // 24 rows of 20 are 480 pixels, more than the view. Counting the pixels as well keeps an
        // empty strip from passing as a match.
        for (int x = client.right; x < width; ++x) {
            ++bar;
            same += GetPixel(printed, x, y) == GetPixel(painted, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(bar, 0) << "a vertical bar in the frame";
    EXPECT_EQ(bar, same) << "the bar as the frame paints it";
    SelectObject(printed, oldPrinted);
    SelectObject(painted, oldPainted);
    DeleteObject(printedBits);
    DeleteObject(paintedBits);
    DeleteDC(printed);
    DeleteDC(painted);
}

}  // namespace report_window_test
