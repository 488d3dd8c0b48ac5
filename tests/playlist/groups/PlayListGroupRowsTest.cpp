// The lists as groups of rows over stand-in host lists: group rows in descending id order,
// the group of one new node in each view mode, and whole lists grouped by date, by type and
// by channel folder, with the clock and time zone the test sets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/groups/TestClock.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Noon of the 20th of May 2026, summer time in Central Europe (UTC+2).
const ULONGLONG kNow = Utc(2026, 5, 20, 10, 0);

class PlayListGroupRows : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        m_wnd->GroupClock().SetZone(CentralEurope());
        m_wnd->GroupClock().SetNow(kNow);
    }
    // Switches to a list and mode, then builds its groups as a list switch does.
    void Show(long listType, long mode) {
        m_wnd->SortListEx(listType, mode);
        Model().DeleteAllItems();
        GroupMap groups;
        m_wnd->BuildGroups(groups);
        m_wnd->InsertGroups(groups);
    }
    CComPtr<IDispatch> Channel(long id, const wchar_t* name, ULONGLONG time) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.time = static_cast<LONGLONG>(time);
        return CComPtr<IDispatch>(static_cast<IChannelInfo*>(NewChannelNode(v)));
    }
    CComPtr<CChannelNodeStandin> Node(IDispatch* node) { return static_cast<CChannelNodeStandin*>(static_cast<IChannelInfo*>(node)); }
    CComPtr<IDispatch> LocalFile(long id, const wchar_t* name, ULONGLONG time) {
        LocalFileValues v;
        v.id = id;
        v.name = name;
        v.path = L"C:\\nowhere\\" + std::wstring(name) + L".mp4";
        v.time = static_cast<LONGLONG>(time);
        return CComPtr<IDispatch>(static_cast<ILocalFileInfo*>(NewLocalFileNode(v)));
    }
};

TEST_F(PlayListGroupRows, GroupRowsKeepDescendingIdOrder) {
    HRPTITEM today = m_wnd->FindGroupRow(WatchGroupToday, true);
    m_wnd->FindGroupRow(WatchGroupEarlier, true);
    EXPECT_EQ(L"今天,更早", Tree());
    m_wnd->FindGroupRow(WatchGroupWeek, true);
    EXPECT_EQ(L"今天,一周内,更早", Tree());
    m_wnd->FindGroupRow(EmptyFavorGroup, true);
    m_wnd->FindGroupRow(WatchGroupUnWatch, true);
    EXPECT_EQ(L"我的收藏,今天,一周内,更早,待看", Tree());
    EXPECT_EQ(today, m_wnd->FindGroupRow(WatchGroupToday, true));
    EXPECT_EQ(nullptr, m_wnd->FindGroupRow(WatchGroupYesterday, false));
    EXPECT_EQ(L"我的收藏,今天,一周内,更早,待看", Tree());
    EXPECT_EQ(WatchGroupToday, CPlayListUtils::GetNodeType(&Ctrl(), today));
    EXPECT_EQ(1, Level(today));
    EXPECT_TRUE(m_wnd->IsGroupRow(today));
}

