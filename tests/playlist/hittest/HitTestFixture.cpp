/*
 * Builds a playlist window with a skin of plain coloured pictures, so that a painted pixel tells
 * which button it belongs to. SetUp writes the pictures, loads the skin and adds a group with a
 * sliding row, in that order. The helpers add rows, imitate the control's hover notifications and
 * drive the slide by calling its timer handler, without waiting. On top of these, the checks
 * compare hit tests with pixels read back from a drawn row, or with positions worked out from the
 * picture widths. The slide offset is state of the window, so each check sets it before it hits
 * anything.
 */
#include "tests/playlist/hittest/HitTestFixture.h"

#include <string>

#include "graphics/GfxCanvas.h"
#include "graphics/SkinImageCache.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/graphics/ImageFiles.h"

namespace playlist_tests {
namespace {

// The four toolbar pictures have colours PartOfColor can tell apart, and their widths are what the
// toolbar positions further down are worked out from. Changing a width here shifts those
// positions.
const Picture kPictures[] = {
    {"deleteItem", 20, 21, kDeleteColor},         {"btnReverse", 24, 21, kReverseColor},
    {"btnFav", 30, 21, kFavColor},                {"btnNoFav", 18, 21, kNoFavColor},
    {"playingStatus", 12, 12, kMarkColor},        {"vplayingStatus", 10, 10, kMarkColor},
    {"Subscription", 16, 16, kOtherPictureColor}, {"btnTry", 40, 30, kOtherPictureColor},
};

// Widens char by char, which is right only for ASCII text such as the picture keys.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// Every picture in all four states, and the tree boxes of the four levels.
std::string SkinText(const std::string& spaceElements) {
    std::string xml = "<playlist><space>" + spaceElements + "</space><images><treebox>";
    for (const char* table : {"collapse", "expand"}) {
        xml += std::string("<") + table + ">";
        // The levels are nested, not side by side: four opening tags, then four closing ones, so
        // level 2 lies inside level 1.
        for (int level = 1; level <= 4; ++level) xml += "<level normal=\"box.png\" hover=\"box.png\">";
        for (int level = 1; level <= 4; ++level) xml += "</level>";
        xml += std::string("</") + table + ">";
    }
    xml += "</treebox>";
    for (const Picture& p : kPictures) {
        // The file name comes from the key, as it does where SetUp writes the files; the two must
        // stay in step. One file serves all four states, so a button's colour does not depend on
        // hover or press.
        const std::string name = std::string(p.key) + ".png";
        xml += std::string("<") + p.key + " normal=\"" + name + "\" hover=\"" + name + "\" down=\"" + name +
               "\" disabled=\"" + name + "\"/>";
    }
    return xml + "</images></playlist>";
}

// A painted pixel of a toolbar picture: the part a click there must land on; 0 for any other.
long PartOfColor(DWORD pixel) {
    struct Entry { DWORD color; long part; };
    const Entry entries[] = {{kDeleteColor, kPartDelete}, {kReverseColor, kPartReverseButton},
                             {kFavColor, kPartFavoriteButton}, {kNoFavColor, kPartFavoriteButton}};
    // Pixels less than half opaque count as unpainted: alpha 0x7F gives 0, 0x80 goes on to the
    // colour comparison, which ignores alpha.
    if ((pixel >> 24) < 0x80) return 0;
    for (const Entry& e : entries)
        if ((pixel & 0xFFFFFF) == (e.color & 0xFFFFFF)) return e.part;
    return 0;
}

bool IsToolbarPart(long part) {
    return part == kPartDelete || part == kPartReverseButton || part == kPartFavoriteButton;
}

}  // namespace

void PlayListHitTest::SetUp() {
    PlayListFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
    CSkinImageCache::GetInstance()->SetSkinPath(m_skin.path().c_str());
    for (const Picture& p : kPictures) {
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(Wide(p.key) + L".png"),
                                                   graphics_tests::SolidPixels(p.width, p.height, p.color),
                                                   L"image/png"));
    }
    ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(L"box.png"), graphics_tests::SolidPixels(9, 9, kBoxColor),
                                               L"image/png"));
    LoadSkin();
    // Stops here if the skin or its pictures did not load, since later failures would look like
    // wrong hit tests.
    ASSERT_NE(nullptr, m_wnd->Style().GetImage(kPlImageBtnFav, 1)) << "the pictures load";

    m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    host_standins::ChannelNodeValues v;
    v.id = 1;
    v.name = L"sliding";
    m_slideRow = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"sliding", 0);
    // The values are reused for the child with only the id changed. The child gives the sliding
    // row something beneath it.
    v.id = 2;
    AddNode(m_slideRow, host_standins::NewChannelNode(v), 2, L"its episode", 0);
    ASSERT_TRUE(m_group && m_slideRow);
}

