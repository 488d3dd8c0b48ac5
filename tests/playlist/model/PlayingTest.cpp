// The playing marks following the host's player: the channel or file it plays, the groups a
// playing programme is not marked in, and the rows a new record takes out of a group.
#include <string>

#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

class PlayListPlaying : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        m_player = InstallPlayer();
        ASSERT_TRUE(m_player);
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        Model().DeleteAllItems();
    }
    // The parent may be a group row or a programme row, whose children are then its episodes. The
    // title is "c" and the id, so id 31 reads as c31 in the expected trees.
    HRPTITEM AddChannel(HRPTITEM parent, long id, bool programme = false) {
        ChannelNodeValues values;
        values.id = id;
        values.name = L"c" + std::to_wstring(id);
        values.isCollection = programme;
        return m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(values), parent, RPTI_LAST, 0);
    }
    CComPtr<CPlayerStandin> m_player;
};

TEST_F(PlayListPlaying, ThePlayersChannelIsMarked) {
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    AddChannel(today, 4);
    HRPTITEM five = AddChannel(today, 5);
    m_player->SetPlaying(5, 0, L"five");
    m_player->SetPlayingItem(false, false);
    EXPECT_EQ(1, m_wnd->RefreshPlayingMark());
    EXPECT_TRUE(State(five) & ROWSTATE_PLAYING);
    // The mark is carried up to the group row as well, not just set on the channel's row.
    EXPECT_TRUE(State(today) & ROWSTATE_PLAYING);
    long channel = 0, programme = 0;
    m_wnd->GetPlayingIds(&channel, &programme);
    EXPECT_EQ(5, channel) << "a playing state is remembered";
    // Nothing plays any more: the old mark goes.
    EXPECT_EQ(0, m_wnd->SetPlaying(0, 0, false, false, false));
    EXPECT_FALSE(State(five) & ROWSTATE_PLAYING);
}

TEST_F(PlayListPlaying, ProgrammesWaitingOrRecommendedAreNotMarked) {
    for (long group : {WatchGroupUnWatch, WatchGroupRecommend}) {
        SCOPED_TRACE(group);
        // Drops the group of the pass before, so that the search for a playing row sees one group
        // only.
        Model().DeleteAllItems();
        HRPTITEM row = AddChannel(AddKindRow(RPTI_ROOT, group, L"Group"), 10);
        AddChannel(row, 11);
        // Both ids have a row here, 11 below 10, so the result 0 comes from the group they are in
        // and not from a failed lookup.
        EXPECT_EQ(0, m_wnd->SetPlaying(11, 10, true, false, false));
        EXPECT_EQ(nullptr, m_wnd->FindPlayingRow(RPTI_ROOT, false));
    }
}

TEST_F(PlayListPlaying, APlayingLocalFileIsMarkedByItsPath) {
    HRPTITEM local = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
    LocalFileValues values;
    values.id = 20;
    values.name = L"film";
    values.path = L"C:\\videos\\film.mp4";
    HRPTITEM file = m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(values), local, RPTI_LAST, 0);
    // The channel id is 0, which leaves the path as the one thing that can match the row. The path
    // stays the same for both refreshes below, so the state alone, 4 and then 2, decides whether
    // the mark appears.
    m_player->SetPlaying(0, 4, L"");
    m_player->SetPlayingLocal(L"C:\\videos\\film.mp4", 2);
    m_wnd->RefreshPlayingMark();
    EXPECT_FALSE(State(file) & ROWSTATE_PLAYING) << "state 4 shows nothing";
    m_player->SetPlaying(0, 2, L"");
    EXPECT_EQ(1, m_wnd->RefreshPlayingMark());
    EXPECT_TRUE(State(file) & ROWSTATE_PLAYING);
}

