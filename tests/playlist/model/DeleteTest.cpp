// Deleting rows with the records behind them: the host removes a record and the row waits for
// the host's report; rows of the window's own go at once; a cloud file goes with the rows of
// the folders it leaves empty.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

class PlayListDelete : public PlayListFixture {
protected:
    CComPtr<CChannelNodeStandin> Channel(long id, const wchar_t* name, bool programme = false) {
        ChannelNodeValues values;
        values.id = id;
        values.name = name;
        values.isCollection = programme;
        return NewChannelNode(values);
    }
    // A lookup that succeeds but hands back no object counts as absent, so both the result code
    // and the pointer are tested.
    bool InHistory(long id) {
        CComPtr<IDispatch> found;
        return m_manager->History()->FindNode(NODE_CHANNEL, id, &found) == S_OK && found;
    }
};

TEST_F(PlayListDelete, AWatchRecordIsRemovedByTheHostAndItsRowWaits) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    CComPtr<CChannelNodeStandin> record = Channel(5, L"five");
    m_manager->History()->Append(static_cast<IChannelInfo*>(record.p));
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), record, group, RPTI_LAST, 0);
    // Without this check the later EXPECT_FALSE would also pass if the record had never reached
    // the history.
    ASSERT_TRUE(InHistory(5));
    m_wnd->DeleteItem(row, -1);
    EXPECT_FALSE(InHistory(5));
    EXPECT_EQ(L"Today{five}", Tree()) << "the row goes when the host reports the removal";
}

TEST_F(PlayListDelete, AFavouriteIsRemovedFromTheStore) {
    CRecordListStandin* favourites = InstalledFavorites();
    ASSERT_NE(nullptr, favourites);
    m_wnd->FilterList(LISTTYPE_FAVORITES, true);
    CComPtr<CChannelNodeStandin> show = Channel(7, L"show", true);
    favourites->Add(static_cast<IChannelInfo*>(show.p));
    HRPTITEM group = AddKindRow(RPTI_ROOT, FavGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), show, group, RPTI_LAST, 0);
    m_wnd->DeleteItem(row, 0);
    // The count covers the whole test, so neither Add nor InsertChannelRow may leave an entry: the
    // single call is the removal. The fatal assertion also guards the index on the next line.
    ASSERT_EQ(1u, favourites->calls().size());
    // The 7 is the id given to the programme above, which ties the request to this record.
    EXPECT_EQ(L"RemoveItem 1 7 -1 0", favourites->calls()[0]) << "the programme's record, asked without notice";
    EXPECT_EQ(L"Today{show}", Tree());
}

TEST_F(PlayListDelete, RowsOfTheWindowsOwnGoAtOnce) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    // This channel is never appended to the history. It goes as a child of the group when the
    // group row is deleted.
    m_wnd->InsertChannelRow(&Ctrl(), Channel(8, L"eight"), group, RPTI_LAST, 0);
    AddKindRow(RPTI_ROOT, WatchGroupEarlier, L"Earlier");
    m_wnd->DeleteItem(group, -1);
    EXPECT_EQ(L"Earlier", Tree());
    // A null row is accepted and leaves the remaining rows as they are.
    m_wnd->DeleteItem(nullptr, -1);
    EXPECT_EQ(L"Earlier", Tree());
}

// A file's record goes through the host and the DLNA service stops offering it; a download
// folder's own row also says which folder the user took off the list.
TEST_F(PlayListDelete, ALocalFileLeavesDlnaAndADownloadFolderIsNoted) {
    testing_support::TempDir folder;
    const std::wstring path = folder.File(L"movie.mp4");
    // The file has to exist on disk, because a missing file is not offered to the DLNA service and
    // the share count below would stay 0.
    ASSERT_TRUE(testing_support::WriteFileBytes(path, "video"));
    ASSERT_TRUE(CPlayListWnd::IsDLNAEnabled());
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    // Rows that the list switch may have brought in are cleared, so that the tree text below holds
    // only what this test inserts.
    Model().DeleteAllItems();
    HRPTITEM group = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
    LocalFileValues values;
    values.id = 60;
    values.name = L"Downloads";
    values.path = folder.path();
    values.folder = true;
    values.source = kLocalSourceOwn;
    CComPtr<CLocalFileNodeStandin> downloads = NewLocalFileNode(values);
    HRPTITEM folderRow = m_wnd->InsertLocalFileRow(&Ctrl(), downloads, group, RPTI_LAST, 0);
    // The same values object is reused, so the movie keeps the source kLocalSourceOwn set for the
    // folder. Only the fields that differ are set again, and parentId 60 points back to the
    // folder's id.
    values.id = 61;
    values.name = L"movie";
    values.path = path;
    values.folder = false;
    values.parentId = 60;
    CComPtr<CLocalFileNodeStandin> movie = NewLocalFileNode(values);
    HRPTITEM fileRow = m_wnd->InsertLocalFileRow(&Ctrl(), movie, folderRow, RPTI_LAST, 0);
    ASSERT_EQ(1, m_dlna->ShareCalls(path));

    m_wnd->DeleteItem(fileRow, -1);
    // The service is told at once, although the row itself is still in the tree.
    EXPECT_EQ(1, m_dlna->RemoveCalls(path));
    EXPECT_EQ(L"Local{Downloads{movie}}", Tree()) << "the row goes when the host reports the removal";
    // Shown again, the file is offered again.
    Model().DeleteItem(fileRow, FALSE);
    // The count is cumulative: one call from the first insertion and one from this one make 2. Had
    // the deletion left the path remembered as shared, this insertion would add no call and the
    // count would stay 1.
    m_wnd->InsertLocalFileRow(&Ctrl(), movie, folderRow, RPTI_LAST, 0);
    EXPECT_EQ(2, m_dlna->ShareCalls(path));

    // Earlier steps may have recorded keys too, so the check is on growth by one and on the last
    // key, not on a fixed total.
    const size_t keys = m_statistics->keys().size();
    m_wnd->DeleteItem(folderRow, -1);
    ASSERT_EQ(keys + 1, m_statistics->keys().size());
    EXPECT_EQ(L"LocalList_DeleteKyDownload", m_statistics->keys().back());
    m_wnd->SetEnableKyDownload(1);
}