void PlayListHitTest::TearDown() {
    // The window goes first, so it is no longer there when the pictures are dropped. The cache is
    // a singleton that outlives the test, and clearing it keeps these pictures from the next one.
    m_wnd.reset();
    PlayListFixture::TearDown();
    CSkinImageCache::GetInstance()->ClearCache();
}

HRPTITEM PlayListHitTest::AddNode(HRPTITEM parent, IDispatch* node, int level, const wchar_t* title, UINT state,
                                  UINT key) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_PARAM | RPTIF_STATE | RPTIF_KEY;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(title);
    // The row's level travels in the check field, where SetLevel changes it later.
    item.check = level;
    item.state = RPTIS_OWNERDRAW | state;
    item.lParam = reinterpret_cast<LPARAM>(node);
    item.key = key;
    const HRPTITEM row = Model().InsertItem(&item, parent, RPTI_LAST, -1);
    // The row stores the bare pointer, so it needs a reference of its own. It is taken only after
    // a successful insert; otherwise nothing would release it.
    if (row && node) node->AddRef();  // released when the row is deleted
    return row;
}

// A programme row has no node: it carries its channel's id as key, the kind in value2 and its
// start and end in the two real fields, as DATE values counted in days.
HRPTITEM PlayListHitTest::AddProgramme(HRPTITEM parent, UINT channelId, const wchar_t* title, DATE start, DATE end) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_VALUE2 | RPTIF_KEY | RPTIF_NUMBERS;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(title);
    item.check = 2;
    item.state = RPTIS_OWNERDRAW;
    item.value2 = NODE_TVCHANNEL;
    item.key = channelId;
    item.real1 = start;
    item.real2 = end;
    return Model().InsertItem(&item, parent, RPTI_LAST, -1);
}

void PlayListHitTest::LoadSkin(const std::string& spaceElements) {
    ASSERT_TRUE(m_wnd->Style().LoadText(SkinText(spaceElements).c_str()));
}

void PlayListHitTest::SetLevel(HRPTITEM row, int level) {
    RPTITEM item;
    // Only the level is in the mask, so the row's other fields stay as they are.
    item.mask = RPTIF_CHECK;
    item.row = Model().GetItemIndex(row);
    item.subitem = 0;
    item.check = level;
    ASSERT_TRUE(Model().SetItem(&item));
}

// Sends the window the notification the control would send. SendMessageW returns after it is
// handled, so the hover is in effect when this returns. A null row reports that no row is hovered.
void PlayListHitTest::Hover(HRPTITEM row) {
    NMREPORT record{};
    record.hdr.hwndFrom = Ctrl().m_hWnd;
    record.hdr.idFrom = kPlayListReportId;
    record.hdr.code = RPTN_HOVERCHANGED;
    record.item = row;
    record.row = row ? Model().GetItemIndex(row) : RPT_NOROW;
    SendMessageW(m_wnd->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&record));
}

void PlayListHitTest::MouseLeave() {
    NMREPORT record{};
    record.hdr.hwndFrom = Ctrl().m_hWnd;
    record.hdr.idFrom = kPlayListReportId;
    record.hdr.code = RPTN_MOUSELEAVE;
    record.row = RPT_NOROW;
    SendMessageW(m_wnd->m_hWnd, WM_NOTIFY, kPlayListReportId, reinterpret_cast<LPARAM>(&record));
}

void PlayListHitTest::SlideTo(int offset) {
    if (m_wnd->GetSlideOffset() == offset) return;
    if (offset == 0) {
        MouseLeave();
    } else {
        Hover(m_slideRow);
        // Ten steps at most, so a slide that stalls ends in the assertion below instead of a hang.
        // The loop only moves forward: an offset the steps jump over fails, and callers go through
        // offsets in rising order.
        for (int step = 0; step < 10 && m_wnd->GetSlideOffset() < offset; ++step)
            m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide);
    }
    ASSERT_EQ(offset, m_wnd->GetSlideOffset()) << "the slide reaches the offset";
}

