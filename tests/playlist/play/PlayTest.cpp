// Playing rows: the play list the player is handed for each start row and its start index,
// the loop modes, a programme whose episodes are fetched first, local folders with a missing
// file, rows that cannot be played, and the next row through the host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHost.h"
#include "host/IPlayRecordEventFilter.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

constexpr long kProgrammeId = 100;
constexpr long kSubList = 4;

class PlayListPlay : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        if (HasFatalFailure()) return;
        m_player = InstallPlayer();
        ASSERT_TRUE(m_player);
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        Model().DeleteAllItems();
        m_wnd->SetLoopMode(0);
    }

    static ChannelNodeValues Episode(long id, bool flagged = false) {
        ChannelNodeValues values;
        values.id = id;
        values.name = L"e" + std::to_wstring(id);
        values.catalogId = 7;
        values.collectionId = kProgrammeId;
        values.downloadFlagA = 2;
        values.subIdFlag = flagged;
        return values;
    }
    static ChannelNodeValues Programme(long id = kProgrammeId) {
        ChannelNodeValues values;
        values.id = id;
        values.name = L"Show";
        values.catalogId = 7;
        values.isCollection = true;
        values.programType = 1;
        values.startMode = 3;
        values.subListId = kSubList;
        return values;
    }
    HRPTITEM AddChannel(HRPTITEM parent, const ChannelNodeValues& values) {
        return m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(values), parent, RPTI_LAST, 0);
    }
    // A programme under today with episodes of the given ids (negative: flagged).
    HRPTITEM AddProgramme(const std::vector<long>& episodes) {
        HRPTITEM today = m_wnd->FindGroupRow(WatchGroupToday, true);
        HRPTITEM programme = AddChannel(today, Programme());
        for (long id : episodes) AddChannel(programme, Episode(id < 0 ? -id : id, id < 0));
        return programme;
    }
    HRPTITEM Child(HRPTITEM parent, int n) {
        HRPTITEM c = Model().GetNextItem(parent, RPTGN_CHILD);
        while (c && n-- > 0) c = Model().GetNextItem(c, RPTGN_NEXT);
        return c;
    }
    // The channel ids (or file names) of the last play's list, and its start index.
    static std::wstring Items(const PlayerPlayList& list) {
        std::wstring text;
        for (const PlayListItem& item : list.items) {
            if (!text.empty()) text += L",";
            text += item.local ? item.path.substr(item.path.find_last_of(L'\\') + 1) : std::to_wstring(item.channelId);
        }
        return text;
    }
    const PlayerPlay* LastPlay() const { return m_player->plays().empty() ? nullptr : &m_player->plays().back(); }
    // The process's playlist host with a new window linked to it, in the recent list: the
    // host hands the window the channel manager's answers.
    CComPtr<IPlayListHost> MakeHost() {
        CComObjectCached<CPlayListHost>* object = nullptr;
        CComPtr<IPlayListHost> host;
        if (FAILED(CComObjectCached<CPlayListHost>::CreateInstance(&object))) return host;
        object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&host));
        RecreateWindow();
        EXPECT_EQ(m_wnd.get(), object->GetWindow());
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        Model().DeleteAllItems();
        return host;
    }
    void DropHost(CComPtr<IPlayListHost>& host) {
        m_wnd.reset();
        UnregisterHostService(kPlayListHostContract);
        host.Release();
    }

    CComPtr<CPlayerStandin> m_player;
};

