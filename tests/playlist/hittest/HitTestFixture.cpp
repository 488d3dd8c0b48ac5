#include "tests/playlist/hittest/HitTestFixture.h"

#include <string>

#include "graphics/SkinImageCache.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "tests/graphics/ImageFiles.h"

namespace playlist_tests {
namespace {

struct Picture {
    const char* key;
    int width;
    int height;
};
const Picture kPictures[] = {
    {"deleteItem", 20, 21}, {"btnReverse", 24, 21}, {"btnFav", 30, 21},        {"btnNoFav", 18, 21},
    {"playingStatus", 12, 12}, {"vplayingStatus", 10, 10}, {"Subscription", 16, 16}, {"btnTry", 40, 30},
};

std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// Every picture in all four states, and the tree boxes of the four levels.
std::string SkinText() {
    std::string xml = "<playlist><images><treebox>";
    for (const char* table : {"collapse", "expand"}) {
        xml += std::string("<") + table + ">";
        for (int level = 1; level <= 4; ++level) xml += "<level normal=\"box.png\" hover=\"box.png\">";
        for (int level = 1; level <= 4; ++level) xml += "</level>";
        xml += std::string("</") + table + ">";
    }
    xml += "</treebox>";
    for (const Picture& p : kPictures) {
        const std::string name = std::string(p.key) + ".png";
        xml += std::string("<") + p.key + " normal=\"" + name + "\" hover=\"" + name + "\" down=\"" + name +
               "\" disabled=\"" + name + "\"/>";
    }
    return xml + "</images></playlist>";
}

}  // namespace

void PlayListHitTest::SetUp() {
    PlayListFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
    CSkinImageCache::GetInstance()->SetSkinPath(m_skin.path().c_str());
    for (const Picture& p : kPictures) {
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(Wide(p.key) + L".png"),
                                                   graphics_tests::SolidPixels(p.width, p.height, 0xFF3366AA),
                                                   L"image/png"));
    }
    ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(L"box.png"), graphics_tests::SolidPixels(9, 9, 0xFFAAAAAA),
                                               L"image/png"));
    ASSERT_TRUE(m_wnd->Style().LoadText(SkinText().c_str()));
    ASSERT_NE(nullptr, m_wnd->Style().GetImage(kPlImageBtnFav, 1)) << "the pictures load";

    m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    host_standins::ChannelNodeValues v;
    v.id = 1;
    v.name = L"sliding";
    m_slideRow = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"sliding", 0);
    v.id = 2;
    AddNode(m_slideRow, host_standins::NewChannelNode(v), 2, L"its episode", 0);
    ASSERT_TRUE(m_group && m_slideRow);
}

void PlayListHitTest::TearDown() {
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
    item.check = level;
    item.state = RPTIS_OWNERDRAW | state;
    item.lParam = reinterpret_cast<LPARAM>(node);
    item.key = key;
    const HRPTITEM row = Model().InsertItem(&item, parent, RPTI_LAST, -1);
    if (row && node) node->AddRef();  // released when the row is deleted
    return row;
}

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

void PlayListHitTest::SetLevel(HRPTITEM row, int level) {
    RPTITEM item;
    item.mask = RPTIF_CHECK;
    item.row = Model().GetItemIndex(row);
    item.subitem = 0;
    item.check = level;
    ASSERT_TRUE(Model().SetItem(&item));
}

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
        for (int step = 0; step < 10 && m_wnd->GetSlideOffset() < offset; ++step)
            m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide);
    }
    ASSERT_EQ(offset, m_wnd->GetSlideOffset()) << "the slide reaches the offset";
}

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

}  // namespace playlist_tests
