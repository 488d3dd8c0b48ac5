// Switching between the lists and view modes: when the rows are rebuilt, the live TV list's
// loading row, and the playing mark a rebuilt list starts with.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Fills the manager's history with records, builds the recent list from it, and compares the rows
// before and after calls that switch the list or the view mode. Appending to the history shows
// nothing by itself: rows follow it when a call rebuilds the list, so each test fills the history
// first and then forces FilterList. The record times and the window's group clock come from one
// reading, m_now, so the date group of a record does not depend on how long a test runs.
class PlayListSwitch : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
        // undefined.
        m_now = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        m_wnd->GroupClock().SetNow(m_now);
    }
    CComPtr<CChannelNodeStandin> Record(long id, const wchar_t* name, ULONGLONG time) {
        ChannelNodeValues values;
        values.id = id;
        values.name = name;
        values.time = static_cast<LONGLONG>(time);
        return NewChannelNode(values);
    }
    // FILETIME counts 100 ns ticks, 10,000,000 a second, and 3600 seconds of them make
    // 36,000,000,000.
    static constexpr ULONGLONG kHour = 36000000000ull;
    ULONGLONG m_now = 0;
};

TEST_F(PlayListSwitch, TheSameListIsRebuiltOnlyWhenForced) {
    m_manager->History()->Append(Record(1, L"one", m_now));
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    HRPTITEM today = m_wnd->FindGroupRow(WatchGroupToday, false);
    ASSERT_NE(nullptr, today);
    EXPECT_EQ(L"one", Tree(today));
    m_manager->History()->Insert(0, Record(2, L"two", m_now + 1));
    // Same list and not forced: the history now holds two records, but the rows still show the one
    // they were built from.
    m_wnd->FilterList(LISTTYPE_RECENT, false);
    EXPECT_EQ(L"one", Tree(m_wnd->FindGroupRow(WatchGroupToday, false)));
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    EXPECT_EQ(L"two,one", Tree(m_wnd->FindGroupRow(WatchGroupToday, false)));
}

TEST_F(PlayListSwitch, TheNewestRecordIsMarkedPlayingWhenNothingElseIs) {
    m_manager->History()->Append(Record(3, L"newest", m_now));
    // An hour back may fall on the day before, so the rows below are looked up by id and not by
    // group.
    m_manager->History()->Append(Record(4, L"older", m_now - kHour));
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    HRPTITEM newest = m_wnd->FindRowById(3, false);
    ASSERT_NE(nullptr, newest);
    EXPECT_TRUE(State(newest) & ROWSTATE_PLAYING);
    EXPECT_FALSE(State(m_wnd->FindRowById(4, false)) & ROWSTATE_PLAYING);
    // Searching from the root gives the channel row itself, not the group row above it.
    EXPECT_EQ(newest, m_wnd->FindPlayingRow(RPTI_ROOT, false));
}

// Switching to the live TV list while its channels must be fetched keeps the rows there and
// appends the one loading row; the channels are asked for once.
TEST_F(PlayListSwitch, LiveTvWaitsForItsChannelsUnderALoadingRow) {
    m_manager->History()->Append(Record(5, L"five", m_now));
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    const std::wstring recent = Tree();
    // Taken after the first list is built, so only requests made by the switch count.
    const int requests = m_manager->tvChannelRequests();
    m_wnd->SortListEx(LISTTYPE_LIVETV, m_wnd->GetViewMode());
    EXPECT_EQ(LISTTYPE_LIVETV, m_wnd->GetListType());
    EXPECT_EQ(requests + 1, m_manager->tvChannelRequests());
    HRPTITEM last = nullptr;
    for (HRPTITEM r = Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); r; r = Model().GetNextItem(r, RPTGN_NEXT)) last = r;
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(ROW_LIVELOADING, CPlayListUtils::GetNodeType(&Ctrl(), last));
    EXPECT_EQ(kPageRowExtraHeight, Model().GetItemExtraHeight(Model().GetItemIndex(last)));
    // The loading row has an empty title, so it adds only the separating comma to the text.
    EXPECT_EQ(recent + L",", Tree()) << "the rows of the list before stay";
}

TEST_F(PlayListSwitch, SortingToTheSameModeChangesNothing) {
    m_manager->History()->Append(Record(6, L"six", m_now));
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    HRPTITEM row = m_wnd->FindRowById(6, false);
    m_wnd->SortList(m_wnd->GetViewMode());
    m_wnd->SortListEx(LISTTYPE_RECENT, m_wnd->GetViewMode());
    EXPECT_EQ(row, m_wnd->FindRowById(6, false)) << "not rebuilt";
    // A mode that differs does rebuild: the date group is gone while the record's row is still
    // found.
    m_wnd->SortList(VIEWMODE_TYPE);
    EXPECT_EQ(VIEWMODE_TYPE, m_wnd->GetViewMode());
    EXPECT_EQ(nullptr, m_wnd->FindGroupRow(WatchGroupToday, false));
    EXPECT_NE(nullptr, m_wnd->FindRowById(6, false));
}

}  // namespace
}  // namespace playlist_tests