// Each start row hands the whole programme over, in the order shown, starting at that row.
TEST_F(PlayListPlay, TheWholeProgrammeIsHandedOverStartingAtThePlayedRow) {
    const struct {
        const char* name;
        std::vector<long> episodes;
        int played;          // child index of the row played
        const wchar_t* items;
        long index;
    } cases[] = {
        {"first", {101, 102, 103}, 0, L"101,102,103", 0},
        {"middle", {101, 102, 103}, 1, L"101,102,103", 1},
        {"last", {101, 102, 103}, 2, L"101,102,103", 2},
        {"after a flagged row", {101, -102, 103, 104}, 2, L"101,103,104", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM programme = AddProgramme(c.episodes);
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), Child(programme, c.played), 1, false));
        const PlayerPlay* play = LastPlay();
        ASSERT_NE(nullptr, play);
        EXPECT_EQ(c.items, Items(play->list));
        EXPECT_EQ(c.index, play->index);
        EXPECT_EQ(35, play->source);
        EXPECT_TRUE(play->InRange());
        // A collection names itself before its episodes.
        EXPECT_EQ(L"Show", play->list.collectionName);
        EXPECT_EQ(1, play->list.programType);
        EXPECT_EQ(3, play->list.startMode);
        EXPECT_EQ(kProgrammeId, play->list.collectionId);
        EXPECT_EQ(kProgrammeId, play->list.collectionChannelId);
        EXPECT_EQ(-1, play->list.collectionMark);
        const PlayListItem& first = play->list.items.front();
        EXPECT_EQ(7, first.catalogId);
        EXPECT_EQ(kProgrammeId, first.collectionId);
        EXPECT_EQ(CPlayListWnd::kPlayItemFlagWord, first.flagWord);
        EXPECT_EQ(2, first.downloadFlag);
    }
}

// A programme played from its own row starts where the rows say; a start that adds no item
// of its own (a catalogue, a flagged episode) starts at the first item after it, never past
// the end of the list.
TEST_F(PlayListPlay, AProgrammeRowStartsAtAnItemOfTheList) {
    HRPTITEM today = m_wnd->FindGroupRow(WatchGroupToday, true);
    HRPTITEM programme = AddChannel(today, Programme());
    CatalogNodeValues catalog;
    catalog.id = 5;
    catalog.name = L"Season 1";
    HRPTITEM season = m_wnd->InsertCatalogRow(&Ctrl(), NewCatalogNode(catalog, {}), programme, RPTI_LAST, true);
    ASSERT_NE(nullptr, season);
    AddChannel(season, Episode(101));
    AddChannel(season, Episode(102));
    AddChannel(programme, Episode(103));
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), programme, 1, false));
    const PlayerPlay* play = LastPlay();
    ASSERT_NE(nullptr, play);
    EXPECT_EQ(L"101,102,103", Items(play->list));
    EXPECT_EQ(0, play->index) << "the catalogue's first episode";

    // The episode last watched is flagged: it is not in the list, the one after it starts.
    Model().DeleteAllItems();
    m_player->ClearCalls();
    programme = AddProgramme({101, 102, -103, 104});
    CPlayListUtils::SetRowStateBits(&Ctrl(), Child(programme, 2), ROWSTATE_LASTWATCHED, false);
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), programme, 1, false));
    ASSERT_NE(nullptr, play = LastPlay());
    EXPECT_EQ(L"101,102,104", Items(play->list));
    EXPECT_EQ(2, play->index);
    EXPECT_TRUE(play->InRange());
}

// Looping modes start a programme at its first episode unless the play continues.
TEST_F(PlayListPlay, LoopModesStartAtTheFirstEpisodeUnlessThePlayContinues) {
    const struct {
        long loopMode;
        long reason;
        long index;
    } cases[] = {{0, 1, 2}, {0, 2, 2}, {1, 1, 2}, {1, 2, 0}, {2, 1, 2}, {2, 2, 0}, {3, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loopMode << " reason " << c.reason);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        m_wnd->SetLoopMode(c.loopMode);
        HRPTITEM programme = AddProgramme({101, 102, 103, 104});
        CPlayListUtils::SetRowStateBits(&Ctrl(), Child(programme, 2), ROWSTATE_LASTWATCHED, false);
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), programme, c.reason, false));
        ASSERT_NE(nullptr, LastPlay());
        EXPECT_EQ(c.index, LastPlay()->index);
        EXPECT_EQ(c.reason, m_wnd->GetPlayReason());
    }
}

