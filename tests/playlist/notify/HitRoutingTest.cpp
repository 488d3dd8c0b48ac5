// Which points the window hands to the row hit tests: the row's drawing rectangle widened by
// the playing mark drawn across its left edge, never the row's extra area, never a row of no
// level.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "tests/playlist/notify/NotifyFixture.h"

namespace playlist_tests {
namespace {

constexpr int kMarkWidth = 10;
constexpr int kRowTop = 100;
constexpr int kRowHeight = 27;

class HitRouting : public SkinnedNotifyFixture {
protected:
    void SetUp() override {
        SkinnedNotifyFixture::SetUp();
        WritePicture(L"mark.png", kMarkWidth, kMarkWidth, 0xFFFF0000);
        ASSERT_TRUE(m_wnd->Style().LoadText(
            "<playlist><images><playingStatus normal=\"mark.png\" hover=\"mark.png\"/>"
            "<vplayingStatus normal=\"mark.png\" hover=\"mark.png\"/></images></playlist>"));
        m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        m_row = m_wnd->InsertChannelRow(&Ctrl(), Record(5, L"five"), m_group, RPTI_LAST, 0);
        ASSERT_NE(nullptr, m_row);
        Model().Expand(m_group, 1, FALSE);
    }
    // The control's question for a point of the row, and the part written.
    LRESULT HitTest(HRPTITEM row, int x, UINT flags, long* part) {
        RPTHITTESTINFO hit;
        hit.pt = POINT{x, kRowTop + kRowHeight / 2};
        hit.flags = flags;
        hit.item = row;
        hit.row = Model().GetItemIndex(row);
        hit.subitem = 0;
        hit.rect = RECT{0, kRowTop, 320, kRowTop + kRowHeight};
        const LRESULT answer = Send(hit.hdr, RPTN_HITTEST);
        *part = hit.part;
        return answer;
    }
    // Where a row's drawing starts: the margin and the indent of its depth.
    int DrawLeft(HRPTITEM row) {
        return 1 + m_wnd->Style().GetLevelIndent(Model().GetItemLevel(Model().GetItemIndex(row)));
    }
    HRPTITEM m_group = nullptr;
    HRPTITEM m_row = nullptr;
};

TEST_F(HitRouting, TheMarginBesideThePlayingMarkIsTheRows) {
    CPlayListUtils::SetRowStateBits(&Ctrl(), m_row, ROWSTATE_VPLAYING, false);
    const int left = DrawLeft(m_row);
    ASSERT_GT(left, kMarkWidth);
    const struct {
        const char* name;
        int x;
        UINT flags;
        LRESULT answer;
        long part;
    } cases[] = {
        {"on the mark, left of the drawing", left - 2, RPTHT_ONTEXT, 1, 8},
        {"on the mark, right of the edge", left + 2, RPTHT_ONTEXT, 1, 8},
        {"the mark's width to the left", left - kMarkWidth, RPTHT_ONTEXT, 0, 62},
        {"left of the mark's width", left - kMarkWidth - 1, RPTHT_ONTEXT, 0, 1},
        {"on the title", 150, RPTHT_ONTEXT, 0, 62},
        {"in the extra area", left + 2, RPTHT_ONTEXT | RPTHT_ONEXTRA, 0, 1},
        {"past the right margin", 319, RPTHT_ONTEXT, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long part = 0;
        EXPECT_EQ(c.answer, HitTest(m_row, c.x, c.flags, &part));
        EXPECT_EQ(c.part, part);
    }
}

TEST_F(HitRouting, RowsWithoutALevelOrIndexAreNotTested) {
    long part = 0;
    RPTHITTESTINFO none;
    none.row = -1;
    none.pt = POINT{150, kRowTop + 5};
    EXPECT_EQ(0, Send(none.hdr, RPTN_HITTEST));
    EXPECT_EQ(1, none.part);
    // A level the rows never carry.
    RPTITEM item;
    item.mask = RPTIF_CHECK;
    item.row = Model().GetItemIndex(m_row);
    item.subitem = 0;
    item.check = 3;
    ASSERT_TRUE(Model().SetItem(&item));
    EXPECT_EQ(0, HitTest(m_row, 150, RPTHT_ONTEXT, &part));
    EXPECT_EQ(1, part);
    // The group's own test: its title.
    EXPECT_EQ(0, HitTest(m_group, 150, RPTHT_ONTEXT, &part));
    EXPECT_EQ(62, part);
}

}  // namespace
}  // namespace playlist_tests
