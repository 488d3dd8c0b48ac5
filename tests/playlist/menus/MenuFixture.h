#pragma once
// Rows of every kind built by hand under a playlist window, for the menu rules and the menu
// event: channel, catalogue, local file and cloud task rows over stand-in nodes, in a folder
// of the test's own for the local files that exist.
#include <windows.h>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "playlist/PlayListMenus.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/support/PlayListFixture.h"

// gtest prints the entries of a failed comparison in the event's order.
inline void PrintTo(const PlayListMenuEntries& e, std::ostream* out) {
    *out << "{play " << e.play << ", delete " << e.remove << ", fav " << e.favourite << ", share " << e.share
         << ", download " << e.download << ", detail " << e.detail << ", link " << e.copyPlayLink << ", page "
         << e.copyPageLink << ", watched " << e.watched << ", refresh " << e.refresh << ", upload " << e.upload
         << ", resume " << e.resume << "}";
}

namespace playlist_tests {

// The entries in the event's order (play ... resume).
inline PlayListMenuEntries Menu(long play, long remove, long favourite, long share, long download, long detail,
                                long link, long page, long watched, long refresh = 0, long upload = 0,
                                long resume = 0) {
    PlayListMenuEntries e;
    e.play = play;
    e.remove = remove;
    e.favourite = favourite;
    e.share = share;
    e.download = download;
    e.detail = detail;
    e.copyPlayLink = link;
    e.copyPageLink = page;
    e.watched = watched;
    e.refresh = refresh;
    e.upload = upload;
    e.resume = resume;
    return e;
}

// The builders are public: the tables of cases build their rows through them.
class MenuFixture : public PlayListFixture {
public:
    using ChannelValues = host_standins::ChannelNodeValues;
    using PlayListFixture::AddKindRow;
    using PlayListFixture::Ctrl;
    using PlayListFixture::m_wnd;
    using PlayListFixture::Model;

    // A channel node: a programme (with episodes) or an episode; change shapes the rest.
    CComPtr<host_standins::CChannelNodeStandin> Channel(long id, bool programme,
                                                        const std::function<void(ChannelValues&)>& change = {}) {
        ChannelValues v;
        v.id = id;
        v.name = L"channel " + std::to_wstring(id);
        v.isCollection = programme;
        if (change) change(v);
        return host_standins::NewChannelNode(v);
    }
    HRPTITEM AddChannel(HRPTITEM parent, long id, bool programme,
                        const std::function<void(ChannelValues&)>& change = {}) {
        return m_wnd->InsertChannelRow(&Ctrl(), Channel(id, programme, change), parent, RPTI_LAST, 0);
    }
    HRPTITEM AddCatalogue(HRPTITEM parent, long value) {
        host_standins::CatalogNodeValues v;
        v.id = value;
        v.name = L"catalogue " + std::to_wstring(value);
        return m_wnd->InsertCatalogRow(&Ctrl(), host_standins::NewCatalogNode(v, {}), parent, RPTI_LAST, true);
    }
    // A file that exists in the test's folder, or (exists false) one that is gone.
    HRPTITEM AddLocalFile(HRPTITEM parent, long id, bool exists) {
        host_standins::LocalFileValues v;
        v.id = id;
        v.name = L"file " + std::to_wstring(id);
        v.path = m_files.File(v.name + L".mp4");
        if (exists) {
            HANDLE file = CreateFileW(v.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            EXPECT_NE(INVALID_HANDLE_VALUE, file);
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        } else {
            DeleteFileW(v.path.c_str());
        }
        return m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(v), parent, RPTI_LAST, 0);
    }
    HRPTITEM AddCloudTask(HRPTITEM parent, long id, bool folder, UINT stateBits) {
        host_standins::CloudTaskValues v;
        v.id = id;
        v.name = L"cloud " + std::to_wstring(id);
        v.folder = folder;
        v.channelId = id;
        return m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(v), parent, RPTI_LAST, stateBits);
    }
    // The channel joins the favourites store as the host keeps it.
    void AddFavourite(long id, bool programme) {
        host_standins::CRecordListStandin* store = host_standins::InstalledFavorites();
        ASSERT_NE(nullptr, store);
        store->Add(static_cast<IChannelInfo*>(Channel(id, programme).p));
    }
    // The rows shown (their ancestors expanded) and selected, nothing else.
    void Select(std::initializer_list<HRPTITEM> rows) {
        Model().ClearSelection(FALSE);
        for (HRPTITEM row : rows) {
            Show(row);
            Model().SelectItem(row, TRUE);
        }
    }
    void Show(HRPTITEM row) {
        for (HRPTITEM p = Model().GetNextItem(row, RPTGN_PARENT); p && p != RPTI_ROOT;
             p = Model().GetNextItem(p, RPTGN_PARENT)) {
            if (!Model().IsItemExpanded(Model().GetItemIndex(p))) Model().Expand(p, 1, FALSE);
        }
    }

    void ClearWatchedMarks() {
        const std::vector<std::wstring> keys = m_wnd->Marks().WatchedKeys();
        for (const std::wstring& key : keys) m_wnd->Marks().RemoveWatchedKey(key);
        const std::vector<long> ids = m_wnd->Marks().WatchedIds();
        for (long id : ids) m_wnd->Marks().RemoveWatchedId(id);
    }

    testing_support::TempDir m_files;
};

}  // namespace playlist_tests