TEST_F(PlayListPlay, ARowClickAndAVirtualChannelTellThePlayerWhoAsked) {
    HRPTITEM programme = AddProgramme({101, 102});
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), programme, 1, true));
    EXPECT_EQ(69, LastPlay()->source) << "a programme row clicked";
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), Child(programme, 0), 1, true));
    EXPECT_EQ(35, LastPlay()->source) << "an episode row clicked";
    ChannelNodeValues live = Episode(300);
    live.channelType = 7;
    HRPTITEM single = AddChannel(m_wnd->FindGroupRow(WatchGroupToday, true), live);
    const size_t keys = m_statistics->keys().size();
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), single, 1, false));
    EXPECT_EQ(64, LastPlay()->source);
    EXPECT_EQ(L"300", Items(LastPlay()->list));
    ASSERT_EQ(keys + 1, m_statistics->keys().size());
    EXPECT_EQ(L"playrec", m_statistics->keys().back());
    EXPECT_EQ(1u, m_mainWindow->CallsOf(L"infobtnfuncNoSwitch").size());
}

// Rows that stand for nothing playable are refused before the player is touched: what plays
// goes on playing.
TEST_F(PlayListPlay, RowsWithoutAChannelAreRefusedAndNothingIsStopped) {
    const struct {
        const char* name;
        long listType;
        long groupKind;
    } cases[] = {
        {"recent: a date group", LISTTYPE_RECENT, WatchGroupToday},
        {"recent: the waiting group's child row", LISTTYPE_RECENT, WatchGroupUnWatch},
        {"favourites: a date group", LISTTYPE_FAVORITES, FavGroupToday},
        {"favourites: a message row", LISTTYPE_FAVORITES, ROW_FETCHFAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_wnd->FilterList(c.listType, true);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM group = AddKindRow(RPTI_ROOT, c.groupKind, L"Group");
        AddChannel(group, Episode(101));
        // A node-less row inside the waiting group is played "by id": it has no id either.
        HRPTITEM target = c.groupKind == WatchGroupUnWatch ? AddKindRow(group, ROW_FETCHFAILED, L"Retry") : group;
        EXPECT_TRUE(m_wnd->RunPlayCommand(&Ctrl(), target));
        EXPECT_EQ(0, m_wnd->PlayItem(&Ctrl(), target, 1, false));
        EXPECT_EQ(0, m_wnd->PlayChannelById(&Ctrl(), target));
        EXPECT_TRUE(m_player->calls().empty()) << m_player->calls().front();
        EXPECT_TRUE(m_manager->plays().empty());
    }
}

// Waiting to be watched and favourites play the programme alone by its ids; elsewhere the
// programme goes with its episodes.
TEST_F(PlayListPlay, ThePlayCommandPlaysAsItsListSays) {
    const struct {
        const char* name;
        long listType;
        long group;
        long source;
        const wchar_t* items;
    } cases[] = {
        {"waiting to be watched", LISTTYPE_RECENT, WatchGroupUnWatch, 67, L"100"},
        {"favourites", LISTTYPE_FAVORITES, FavGroupToday, 67, L"100"},
        {"watched today", LISTTYPE_RECENT, WatchGroupToday, 35, L"101,102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_wnd->FilterList(c.listType, true);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        ChannelNodeValues values = Programme();
        values.downloadFlagA = 9;
        HRPTITEM row = AddChannel(AddKindRow(RPTI_ROOT, c.group, L"Group"), values);
        AddChannel(row, Episode(101));
        AddChannel(row, Episode(102));
        const int requests = m_manager->listRequests();
        EXPECT_TRUE(m_wnd->RunPlayCommand(&Ctrl(), row));
        ASSERT_NE(nullptr, LastPlay());
        EXPECT_EQ(c.source, LastPlay()->source);
        EXPECT_EQ(c.items, Items(LastPlay()->list));
        EXPECT_EQ(3, LastPlay()->list.startMode);
        EXPECT_EQ(requests, m_manager->listRequests()) << "no episode list is asked for";
        if (c.source == 67) {
            const PlayListItem& item = LastPlay()->list.items[0];
            EXPECT_EQ(7, item.catalogId);
            EXPECT_EQ(1, item.collection);
            EXPECT_EQ(-1, item.number);
            EXPECT_EQ(9, item.downloadFlag);
        }
    }
}

// A programme without its episodes asks for them and plays once they are in, with the
// reason it was played for.
TEST_F(PlayListPlay, AProgrammeWithoutEpisodesPlaysWhenTheyArrive) {
    CComPtr<IPlayListHost> host = MakeHost();
    ASSERT_TRUE(host);
    m_wnd->SetLoopMode(1);
    const struct {
        const char* name;
        long id;
        AnswerMode answer;
        bool rowGoes;           // the row is deleted before the answer comes
        const wchar_t* played;  // the list handed over, empty: nothing played
    } cases[] = {{"answered", 200, AnswerMode::kNormal, false, L"101,102,103"},
                 {"failed", 300, AnswerMode::kFail, false, L""},
                 {"row gone", 400, AnswerMode::kNormal, true, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        CComPtr<IChannelInfo> programme = MakeChannelNode(Programme(c.id));
        std::vector<CComPtr<IDispatch>> episodes;
        for (long id : {101L, 102L, 103L}) episodes.push_back(CComQIPtr<IDispatch>(MakeChannelNode(Episode(id))));
        m_manager->SetEpisodes(kSubList, c.id, CComQIPtr<IDispatch>(programme), episodes);
        m_manager->ExpireList(11, kSubList, c.id);
        m_manager->SetAnswerMode(kRecordKindWatch, c.id, c.answer);
        HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), programme, m_wnd->FindGroupRow(WatchGroupToday, true),
                                               RPTI_LAST, 0);
        ASSERT_NE(nullptr, row);
        const int requests = m_manager->listRequests();
        EXPECT_EQ(1, m_wnd->PlayItem(&Ctrl(), row, 2, false));
        EXPECT_EQ(requests + 1, m_manager->listRequests());
        EXPECT_TRUE(m_player->plays().empty()) << "nothing plays before the list is in";
        if (c.rowGoes) Model().DeleteAllItems();
        ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
        EXPECT_EQ(c.played, LastPlay() ? Items(LastPlay()->list) : L"");
        if (c.rowGoes) {
            // The answer made the programme's row again; without its episodes, a later answer
            // fills it once more.
            ASSERT_NE(nullptr, row = m_wnd->FindRowById(c.id, false));
            Model().DeleteItem(row, TRUE);
        }
        if (LastPlay()) {
            EXPECT_EQ(0, LastPlay()->index) << "played as the next item: from the first episode";
            EXPECT_EQ(1u, m_player->plays().size());
        }
        // The episodes come later for another reason (the row opened): that play is over.
        m_player->ClearCalls();
        m_manager->SetAnswerMode(kRecordKindWatch, c.id, AnswerMode::kNormal);
        if (!Model().ItemHasChildren(row)) m_wnd->StartItemDownload(&Ctrl(), row, c.id, kSubList, false, false);
        ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
        EXPECT_TRUE(m_player->plays().empty());
    }
    DropHost(host);
}

// With the episode list at hand the programme's rows are made from it at once and the play
// continues at the episode last watched.
TEST_F(PlayListPlay, AProgrammeWithItsListAtHandPlaysAtOnce) {
    std::vector<CComPtr<IDispatch>> episodes;
    for (long id : {101L, 102L, 103L}) episodes.push_back(CComQIPtr<IDispatch>(MakeChannelNode(Episode(id))));
    m_manager->SetList(11, kSubList, kProgrammeId, episodes);
    HRPTITEM programme = AddProgramme({});
    ASSERT_FALSE(Model().ItemHasChildren(programme));
    const int requests = m_manager->listRequests();
    ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), programme, 1, false));
    EXPECT_EQ(requests, m_manager->listRequests());
    EXPECT_EQ(L"e101,e102,e103", Tree(programme));
    ASSERT_NE(nullptr, LastPlay());
    EXPECT_EQ(L"101,102,103", Items(LastPlay()->list));
    EXPECT_TRUE(LastPlay()->InRange());
}

