// The row backgrounds the window paints before the control paints a row, and the shadow under
// the pinned row, read back from the canvas pixel by pixel.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "tests/playlist/notify/NotifyFixture.h"

namespace playlist_tests {
namespace {

using graphics_tests::Pixels;

constexpr DWORD kNormalBg = 0xFF102030;  // itemBg, normal
constexpr DWORD kHoverBg = 0xFF112233;   // itemBg, hover
constexpr DWORD kDownBg = 0xFF203040;    // itemBg, down: a selected row without its picture
constexpr DWORD kExpandBg = 0xFF304050;
constexpr DWORD kSubItemBg = 0xFF405060;
constexpr DWORD kSelectPicture = 0xFFAA0000;
constexpr DWORD kLoadingPicture = 0xFF00FF00;
constexpr DWORD kEmptyPicture = 0xFF0000FF;
constexpr DWORD kShadowPicture = 0xFF00AAAA;
constexpr DWORD kUnpainted = 0;

constexpr int kCanvasWidth = 320;

void CALLBACK IgnoreAnimationStep(int, void*) {}
constexpr int kCanvasHeight = 600;

class RowBackgrounds : public SkinnedNotifyFixture {
protected:
    void SetUp() override {
        SkinnedNotifyFixture::SetUp();
        WritePicture(L"select.png", 4, 4, kSelectPicture);
        WritePicture(L"empty.png", 10, 10, kEmptyPicture);
        WritePicture(L"shadow.png", 6, 5, kShadowPicture);
        const DWORD palette[4] = {0x00FF00, 0, 0, 0};
        ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"tv.gif"), 12, 12, palette,
                                             {{std::vector<BYTE>(144, 0), 10}, {std::vector<BYTE>(144, 0), 10}}, 0));
    }
    void LoadStyle(bool pictures, const std::string& select = "select.png") {
        std::string xml =
            "<playlist><color><itemBg normal=\"#102030\" hover=\"#112233\" down=\"#203040\"/>"
            "<itemexpandBg normal=\"#304050\"/><subItemPreSelectBg normal=\"#405060\"/></color><images>";
        if (pictures) xml += "<itemSelectBackground normal=\"" + select + "\"/>";
        xml += "<loadingTV normal=\"tv.gif\"/><EmptyTVBK normal=\"empty.png\"/><previewBottom normal=\"shadow.png\"/>";
        xml += "</images></playlist>";
        ASSERT_TRUE(m_wnd->Style().LoadText(xml.c_str()));
    }
    // The background request of a row with the painting state and depth given.
    Pixels PaintRow(HRPTITEM row, UINT state, int depth, const RECT& rect, LRESULT* answer = nullptr) {
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(kCanvasWidth, kCanvasHeight));
        const LRESULT result = SendRowBackground(canvas, row, state, depth, rect);
        if (answer) *answer = result;
        return Picture(canvas);
    }
    LRESULT SendRowBackground(CGfxCanvas& canvas, HRPTITEM row, UINT state, int depth, const RECT& rect) {
        RPTITEM item;
        item.row = Model().GetItemIndex(row);
        item.state = state | RPTIS_OWNERDRAW;
        item.level = depth;
        NMREPORTDRAW record{};
        record.rowBk.item = row;
        record.rowBk.row = item.row;
        record.rowBk.canvas = &canvas;
        record.rowBk.left = rect.left;
        record.rowBk.top = rect.top;
        record.rowBk.right = rect.right;
        record.rowBk.bottom = rect.bottom;
        record.rowBk.rowItem = &item;
        return Send(record.hdr, RPTN_DRAWROWBK);
    }
    Pixels Picture(const CGfxCanvas& canvas) {
        const std::wstring path = m_out.File(L"row.png");
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        Pixels p;
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p;
    }
    static DWORD At(const Pixels& p, int x, int y) {
        return x >= 0 && y >= 0 && x < p.width && y < p.height ? p.argb[static_cast<size_t>(y * p.width + x)] : 0xDEADBEEF;
    }

    testing_support::TempDir m_out;
};