// Returns the part that was hit, while the handler's own return value goes out through result. The
// slide is set first because the toolbar's parts move with it.
long PlayListHitTest::HitPart(HRPTITEM row, int x, int y, int offset, long* result) {
    SlideTo(offset);
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    hit.item = row;
    hit.row = Model().GetItemIndex(row);
    hit.subitem = 0;
    hit.rect = kCell;
    const int level = CPlayListUtils::GetItemLevel(&Ctrl(), row);
    *result = level == 1 ? m_wnd->HitTestParentRow(&Ctrl(), &hit, kDraw) : m_wnd->HitTestChildRow(&Ctrl(), &hit, kDraw);
    return hit.part;
}

void PlayListHitTest::ExpectHitsOnDrawnButtons(HRPTITEM row, int offset) {
    const RECT cell{0, 0, 300, 27};
    // Two different levels are in use: the depth in the tree sets the indentation of the draw
    // rectangle, while the level stored on the row picks the parent or child routines.
    const int depth = Model().GetItemLevel(Model().GetItemIndex(row));
    const RECT draw = m_wnd->GetDrawRect(cell, depth);
    const bool parent = CPlayListUtils::GetItemLevel(&Ctrl(), row) == ROWLEVEL_PARENT;
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(cell.right, cell.bottom));
    RPTITEM item;
    item.state = RPTIS_HOT;
    if (parent) m_wnd->DrawParentRow(&Ctrl(), row, &canvas, item, draw);
    else m_wnd->DrawChildRow(&Ctrl(), row, &canvas, item, draw);
    const std::wstring path = m_skin.File(L"row.png");
    // The canvas is saved and read back as an image, so the comparison uses the pixels really
    // painted.
    ASSERT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
    graphics_tests::Pixels pixels;
    ASSERT_TRUE(graphics_tests::ReadImagePixels(path, &pixels));
    int buttonPixels = 0;
    for (int y : {2, 12, 20, 24}) {
        for (int x = 0; x < cell.right; ++x) {
            RPTHITTESTINFO hit;
            hit.pt = POINT{x, y};
            hit.item = row;
            hit.row = Model().GetItemIndex(row);
            hit.subitem = 0;
            hit.rect = cell;
            if (parent) m_wnd->HitTestParentRow(&Ctrl(), &hit, draw);
            else m_wnd->HitTestChildRow(&Ctrl(), &hit, draw);
            const long drawn = PartOfColor(pixels.at(x, y));
            if (drawn) ++buttonPixels;
            // Works in both directions: a painted button must be hit, and a button hit must be
            // painted. Points that are neither are skipped. The ASSERT stops at the first
            // mismatch, where 4 lines of 300 points could otherwise report up to 1200.
            if (drawn || IsToolbarPart(hit.part)) {
                ASSERT_EQ(drawn, hit.part) << Title(row) << " offset " << offset << " at (" << x << "," << y
                                           << "), pixel " << std::hex << pixels.at(x, y);
            }
        }
    }
    // Without this, a row that painted no buttons and hit none would pass unnoticed.
    EXPECT_GT(buttonPixels, 0) << Title(row) << " shows its buttons at offset " << offset;
}

// The control's hit test along the hovered row's toolbar at slide offsets 10, 50 and 99:
// btnNoFav (18) and btnReverse (24) from the right end minus the offset, deleteItem (20) over
// them at the right end.
void PlayListHitTest::ExpectToolbarPartsFromTheRightEnd(int index, LONG right, LONG y) {
    // At offset 50 the favourite button covers 50 to 32 from the right end and the reverse button
    // 32 to 8, so 40 and 25 hit them, while 15 falls under the delete button, which covers the
    // last 20. At 99 they cover 99 to 81 and 81 to 57, which leaves a gap where 40 hits the
    // summary.
    struct Case { int offset; int fromRight; long part; };
    const Case cases[] = {
        {10, 5, kPartDelete}, {10, 25, kPartSummary},
        {50, 40, kPartFavoriteButton}, {50, 25, kPartReverseButton}, {50, 15, kPartDelete},
        {99, 5, kPartDelete}, {99, 65, kPartReverseButton}, {99, 90, kPartFavoriteButton}, {99, 40, kPartSummary},
    };
    for (const Case& c : cases) {
        SlideTo(c.offset);
        RPTHITTESTINFO hit;
        hit.pt = POINT{right - c.fromRight, y};
        EXPECT_EQ(index, Model().HitTest(&hit));
        EXPECT_EQ(c.part, hit.part) << "offset " << c.offset << ", " << c.fromRight << " from the right end";
    }
}

}  // namespace playlist_tests
