// The rows' answer to records the host removed: which row goes, which emptied ancestors go
// with it, and what a removal that names no record leaves.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TraceLines.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Builds one fixed tree of three groups, removes records from it through the window, and compares
// the whole tree as text, so a row lost in the wrong place shows up as well. The channel nodes and
// the folder node are kept beside the rows, because a removal is given the record's node along
// with its id. Ids are unique across the tree, so each expected text points to exactly one row
// that went. Emptied parents are expected to go in the same call.
class PlayListRecordRemoved : public PlayListFixture {
protected:
    // Today{Show(10){e11,e12},Five(5)}, UnWatch{Seven(7)}, Local{Folder(30){a(31),b(32)},Loose(33)}
    void SetUp() override {
        PlayListFixture::SetUp();
        Build();
    }
    // Apart from SetUp so that a test can build the tree again. It needs an empty control, since
    // rows left from before would make the comparison at its end fail.
    void Build() {
        HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        HRPTITEM show = AddChannel(today, 10, L"Show", true);
        AddChannel(show, 11, L"e11");
        AddChannel(show, 12, L"e12");
        AddChannel(today, 5, L"Five");
        HRPTITEM unwatched = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"UnWatch");
        AddChannel(unwatched, 7, L"Seven");
        HRPTITEM local = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
        LocalFileValues values;
        values.id = 30;
        values.name = L"Folder";
        values.folder = true;
        // Kept as a member because removals of local files pass the folder as the node of the
        // event.
        m_folder = NewLocalFileNode(values);
        HRPTITEM folder = m_wnd->InsertLocalFileRow(&Ctrl(), m_folder, local, RPTI_LAST, 0);
        AddFile(folder, 31, L"a", 30);
        AddFile(folder, 32, L"b", 30);
        // A folder id of 0 with the group as parent: a file that lies in no folder row.
        AddFile(local, 33, L"Loose", 0);
        // A failure here ends only Build, not the test that called it; the failure is still
        // recorded.
        ASSERT_EQ(kStart, Tree());
    }
    HRPTITEM AddChannel(HRPTITEM parent, long id, const wchar_t* name, bool programme = false) {
        ChannelNodeValues values;
        values.id = id;
        values.name = name;
        values.isCollection = programme;
        m_channels.push_back(NewChannelNode(values));
        return m_wnd->InsertChannelRow(&Ctrl(), m_channels.back(), parent, RPTI_LAST, 0);
    }
    // The folder id in the node and the parent row have to agree: 30 for the files below Folder.
    void AddFile(HRPTITEM parent, long id, const wchar_t* name, long folderId) {
        LocalFileValues values;
        values.id = id;
        values.name = name;
        values.parentId = folderId;
        m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(values), parent, RPTI_LAST, 0);
    }
    // Gives null for an id without a channel, such as 32 or 44, and the table below relies on that
    // for events without a node. The pointer is borrowed: m_channels holds the reference.
    IDispatch* ChannelNode(long id) {
        for (auto& c : m_channels)
            if (c->values().id == id) return c;
        return nullptr;
    }

    static constexpr const wchar_t* kStart = L"Today{Show{e11,e12},Five},UnWatch{Seven},Local{Folder{a,b},Loose}";
    std::vector<CComPtr<CChannelNodeStandin>> m_channels;
    CComPtr<CLocalFileNodeStandin> m_folder;
};