// The fixture keeps a reference to each task it makes in m_tasks, so the nodes outlive their rows
// and their reference counts can still be read after a deletion.
class PlayListDeleteCloud : public PlayListDelete {
protected:
    // The service ids are built from the name: the task "file" gets pathId "task-file" and fileId
    // "file-file", which are the texts expected in the recorded Delete call.
    CComPtr<CCloudTaskNodeStandin> Task(const wchar_t* name, bool folder) {
        CloudTaskValues values;
        values.id = ++m_nextId;
        values.name = name;
        values.folder = folder;
        values.pathId = std::wstring(L"task-") + name;
        values.fileId = std::wstring(L"file-") + name;
        m_tasks.push_back(NewCloudTaskNode(values));
        return m_tasks.back();
    }
    // A row holding a cloud task as the cloud list makes them.
    HRPTITEM AddTaskRow(HRPTITEM parent, CCloudTaskNodeStandin* task) {
        RPTITEM item;
        item.mask = RPTIF_TEXT | RPTIF_PARAM | RPTIF_CHECK | RPTIF_STATE;
        item.subitem = 0;
        item.text = const_cast<LPWSTR>(task->values().name.c_str());
        // An LPARAM carries no type, so the pointer is turned into IDispatch* first. Code that
        // reads it back must cast to that same interface, as another base of the object may sit at
        // a different address.
        item.lParam = reinterpret_cast<LPARAM>(static_cast<IDispatch*>(task));
        item.check = task->values().folder ? 1 : 2;
        item.state = RPTIS_OWNERDRAW;
        HRPTITEM row = Model().InsertItem(&item, parent, RPTI_LAST, -1);
        // The raw pointer in lParam holds no reference by itself. It is added only when the row
        // exists, since otherwise no row would be there to release it.
        if (row) static_cast<IDispatch*>(task)->AddRef();  // the row's reference
        return row;
    }
    long m_nextId = 0;
    std::vector<CComPtr<CCloudTaskNodeStandin>> m_tasks;
};

// Deleting the last file of a folder two folders deep removes the rows of both folders; the
// folders themselves stay on the cloud service.
TEST_F(PlayListDeleteCloud, AnEmptiedFolderLosesItsRowOnly) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, PlayGroupCloud, L"Cloud");
    HRPTITEM outer = AddTaskRow(group, Task(L"outer", true));
    HRPTITEM inner = AddTaskRow(outer, Task(L"inner", true));
    HRPTITEM file = AddTaskRow(inner, Task(L"file", false));
    // This sibling keeps the group from becoming empty, and it serves as the row whose reference
    // must survive.
    AddTaskRow(group, Task(L"other", false));
    ASSERT_EQ(L"Cloud{outer{inner{file}},other}", Tree());
    CRecordServiceStandin* records = InstalledRecordService();
    ASSERT_NE(nullptr, records);
    const size_t before = records->calls().size();
    m_wnd->DeleteItem(file, -1);
    // Removing "file" empties "inner", removing "inner" empties "outer", and the climb ends at the
    // group, which still holds "other".
    EXPECT_EQ(L"Cloud{other}", Tree());
    // Three rows disappear but the service gets one request, so the folder rows must go without a
    // deletion of their own.
    ASSERT_EQ(before + 1, records->calls().size()) << "one deletion asked of the service";
    EXPECT_EQ(L"Delete task-file file-file file 0", records->calls().back());
    // The reference in m_tasks is not part of the expected numbers: "other" shows 1 for its row,
    // and the deleted tasks show 0. Looping by reference avoids adding another one.
    for (auto& task : m_tasks) EXPECT_EQ(task->values().name == L"other" ? 1u : 0u, RefCount(task)) << "row gone, reference released";
}

}  // namespace
}  // namespace playlist_tests