// A cloud item's episode plays from its file when that is on disk, else by its channel.
TEST_F(PlayListPlay, ACloudEpisodePlaysFromDiskWhenItCan) {
    testing_support::TempDir folder;
    const std::wstring file = folder.File(L"cloud.mp4");
    ASSERT_TRUE(testing_support::WriteFileBytes(file, "x"));
    const struct {
        std::wstring path;
        bool local;
    } cases[] = {{file, true}, {folder.File(L"gone.mp4"), false}, {L"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM programme = AddProgramme({101});
        ChannelNodeValues values = Episode(150);
        values.cloudItem = true;
        values.cloudText = L"t";
        values.cloudFolderId = L"12";
        values.cloudFileId = L"f9";
        values.localPath = c.path;
        HRPTITEM row = AddChannel(programme, values);
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), row, 1, false));
        ASSERT_NE(nullptr, LastPlay());
        EXPECT_EQ(98, LastPlay()->source);
        ASSERT_EQ(1u, LastPlay()->list.items.size());
        EXPECT_EQ(c.local, LastPlay()->list.items[0].local);
        EXPECT_EQ(c.local ? 0 : 150, LastPlay()->list.items[0].channelId);
        const std::vector<std::wstring> expected = {L"item.SetChannelId 150", L"item.SetProgrammeName e150",
                                                    L"item.SetCloudNumberA t", L"item.SetCloudTaskId 12",
                                                    L"item.SetCloudNumberB f9", L"item.SetCloudMark -1"};
        const PlayerCallLog& calls = m_player->calls();
        ASSERT_GE(calls.size(), expected.size() + 1);
        EXPECT_EQ(expected, PlayerCallLog(calls.end() - 1 - expected.size(), calls.end() - 1));
    }
}