TEST_F(PlayListGroupRows, ANewNodeFindsItsGroupInEachMode) {
    const ULONGLONG yesterday = Utc(2026, 5, 19, 8, 0);
    const ULONGLONG threeDaysAgo = Utc(2026, 5, 17, 8, 0);
    CComPtr<IDispatch> watchedToday = Channel(1, L"A", Utc(2026, 5, 20, 6, 0));
    CComPtr<IDispatch> noTime = Channel(2, L"B", 0);
    CComPtr<IDispatch> file = LocalFile(3, L"F", yesterday);
    CComPtr<IDispatch> fileNoTime = LocalFile(4, L"G", 0);
    CComPtr<IDispatch> live = Channel(5, L"L", yesterday);
    Node(live)->values().channelType = 5;
    Node(live)->values().category = 1;
    CComPtr<IDispatch> cloud = Channel(6, L"K", yesterday);
    Node(cloud)->values().cloudItem = true;
    CComPtr<IDispatch> series = Channel(7, L"S", yesterday);
    Node(series)->values().category = 1;
    CComPtr<IDispatch> other(MakePlainNode(NODE_CLOUDTASK, 8).p);
    // The history holds channel 1 from three days ago: "by history" takes that time.
    m_manager->History()->Append(Channel(1, L"A", threeDaysAgo));

    const struct {
        long mode;
        IDispatch* node;
        bool byHistory;
        long group;
    } cases[] = {
        {0, watchedToday, false, WatchGroupToday},  {0, noTime, false, WatchGroupToday},
        {0, file, false, WatchGroupYesterday},      {0, fileNoTime, false, WatchGroupToday},
        {0, watchedToday, true, WatchGroupWeek},    {0, noTime, true, WatchGroupUnWatch},
        {5, live, false, FavGroupYesterday},        {5, noTime, false, FavGroupToday},
        {5, watchedToday, true, FavGroupWeek},      {5, file, false, WatchGroupYesterday},
        {1, live, false, PlayGroupLive},            {1, cloud, false, PlayGroupCloud},
        {1, series, false, PlayGroupTV},            {1, file, false, PlayGroupLocal},
        {1, other, false, -1},                      {0, other, false, -1},
        {4, watchedToday, false, -1},               {6, watchedToday, false, -1},
        {7, file, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " node " << c.node << " by history " << c.byHistory);
        m_wnd->SortListEx(LISTTYPE_RECENT, c.mode);
        EXPECT_EQ(c.group, m_wnd->GetNodeGroup(c.node, c.byHistory));
    }
}

TEST_F(PlayListGroupRows, RecentListByDateAndByType) {
    CNodeCollectionStandin* history = m_manager->History();
    history->Append(Channel(11, L"A", Utc(2026, 5, 20, 8, 0)));   // 10:00 today
    history->Append(Channel(12, L"B", Utc(2026, 5, 19, 20, 0)));  // yesterday evening
    history->Append(Channel(13, L"C", Utc(2026, 5, 10, 8, 0)));   // ten days ago
    CComPtr<IDispatch> cloudWithoutTexts = Channel(14, L"D", Utc(2026, 5, 20, 7, 0));
    Node(cloudWithoutTexts)->values().cloudItem = true;
    history->Append(cloudWithoutTexts);
    CComPtr<IDispatch> cloud = Channel(15, L"E", Utc(2026, 5, 20, 7, 0));  // 09:00 today
    Node(cloud)->values().cloudItem = true;
    Node(cloud)->values().cloudText = L"t";
    Node(cloud)->values().cloudFolderId = L"1";
    Node(cloud)->values().cloudFileId = L"f";
    history->Append(cloud);
    Node(history->nodes()[0])->values().category = 0;
    Node(history->nodes()[1])->values().channelType = 5;
    Node(history->nodes()[2])->values().category = 4;
    // Local files: one played today at 08:00, one never played.
    m_manager->SetList(16, 0, 0, {LocalFile(21, L"F", Utc(2026, 5, 20, 6, 0)), LocalFile(22, L"G", 0)});

    Show(LISTTYPE_RECENT, VIEWMODE_WATCHDATE);
    EXPECT_EQ(L"今天{A,E,F},昨天{B},更早{C}", Tree());
    Show(LISTTYPE_RECENT, VIEWMODE_TYPE);
    EXPECT_EQ(L"直播{B},电影{A},其他{C},本地{F,G},Vyro云{E}", Tree());
    Show(LISTTYPE_RECENT, VIEWMODE_FOLDER);
    EXPECT_EQ(L"", Tree());
    // The local files list shows every file, the unplayed ones as waiting.
    Show(LISTTYPE_LOCALFILES, VIEWMODE_WATCHDATE);
    EXPECT_EQ(L"今天{F},待看{G}", Tree());
}

