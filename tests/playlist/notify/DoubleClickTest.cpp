// Double clicks and Enter by list type: which rows play, and through which way of playing.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "tests/playlist/notify/NotifyFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

class DoubleClicks : public NotifyFixture {
protected:
    void SetUp() override {
        NotifyFixture::SetUp();
        m_player = InstallPlayer();
        ASSERT_TRUE(m_player);
    }
    // The source the player was told of the last play since the last question, "" for none:
    // 35 a row played with its list, 69 a programme row clicked, 67 a channel played by id.
    std::wstring Played() {
        std::wstring text;
        if (m_player->plays().size() > m_playerPlays) text = std::to_wstring(m_player->plays().back().source);
        m_playerPlays = m_player->plays().size();
        return text;
    }
    CComPtr<CLocalFileNodeStandin> File(long id, const wchar_t* name) {
        LocalFileValues values;
        values.id = id;
        values.name = name;
        values.path = m_files.File(name);
        testing_support::WriteFileBytes(values.path, "x");
        return NewLocalFileNode(values);
    }
    CComPtr<CPlayerStandin> m_player;
    size_t m_playerPlays = 0;
    testing_support::TempDir m_files;
};

TEST_F(DoubleClicks, RecentAndFavouriteRowsPlayTheirWay) {
    struct Case {
        long list;
        long group;
        const wchar_t* played;
    };
    const Case cases[] = {
        {LISTTYPE_RECENT, WatchGroupToday, L"35"},
        {LISTTYPE_RECENT, WatchGroupUnWatch, L"67"},  // a programme waiting to be watched
        {LISTTYPE_FAVORITES, FavGroupToday, L"67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " group " << c.group);
        m_wnd->FilterList(c.list, true);
        Model().DeleteAllItems();
        HRPTITEM group = AddKindRow(RPTI_ROOT, c.group, L"group");
        HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), Record(5, L"five"), group, RPTI_LAST, 0);
        ASSERT_NE(nullptr, row);
        Played();
        EXPECT_EQ(1, DoubleClick(row));
        EXPECT_EQ(c.played, Played());
    }
    // A folder header of the favourites plays nothing.
    HRPTITEM header = AddKindRow(RPTI_ROOT, ROW_LOCALFOLDER, L"folder");
    DoubleClick(header);
    EXPECT_EQ(L"", Played());
}

TEST_F(DoubleClicks, LocalFoldersPlayOnlyNearTheTopAndWithFiles) {
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    Model().DeleteAllItems();
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    LocalFileValues folderValues;
    folderValues.id = 20;
    folderValues.name = L"folder";
    folderValues.folder = true;
    folderValues.path = m_files.path();
    CComPtr<CLocalFileNodeStandin> folder = NewLocalFolderNode(folderValues, {});
    HRPTITEM folderRow = m_wnd->InsertLocalFileRow(&Ctrl(), folder, group, RPTI_LAST, 0);
    ASSERT_NE(nullptr, folderRow);
    ASSERT_EQ(ROWLEVEL_PARENT, Level(folderRow));
    DoubleClick(folderRow);
    EXPECT_EQ(L"", Played()) << "a folder without files";
    HRPTITEM fileRow = m_wnd->InsertLocalFileRow(&Ctrl(), File(21, L"a.mp4"), folderRow, RPTI_LAST, 0);
    ASSERT_NE(nullptr, fileRow);
    Model().Expand(folderRow, 1, FALSE);
    DoubleClick(fileRow);
    EXPECT_NE(L"", Played()) << "a file";
    DoubleClick(folderRow);
    EXPECT_NE(L"", Played()) << "a folder with files at the second level";
    // The same folder one level deeper plays nothing.
    CComPtr<CLocalFileNodeStandin> inner = NewLocalFolderNode(folderValues, {});
    HRPTITEM innerRow = m_wnd->InsertLocalFileRow(&Ctrl(), inner, folderRow, RPTI_LAST, 0);
    ASSERT_NE(nullptr, innerRow);
    ASSERT_EQ(ROWLEVEL_PARENT, Level(innerRow));
    m_wnd->InsertLocalFileRow(&Ctrl(), File(22, L"b.mp4"), innerRow, RPTI_LAST, 0);
    DoubleClick(innerRow);
    EXPECT_EQ(L"", Played()) << "a folder at the third level";
}

// Enter plays the focused row as a key would; a double click tells the player a programme
// row was clicked.
TEST_F(DoubleClicks, EnterPlaysTheFocusedRow) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    Model().DeleteAllItems();
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    CComPtr<CChannelNodeStandin> programme = Record(100, L"show", true);
    HRPTITEM show = m_wnd->InsertChannelRow(&Ctrl(), programme, group, RPTI_LAST, 0);
    host_standins::ChannelNodeValues values;
    values.id = 101;
    values.name = L"e101";
    values.collectionId = 100;
    ASSERT_NE(nullptr, m_wnd->InsertChannelRow(&Ctrl(), NewChannelNode(values), show, RPTI_LAST, 0));
    Model().Expand(group, 1, FALSE);
    Model().SetItemState(Model().IndexToPosition(Model().GetItemIndex(show)), RPTIS_HOT, RPTIS_HOT);
    Played();
    SendMessage(Ctrl().m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(L"35", Played());
    DoubleClick(show);
    EXPECT_EQ(L"69", Played());
}

}  // namespace
}  // namespace playlist_tests