// A programme made only of flagged episodes goes to the channel manager, not the player.
// It plays the episode the local records name for the programme's list, else the first.
TEST_F(PlayListPlay, AProgrammeOfFlaggedEpisodesPlaysThroughTheChannelManager) {
    CLocalManagerStandin* records = InstalledLocalManager();
    ASSERT_NE(nullptr, records);
    const struct {
        long lastWatched;  // 0: no record
        const wchar_t* play;
    } cases[] = {{0, L"PlayChannel 101 35 1"}, {102, L"PlayChannel 102 35 1"}, {999, L"PlayChannel 101 35 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastWatched);
        Model().DeleteAllItems();
        records->Clear();
        if (c.lastWatched) records->Watched(kProgrammeId, kSubList, c.lastWatched, 1000);
        const size_t before = m_manager->plays().size();
        HRPTITEM programme = AddProgramme({-101, -102});
        EXPECT_EQ(0, m_wnd->PlayItem(&Ctrl(), programme, 1, false));
        EXPECT_TRUE(m_player->plays().empty());
        ASSERT_EQ(before + 1, m_manager->plays().size());
        EXPECT_EQ(c.play, m_manager->plays().back());
    }
    // A flagged episode played by itself: its own channel, with its programme's collection
    // flag, and no list asked for it.
    Model().DeleteAllItems();
    HRPTITEM programme = AddProgramme({101, -102});
    const int requests = m_manager->listRequests();
    EXPECT_EQ(0, m_wnd->PlayItem(&Ctrl(), Child(programme, 1), 1, false));
    EXPECT_EQ(requests, m_manager->listRequests());
    EXPECT_EQ(L"PlayChannel 102 35 1", m_manager->plays().back());
    EXPECT_TRUE(m_player->plays().empty());
}

class PlayListPlayLocal : public PlayListPlay {
protected:
    void SetUp() override {
        PlayListPlay::SetUp();
        if (HasFatalFailure()) return;
        m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
        Model().DeleteAllItems();
        ASSERT_TRUE(testing_support::WriteFileBytes(m_files.File(L"a.mp4"), "a"));
        ASSERT_TRUE(testing_support::WriteFileBytes(m_files.File(L"c.mp4"), "c"));
    }
    CComPtr<CLocalFileNodeStandin> Folder(long source, bool answersRecord) {
        std::vector<CComPtr<IDispatch>> files;
        long id = 11;
        for (const wchar_t* name : {L"a.mp4", L"b.mp4", L"c.mp4"}) {
            LocalFileValues file;
            file.id = id++;
            file.name = name;
            file.path = m_files.File(name);
            file.parentId = 10;
            file.playPosition = 40 + id;
            file.source = source;
            files.push_back(CComQIPtr<IDispatch>(NewLocalFileNode(file)));
        }
        LocalFileValues folder;
        folder.id = 10;
        folder.name = L"videos";
        folder.path = m_files.path();
        folder.source = source;
        folder.lastFilePath = m_files.File(L"c.mp4");
        folder.listAnswersRecord = answersRecord;
        return NewLocalFolderNode(folder, files);
    }
    HRPTITEM AddFolder(CLocalFileNodeStandin* folder, bool withFiles) {
        HRPTITEM group = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
        HRPTITEM row = m_wnd->InsertLocalFileRow(&Ctrl(), folder, group, RPTI_LAST, 0);
        if (withFiles && row) {
            for (IDispatch* file : folder->children()->nodes()) {
                m_wnd->InsertLocalFileRow(&Ctrl(), CComQIPtr<ILocalFileInfo>(file), row, RPTI_LAST, 0);
            }
        }
        return row;
    }
    testing_support::TempDir m_files;
};

// Only the file played is looked for on disk; the missing one is still handed over.
TEST_F(PlayListPlayLocal, AMissingFileIsMarkedAndTheFolderStillHandedOver) {
    const struct {
        long source;
        long expectedSource;
    } origins[] = {{kLocalSourceOwn, 73}, {kLocalSourceOther, 74}};
    for (const auto& origin : origins) {
        SCOPED_TRACE(origin.source);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM folder = AddFolder(Folder(origin.source, true), true);
        HRPTITEM b = Child(folder, 1);
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), b, 1, false));
        ASSERT_NE(nullptr, LastPlay());
        EXPECT_EQ(L"a.mp4,b.mp4,c.mp4", Items(LastPlay()->list));
        EXPECT_EQ(1, LastPlay()->index);
        EXPECT_EQ(origin.expectedSource, LastPlay()->source);
        EXPECT_EQ(53, LastPlay()->list.items[1].position) << "each file starts where it was left";
        EXPECT_TRUE(State(b) & ROWSTATE_FILEMISSING);

        // The file is back: played again, it loses the mark; its neighbours are not looked at.
        ASSERT_TRUE(testing_support::WriteFileBytes(m_files.File(L"b.mp4"), "b"));
        CPlayListUtils::SetRowStateBits(&Ctrl(), Child(folder, 2), ROWSTATE_FILEMISSING, false);
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), b, 1, false));
        EXPECT_FALSE(State(b) & ROWSTATE_FILEMISSING);
        EXPECT_TRUE(State(Child(folder, 2)) & ROWSTATE_FILEMISSING);
        DeleteFileW(m_files.File(L"b.mp4").c_str());
    }
}