TEST_F(PlayListGroupRows, LiveChannelsByTheirWatchDateOnceEachFromEveryFolder) {
    auto tv = [](long id, const wchar_t* name) {
        TvChannelValues v;
        v.id = id;
        v.name = name;
        return CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(NewTvChannel(v)));
    };
    CComPtr<IDispatch> one = tv(9001, L"One");
    std::vector<CComPtr<IDispatch>> folders = {
        CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(NewLiveTvFolder(L"CCTV", {one, tv(9002, L"Two"), tv(9003, L"Three")}))),
        CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(NewLiveTvFolder(L"Mine", {tv(9001, L"One"), tv(9004, L"Four")}))),
    };
    m_manager->SetTvFolders(folders);
    m_manager->RequestTvChannels();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    // Channel 9001 was watched yesterday, 9004 three days ago; 9003 is marked watched.
    m_manager->History()->Append(Channel(9001, L"One", Utc(2026, 5, 19, 8, 0)));
    m_manager->History()->Append(Channel(9004, L"Four", Utc(2026, 5, 17, 8, 0)));
    m_wnd->Marks().AddWatchedKey(L"9003");
    // 9005 has a watch record from this morning only: record times are seconds since 1970.
    static_cast<CLiveTvFolderStandin*>(static_cast<ILiveTvFolder*>(folders[1].p))->items().push_back(tv(9005, L"Five"));
    WatchRecord record;
    record.time = UnixSeconds(Utc(2026, 5, 20, 6, 0));
    InstalledLocalManager()->SetRecord(9005, record);

    m_wnd->SortListEx(LISTTYPE_LIVETV, VIEWMODE_WATCHDATE);
    Model().DeleteAllItems();
    GroupMap groups;
    m_wnd->BuildGroups(groups);
    ASSERT_EQ(1u, groups[WatchGroupYesterday].size());
    m_wnd->InsertGroups(groups);
    EXPECT_EQ(L"今天{Five},昨天{One,One},一周内{Four},待看{Two}", Tree());
    HRPTITEM row = RowAt(L"昨天/One");
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(one.p, CPlayListUtils::GetRowNode(&Ctrl(), row));
}

TEST_F(PlayListGroupRows, FavouritesWaitUntilWatchedAndThenGoByTheirWatchDate) {
    CRecordListStandin* store = InstalledFavorites();
    ASSERT_NE(nullptr, store);
    // Favourites: S never watched, T watched yesterday, U ten days ago, V never watched but
    // marked watched by hand; W is in the history, watched today.
    store->Add(Channel(31, L"S", Utc(2026, 5, 18, 8, 0)));
    store->Add(Channel(32, L"T", Utc(2026, 5, 20, 8, 0)));
    store->Add(Channel(33, L"U", Utc(2026, 5, 1, 8, 0)));
    store->Add(Channel(34, L"V", Utc(2026, 5, 1, 8, 0)));
    store->Add(Channel(35, L"W", Utc(2026, 4, 1, 8, 0)));
    WatchRecord record;
    record.time = UnixSeconds(Utc(2026, 5, 19, 8, 0));
    InstalledLocalManager()->SetRecord(32, record);
    record.time = UnixSeconds(Utc(2026, 5, 10, 8, 0));
    InstalledLocalManager()->SetRecord(33, record);
    m_wnd->Marks().AddWatchedKey(L"34");
    m_manager->History()->Append(Channel(35, L"W", Utc(2026, 5, 20, 9, 0)));

    // The recent list: what was watched comes from the history, favourites still waiting below.
    Show(LISTTYPE_RECENT, VIEWMODE_WATCHDATE);
    EXPECT_EQ(L"今天{W},待看{S}", Tree());
    // The favourites list by watch date: a watched favourite by its record time, W watched
    // through the history without a record of its own counts as today.
    Show(LISTTYPE_FAVORITES, VIEWMODE_WATCHDATE);
    EXPECT_EQ(L"今天{W},昨天{T},更早{U},待看{S}", Tree());
    // By the date they became favourites.
    Show(LISTTYPE_FAVORITES, VIEWMODE_FAVDATE);
    EXPECT_EQ(L"今天{T},一周内{S},更早{U,V,W}", Tree());
}

}  // namespace
}  // namespace playlist_tests
