// Every reference a row takes on its node is released when the row goes: rows deleted by the
// control, rows of a window that goes with its parent, and rows of a window whose object goes
// first.
#include <gtest/gtest.h>

#include "standins/host/ChannelNodeStandin.h"
#include "playlist/PlayListGroups.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"
#include "testsupport/ResourceCounters.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;
using host_standins::MakeChannelNode;

class PlayListNodeReferences : public PlayListFixture {
protected:
    // Three channel rows at the root; each node is held by the test and by its row.
    void InsertThree() {
        for (long id = 1; id <= 3; ++id) {
            ChannelNodeValues values;
            values.id = id;
            values.name = L"Channel " + std::to_wstring(id);
            m_nodes.push_back(MakeChannelNode(values));
            ASSERT_NE(nullptr, m_wnd->InsertChannelRow(&Ctrl(), m_nodes.back(), RPTI_ROOT, RPTI_LAST, 0));
        }
        for (auto& node : m_nodes) ASSERT_EQ(1u, RefCount(node)) << "the row holds one reference";
    }
    void ExpectReleased() {
        for (auto& node : m_nodes) EXPECT_EQ(0u, RefCount(node)) << "a row's reference was not released";
    }
    std::vector<CComPtr<IChannelInfo>> m_nodes;
};

TEST_F(PlayListNodeReferences, DeletedRowsReleaseTheirNodes) {
    InsertThree();
    ASSERT_TRUE(Model().DeleteItem(Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD), FALSE));
    EXPECT_EQ(0u, RefCount(m_nodes[0]));
    EXPECT_EQ(1u, RefCount(m_nodes[1]));
    ASSERT_TRUE(Model().DeleteAllItems());
    ExpectReleased();
}

TEST_F(PlayListNodeReferences, RowsGoWithAParentFrameThatIsDestroyed) {
    testing_support::TestParentWindow frame(200, 300);
    RECT rect{0, 0, 200, 300};
    m_wnd.reset(CPlayListWnd::CreateObject());
    ASSERT_TRUE(m_wnd);
    ASSERT_NE(nullptr, m_wnd->CreatePanel(frame.hwnd(), rect));
    InsertThree();
    ASSERT_TRUE(DestroyWindow(frame.hwnd()));
    ExpectReleased();
    EXPECT_EQ(nullptr, m_wnd->GetReportCtrl());
}

TEST_F(PlayListNodeReferences, RowsGoWhenTheWindowObjectGoesFirst) {
    InsertThree();
    HWND panel = m_wnd->m_hWnd;
    m_wnd.reset();
    ExpectReleased();
    EXPECT_FALSE(IsWindow(panel));
}

TEST_F(PlayListNodeReferences, ARowThatWasNotMadeTakesNoReference) {
    ChannelNodeValues values;
    values.id = 7;
    CComPtr<IChannelInfo> node = MakeChannelNode(values);
    HRPTITEM row = AddKindRow(RPTI_ROOT, 0x7ffffffb, L"Group");
    ASSERT_TRUE(Model().DeleteItem(row, FALSE));
    // Under a parent that went, and for an id below 1, there is no row and no reference.
    EXPECT_EQ(nullptr, m_wnd->InsertChannelRow(&Ctrl(), node, row, RPTI_LAST, 0));
    values.id = 0;
    CComPtr<IChannelInfo> noId = MakeChannelNode(values);
    EXPECT_EQ(nullptr, m_wnd->InsertChannelRow(&Ctrl(), noId, RPTI_ROOT, RPTI_LAST, 0));
    EXPECT_EQ(0u, RefCount(node));
    EXPECT_EQ(0u, RefCount(noId));
}

// Every panel made, filled, switched and destroyed under one frame gives back its windows,
// its GDI objects and its memory.
TEST_F(PlayListNodeReferences, MakingAndDestroyingPanelsLeavesNothingBehind) {
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            RecreateWindow();
            HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
            for (long id = 1; id <= 20; ++id) {
                ChannelNodeValues values;
                values.id = id;
                values.name = L"Channel " + std::to_wstring(id);
                m_wnd->InsertChannelRow(&Ctrl(), MakeChannelNode(values), today, RPTI_LAST, 0);
            }
            m_wnd->SortList(VIEWMODE_NAME);
            m_wnd->FilterList(LISTTYPE_FAVORITES, false);
            m_wnd.reset();
            testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; });
        },
        3, 40);
    EXPECT_EQ("", growth.Leaks());
}

}  // namespace
}  // namespace playlist_tests