// A folder never opened gets its files first and starts at the one its record names; a host
// whose folder list answers no record starts at the first file.
TEST_F(PlayListPlayLocal, AFolderNeverOpenedStartsAtTheFileItsRecordNames) {
    const struct {
        bool answersRecord;
        long index;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answersRecord);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM folder = AddFolder(Folder(kLocalSourceOwn, c.answersRecord), false);
        ASSERT_FALSE(Model().ItemHasChildren(folder));
        // The play command leaves a folder never opened alone (and sends no usage key).
        EXPECT_FALSE(m_wnd->RunPlayCommand(&Ctrl(), folder));
        EXPECT_TRUE(m_player->plays().empty());
        ASSERT_EQ(1, m_wnd->PlayItem(&Ctrl(), folder, 1, false));
        EXPECT_EQ(L"a.mp4,b.mp4,c.mp4", Tree(folder));
        ASSERT_NE(nullptr, LastPlay());
        EXPECT_EQ(L"a.mp4,b.mp4,c.mp4", Items(LastPlay()->list));
        EXPECT_EQ(c.index, LastPlay()->index);
    }
}

// The host's next channel: the row after the current one by the loop mode, and the loop's
// wrap to the first row is a play too.
TEST_F(PlayListPlay, TheNextRowPlaysByTheLoopModeAndTheHostHearsOfEveryPlay) {
    CComPtr<IPlayListHost> hostRef = MakeHost();
    ASSERT_TRUE(hostRef);
    const struct {
        long loopMode;
        long current;
        HRESULT result;
        const wchar_t* played;  // channel id handed over, empty for none
    } cases[] = {
        {1, 1, S_OK, L"2"}, {1, 2, S_OK, L"3"}, {1, 3, E_FAIL, L""}, {2, 3, S_OK, L"1"},
        // What plays is not in the list: only looping starts it again from the first row.
        {1, 99, E_FAIL, L""}, {2, 99, S_OK, L"1"},
        {0, 1, E_FAIL, L""}, {3, 1, E_FAIL, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loopMode << " after " << c.current);
        Model().DeleteAllItems();
        m_player->ClearCalls();
        HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        AddChannel(today, Episode(1));
        AddChannel(today, Episode(2));
        AddChannel(AddKindRow(RPTI_ROOT, WatchGroupEarlier, L"Earlier"), Episode(3));
        m_wnd->SetLoopMode(c.loopMode);
        EXPECT_EQ(c.result, hostRef->PlayNextChannel(c.current, nullptr));
        EXPECT_EQ(c.played, LastPlay() ? Items(LastPlay()->list) : L"");
        if (LastPlay()) {
            EXPECT_EQ(0, LastPlay()->index);
        }
    }

    // A local file plays after the file of the path the host gives; the path stays the host's.
    Model().DeleteAllItems();
    m_player->ClearCalls();
    m_wnd->SetLoopMode(1);
    HRPTITEM local = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    const struct {
        long id;
        const wchar_t* path;
    } files[] = {{21, L"C:\\v\\one.mp4"}, {22, L"C:\\v\\two.mp4"}};
    for (const auto& f : files) {
        LocalFileValues file;
        file.id = f.id;
        file.name = f.path;
        file.path = f.path;
        m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(file), local, RPTI_LAST, 0);
    }
    CComBSTR current(L"C:\\v\\one.mp4");
    EXPECT_EQ(S_OK, hostRef->PlayNextChannel(0, current));
    EXPECT_EQ(L"C:\\v\\one.mp4", std::wstring(current.m_str, current.Length()));
    ASSERT_NE(nullptr, LastPlay());
    EXPECT_EQ(L"two.mp4", Items(LastPlay()->list));

    m_wnd.reset();
    EXPECT_EQ(E_FAIL, hostRef->PlayNextChannel(1, nullptr)) << "no window: nothing played";
    DropHost(hostRef);
}

}  // namespace
}  // namespace playlist_tests