TEST_F(RowBackgrounds, ByStateAndDepth) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), Record(3, L"three", true), group, RPTI_LAST, 0);
    HRPTITEM kindless = AddKindRow(group, 0, L"nothing");
    ASSERT_NE(nullptr, row);
    const struct {
        const char* name;
        HRPTITEM row;
        UINT state;
        int depth;
        bool picture;
        DWORD inside;
    } cases[] = {
        {"selected, picture", row, RPTIS_SELECTED, 1, true, kSelectPicture},
        {"selected, no picture", row, RPTIS_SELECTED, 1, false, kDownBg},
        {"selected and hot", row, RPTIS_SELECTED | RPTIS_HOT, 3, false, kDownBg},
        {"open at depth 2, picture", row, RPTIS_EXPANDED, 2, true, kSelectPicture},
        {"open at depth 2, no picture", row, RPTIS_EXPANDED, 2, false, kExpandBg},
        {"open at depth 1", row, RPTIS_EXPANDED, 1, true, kUnpainted},
        {"open at depth 3", row, RPTIS_EXPANDED, 3, false, kSubItemBg},
        {"hot", row, RPTIS_HOT, 2, true, kHoverBg},
        {"plain at depth 3", row, 0, 3, true, kSubItemBg},
        {"plain at depth 4", row, 0, 4, true, kSubItemBg},
        {"plain at depth 2", row, 0, 2, true, kUnpainted},
        {"plain at depth 1", row, 0, 1, true, kUnpainted},
        {"a row of no kind", kindless, RPTIS_SELECTED, 2, false, kUnpainted},
    };
    const RECT rect{0, 100, 300, 127};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadStyle(c.picture);
        LRESULT answer = 0;
        const Pixels p = PaintRow(c.row, c.state, c.depth, rect, &answer);
        EXPECT_EQ(1, answer) << "the control never paints a row background of its own";
        EXPECT_EQ(c.inside, At(p, 150, 113));
        EXPECT_EQ(c.inside, At(p, 2, 102)) << "from the margin on";
        EXPECT_EQ(c.inside, At(p, 297, 124));
        EXPECT_EQ(kUnpainted, At(p, 0, 113)) << "the side margins stay clear";
        EXPECT_EQ(kUnpainted, At(p, 299, 113));
        EXPECT_EQ(kUnpainted, At(p, 150, 99));
        EXPECT_EQ(kUnpainted, At(p, 150, 127));
    }
}

// The page rows of the live TV list paint the whole view, whatever their own rectangle; in
// the other lists an empty page is a row like others.
TEST_F(RowBackgrounds, PageRowsOfTheLiveListCoverTheView) {
    LoadStyle(true);
    RECT client{};
    Ctrl().GetClientRect(&client);
    ASSERT_GT(client.right, 40);
    ASSERT_GT(client.bottom, 40);
    const int cx = client.right / 2, cy = client.bottom / 2;
    const RECT rect{0, 10, 300, 37};
    const struct {
        long list;
        long kind;
        DWORD fill;
        DWORD centre;
    } cases[] = {
        {LISTTYPE_LIVETV, ROW_LIVELOADING, 0xFF000000, kLoadingPicture},
        {LISTTYPE_LIVETV, ROW_EMPTYPAGE, 0xFF0B0B0B, kEmptyPicture},
        {LISTTYPE_RECENT, ROW_EMPTYPAGE, kUnpainted, kUnpainted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " kind " << c.kind);
        m_wnd->FilterList(c.list, true);
        Model().DeleteAllItems();
        HRPTITEM row = m_wnd->InsertSpecialRow(&Ctrl(), RPTI_ROOT, RPTI_LAST, c.kind, kPageRowExtraHeight);
        ASSERT_NE(nullptr, row);
        const Pixels p = PaintRow(row, 0, 1, rect);
        EXPECT_EQ(c.fill, At(p, 2, 2));
        EXPECT_EQ(c.fill, At(p, client.right - 1, client.bottom - 1));
        EXPECT_EQ(c.fill, At(p, cx - 20, cy));
        EXPECT_EQ(c.centre, At(p, cx, cy)) << "the picture at its own size in the middle";
        EXPECT_EQ(c.centre == kUnpainted ? kUnpainted : c.fill, At(p, cx + 12, cy));
    }
}

// The selection picture is kept ready at each row size it was stretched to: what a row shows
// is what stretching the picture over it gives, pixel for pixel, over what was there, for
// rows of different sizes painted in turn. A kept picture with a translucent pixel is blended;
// an opaque one of a few flat areas is filled area by area.
TEST_F(RowBackgrounds, TheSelectPictureKeptAtRowSizesShowsAsStretched) {
    // Distinct pixels, so a copy of another size, a shifted copy or a copy blended twice
    // shows; the first picture has a half transparent one.
    graphics_tests::Pixels translucent;
    translucent.width = 3;
    translucent.height = 2;
    translucent.argb = {0xFFAA0000, 0xFF00AA00, 0x800000AA, 0xFF101010, 0xFFF0F0F0, 0xFF808000};
    graphics_tests::Pixels opaque;
    opaque.width = 3;
    opaque.height = 2;
    opaque.argb = {0xFF3C7CD8, 0xFF2E4A70, 0xFF2E4A70, 0xFF101010, 0xFF2E4A70, 0xFFF0F0F0};
    const struct {
        const char* name;
        const graphics_tests::Pixels& picture;
        const char* file;
    } pictures[] = {{"with a translucent pixel", translucent, "select.png"}, {"opaque", opaque, "opaque.png"}};
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), Record(3, L"three", true), group, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string file = p.file;
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(std::wstring(file.begin(), file.end())), p.picture,
                                                   L"image/png"));
        LoadStyle(true, file);
        CxImage* select = m_wnd->Style().GetImage(kPlImageItemSelectBackground, 0);
        ASSERT_TRUE(select && select->IsValid());
        constexpr DWORD kUnder = 0xFF336699;
        constexpr int kMargin = 1;  // the rows' side margins
        const RECT wide{0, 100, 300, 127};
        const RECT tall{0, 200, 250, 260};
        for (const RECT& rect : {wide, tall, wide, tall}) {
            SCOPED_TRACE(rect.bottom - rect.top);
            CGfxCanvas painted, expected;
            ASSERT_TRUE(painted.Create(kCanvasWidth, kCanvasHeight));
            ASSERT_TRUE(expected.Create(kCanvasWidth, kCanvasHeight));
            RectF all{0, 0, static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
            const GfxColor under = kUnder;
            CanvasFillRect(painted.Handle(), &all, &under, 1);
            CanvasFillRect(expected.Handle(), &all, &under, 1);
            SendRowBackground(painted, row, RPTIS_SELECTED, 1, rect);
            const RECT inner{rect.left + kMargin, rect.top, rect.right - kMargin, rect.bottom};
            const RECT source{0, 0, select->GetWidth(), select->GetHeight()};
            ASSERT_TRUE(CanvasDrawImage(expected.Handle(), select->GetImage(), &inner, &source, kDrawImageStretch));
            const Pixels got = Picture(painted);
            const Pixels want = Picture(expected);
            ASSERT_EQ(want.argb.size(), got.argb.size());
            int differing = 0;
            for (size_t i = 0; i < want.argb.size(); ++i) differing += want.argb[i] != got.argb[i];
            EXPECT_EQ(0, differing);
            EXPECT_NE(kUnder, At(got, 150, rect.top + 1)) << "the picture was drawn";
        }
    }
}