TEST_F(PlayListRecordRemoved, TheRecordsRowGoesWithTheAncestorsItLeavesEmpty) {
    const struct {
        long kind, id;
        bool folderNode;  // the folder as the event's node, else the channel of id (or none)
        // The episode below the programme, or 0 for none. With id 10 and sub id 12 only e12 goes
        // and Show stays. With sub id 99 no episode matches, and the whole Show row goes with its
        // episodes.
        long subId;
        // Ancestors are not counted: removing 7 takes Seven and the emptied UnWatch group, and the
        // result is still 1.
        int result;
        const wchar_t* tree;
    } cases[] = {
        // A watch record: the row among the top rows' children.
        {kRecordKindWatch, 5, false, 0, 1, L"Today{Show{e11,e12}},UnWatch{Seven},Local{Folder{a,b},Loose}"},
        {kRecordKindWatch, 7, false, 0, 1, L"Today{Show{e11,e12},Five},Local{Folder{a,b},Loose}"},
        // With a sub id, the episode below the programme.
        {kRecordKindWatch, 10, false, 12, 1, L"Today{Show{e11},Five},UnWatch{Seven},Local{Folder{a,b},Loose}"},
        {kRecordKindWatch, 10, false, 99, 1, L"Today{Five},UnWatch{Seven},Local{Folder{a,b},Loose}"},
        {kRecordKindFavorite, 10, false, 0, 1, L"Today{Five},UnWatch{Seven},Local{Folder{a,b},Loose}"},
        // Episodes are no top rows' children.
        {kRecordKindWatch, 11, false, 0, 0, kStart},
        // A local file: below the folder the node names, or anywhere when the node is none.
        {kRecordKindLocal, 31, true, 0, 1, L"Today{Show{e11,e12},Five},UnWatch{Seven},Local{Folder{b},Loose}"},
        {kRecordKindLocal, 32, false, 0, 1, L"Today{Show{e11,e12},Five},UnWatch{Seven},Local{Folder{a},Loose}"},
        {kRecordKindLocal, 33, false, 0, 1, L"Today{Show{e11,e12},Five},UnWatch{Seven},Local{Folder{a,b}}"},
        {kRecordKindLocal, 44, false, 0, 0, kStart},
        {kRecordKindWatch, 44, false, 0, 0, kStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " id " << c.id << " sub " << c.subId);
        Model().DeleteAllItems();
        // Without this, ChannelNode would find the nodes of an earlier pass first, which no row
        // holds any more.
        m_channels.clear();
        Build();
        IDispatch* node = c.folderNode ? static_cast<IDispatch*>(m_folder.p) : ChannelNode(c.id);
        EXPECT_EQ(c.result, m_wnd->RemoveRecordRows(c.kind, c.id, node, c.subId));
        EXPECT_EQ(c.tree, Tree());
    }
}

TEST_F(PlayListRecordRemoved, AFolderLeftEmptyGoesWithItsGroup) {
    EXPECT_EQ(1, m_wnd->RemoveRecordRows(kRecordKindLocal, 31, m_folder, 0));
    // Takes the last file of the folder, so Folder goes too; Local stays because Loose is still in
    // it.
    EXPECT_EQ(1, m_wnd->RemoveRecordRows(kRecordKindLocal, 32, m_folder, 0));
    EXPECT_EQ(L"Today{Show{e11,e12},Five},UnWatch{Seven},Local{Loose}", Tree());
    // Loose was the last row of Local, so this time the group goes as well.
    EXPECT_EQ(1, m_wnd->RemoveRecordRows(kRecordKindLocal, 33, nullptr, 0));
    EXPECT_EQ(L"Today{Show{e11,e12},Five},UnWatch{Seven}", Tree());
}

// No record has an id below 1: such an event removes nothing, local rows included, and says
// so in the log.
TEST_F(PlayListRecordRemoved, AnIdBelowOneRemovesNothing) {
    // Made before the calls so that it is in place when the log line is written.
    testing_support::TraceLines trace;
    for (long id : {0L, -1L}) {
        for (long kind : {kRecordKindLocal, kRecordKindWatch, kRecordKindFavorite}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " id " << id);
            // The folder is a valid node with files below it, so the id alone has to stop the
            // removal.
            EXPECT_EQ(0, m_wnd->RemoveRecordRows(kind, id, m_folder, 0));
            EXPECT_EQ(kStart, Tree());
        }
    }
    EXPECT_TRUE(trace.Has({L"PlayList::RemoveRecordRows", L"id 0", L"nothing removed"}));
}

TEST_F(PlayListRecordRemoved, AFavouriteLeavesTheUnwatchedGroup) {
    HRPTITEM group = RowAt(L"UnWatch");
    // Channel 5 has a row, but under Today. The search stays within the group passed in, so
    // nothing goes and the group handle can be used again.
    EXPECT_EQ(0, m_wnd->RemoveFromUnwatchedGroup(kRecordKindFavorite, group, 5));
    // Seven was the only row there, so the group goes with it.
    EXPECT_EQ(1, m_wnd->RemoveFromUnwatchedGroup(kRecordKindFavorite, group, 7));
    EXPECT_EQ(L"Today{Show{e11,e12},Five},Local{Folder{a,b},Loose}", Tree());
}

}  // namespace
}  // namespace playlist_tests