// Marking the episode last watched climbs its ancestors: a programme every episode of which
// shows a watch progress is itself shown as watched to the end, one with an unwatched episode not.
TEST_F(PlayListPlaying, AProgrammeWatchedIntoInEveryEpisodeIsWatchedToTheEnd) {
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    // The first episode has the progress 05:00 in both cases. With 12:30 on the second, every
    // episode has one and the programme's text becomes "end"; with an empty text on the second,
    // the programme's text stays empty.
    const struct {
        const wchar_t* second;
        const wchar_t* expected;
    } cases[] = {{L"12:30", L"end"}, {L"", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ChannelNodeValues programme;
        programme.id = 30;
        programme.name = L"p";
        programme.isCollection = true;
        // Kept by the test, because the result is read from the programme's node and not from its
        // row.
        CComPtr<CChannelNodeStandin> node = NewChannelNode(programme);
        HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), node, today, RPTI_LAST, 0);
        ASSERT_NE(nullptr, row);
        HRPTITEM first = AddChannel(row, 31);
        HRPTITEM second = AddChannel(row, 32);
        CComPtr<IChannelInfo> info;
        ASSERT_EQ(S_OK, CPlayListUtils::QueryRowNode(&Ctrl(), first, &info));
        info->PutProgressText(CComBSTR(L"05:00"));
        // The pointer is filled again below; without the release, the second query would write
        // over a reference still held.
        info.Release();
        ASSERT_EQ(S_OK, CPlayListUtils::QueryRowNode(&Ctrl(), second, &info));
        info->PutProgressText(CComBSTR(c.second));
        EXPECT_TRUE(m_wnd->UpdateLastWatchedMark(&Ctrl(), second, false));
        EXPECT_EQ(c.expected, node->values().progressText);
        EXPECT_TRUE(State(second) & ROWSTATE_LASTWATCHED);
        // Takes the programme and its episodes out, so the next pass can use the ids 30 to 32
        // again without duplicates.
        Model().DeleteItem(row, FALSE);
    }
}

TEST_F(PlayListPlaying, WhatPlaysLeavesTheWaitingGroup) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"UnWatch");
    AddChannel(group, 30);
    AddChannel(group, 31);
    // An empty group beside the one being changed. It stays through every step, which shows that a
    // removal clears away only the group it has emptied itself.
    AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    m_player->SetPlayingItem(false, false);
    m_player->SetPlaying(30, 0, L"thirty");
    // No id is passed: the row to take is the one the player reports as playing, here c30.
    m_wnd->RemovePlayingFromGroup(kRecordKindWatch, WatchGroupUnWatch);
    EXPECT_EQ(L"UnWatch{c31},Today", Tree());
    m_player->SetPlaying(31, 0, L"thirty-one");
    m_wnd->RemovePlayingFromGroup(kRecordKindLocal, WatchGroupUnWatch);
    EXPECT_EQ(L"UnWatch{c31},Today", Tree()) << "a local record takes only local rows";
    m_wnd->RemovePlayingFromGroup(kRecordKindWatch, WatchGroupUnWatch);
    EXPECT_EQ(L"Today", Tree()) << "the emptied group goes";
}

TEST_F(PlayListPlaying, ANodeLeavesTheRecommendedGroup) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupRecommend, L"Recommend");
    AddChannel(group, 40);
    AddChannel(group, 41);
    ChannelNodeValues values;
    values.id = 41;
    // Another object than the one the row holds, and without a name, so the row can be found only
    // by the id 41.
    CComPtr<CChannelNodeStandin> node = NewChannelNode(values);
    m_wnd->RemoveNodeFromGroup(static_cast<IChannelInfo*>(node.p), WatchGroupRecommend);
    EXPECT_EQ(L"Recommend{c40}", Tree());
}

// Today{1, 2, 3}, Week{4, recommended 5, 6}: what plays after a row in each loop mode.
TEST_F(PlayListPlaying, TheNextRowFollowsTheLoopMode) {
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    for (long id : {1L, 2L, 3L}) AddChannel(today, id);
    HRPTITEM week = AddKindRow(RPTI_ROOT, WatchGroupWeek, L"Week");
    AddChannel(week, 4);
    ChannelNodeValues values;
    values.id = 5;
    values.kind = NODE_RECOMMENDED;
    values.name = L"c5";
    m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(values), week, RPTI_LAST, 0);
    AddChannel(week, 6);
    // Loop 1 runs on across groups, from 3 to c4, but ends at a recommended row: after 4 comes 5,
    // and the answer is no row instead of a skip to 6. After the last row it ends too. Loop 2 goes
    // back to c1 in both of those places and otherwise steps on, from 1 to c2. Loops 0 and 3 give
    // no row, and neither does an id without a row, such as 99.
    const struct {
        long loop, after;
        const wchar_t* next;  // null: no row
    } cases[] = {
        {1, 1, L"c2"}, {1, 3, L"c4"}, {1, 4, nullptr}, {1, 6, nullptr},
        {2, 4, L"c1"}, {2, 6, L"c1"}, {2, 1, L"c2"},
        {0, 1, nullptr}, {3, 1, nullptr}, {1, 99, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " after " << c.after);
        HRPTITEM next = m_wnd->GetNextPlayItem(c.loop, c.after, nullptr);
        // A missing row becomes the same text on both sides, so one comparison covers the cases
        // with and without a next row.
        EXPECT_EQ(c.next ? c.next : L"<none>", next ? Title(next) : L"<none>");
    }
}

}  // namespace
}  // namespace playlist_tests