// A skin load drops what the previous skin's picture left ready: the new picture shows at
// the size the old one was kept at.
TEST_F(RowBackgrounds, ASkinLoadShowsTheNewSelectPicture) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), Record(3, L"three", true), group, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    const RECT rect{0, 100, 300, 127};
    LoadStyle(true);
    EXPECT_EQ(kSelectPicture, At(PaintRow(row, RPTIS_SELECTED, 1, rect), 150, 113));
    // The second skin's picture has the same size and another colour.
    constexpr DWORD kSecondPicture = 0xFF0000AA;
    WritePicture(L"select2.png", 4, 4, kSecondPicture);
    const std::string xml = "<playlist><images><itemSelectBackground normal=\"select2.png\"/></images></playlist>";
    ASSERT_TRUE(m_wnd->Style().LoadText(xml.c_str()));
    EXPECT_EQ(kSecondPicture, At(PaintRow(row, RPTIS_SELECTED, 1, rect), 150, 113));
}

TEST_F(RowBackgrounds, ThePinnedRowCastsItsShadowPicture) {
    LoadStyle(true);
    const int base = Model().GetItemHeight();
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(kCanvasWidth, kCanvasHeight));
    NMREPORTDRAW record{};
    record.pinned.canvas = &canvas;
    record.pinned.rect = RECT{base + 20, 100, 300, 127};
    EXPECT_EQ(1, Send(record.hdr, RPTN_DRAWPINNEDROW));
    const Pixels p = Picture(canvas);
    // Left edge: the row's, less the base row height, plus the margin; the picture's height
    // is added below the row.
    EXPECT_EQ(kShadowPicture, At(p, 23, 101));
    EXPECT_EQ(kUnpainted, At(p, 20, 110));
    EXPECT_EQ(kShadowPicture, At(p, 296, 130));
    EXPECT_EQ(kUnpainted, At(p, 299, 110));
    EXPECT_EQ(kUnpainted, At(p, 150, 132));
    EXPECT_EQ(kUnpainted, At(p, 150, 99));
}

// The animated loading picture redraws rows by handle: a row that goes is no target any more,
// and the picture's timer stops with its last row.
TEST_F(RowBackgrounds, ADeletedRowLeavesTheLoadingAnimation) {
    ASSERT_TRUE(m_wnd->Style().LoadText("<playlist><images><loading normal=\"tv.gif\"/></images></playlist>"));
    CxImage* loading = m_wnd->Style().GetLoadingImage();
    ASSERT_TRUE(loading && loading->IsValid());
    loading->SetAnimWnd(m_wnd->m_hWnd);
    loading->SetAnimCallback(&IgnoreAnimationStep, nullptr);
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM first = m_wnd->InsertChannelRow(&Ctrl(), Record(3, L"three", true), group, RPTI_LAST, 0);
    HRPTITEM second = m_wnd->InsertChannelRow(&Ctrl(), Record(4, L"four", true), group, RPTI_LAST, 0);
    ASSERT_TRUE(first && second);
    for (HRPTITEM row : {first, second}) loading->AddAnimTarget(static_cast<int>(reinterpret_cast<INT_PTR>(row)));
    ASSERT_TRUE(loading->IsAnimating());
    Model().DeleteItem(first, FALSE);
    EXPECT_TRUE(loading->IsAnimating()) << "the other row still loads";
    Model().DeleteItem(second, FALSE);
    EXPECT_FALSE(loading->IsAnimating());
}

}  // namespace
}  // namespace playlist_tests
