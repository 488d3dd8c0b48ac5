// The row buttons' actions: a live TV entry's favourite button adds it to the favourites store
// and, pressed again, removes it, with the row's star following; the empty page's retry fetches
// the live channels again even while the list held is not expired.
#include <windows.h>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/ComBSTR.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/hittest/HitTestFixture.h"

namespace playlist_tests {
namespace {

// Both the result and the pointer are checked, because a COM success code alone does not promise a
// record.
bool StoreHolds(host_standins::CRecordListStandin* store, long id) {
    CComPtr<IDispatch> record;
    return SUCCEEDED(store->FindItem(VARIANT_FALSE, id, &record)) && record;
}

size_t CountKey(const std::vector<std::wstring>& keys, const wchar_t* key) {
    return static_cast<size_t>(std::count(keys.begin(), keys.end(), std::wstring(key)));
}

// The button is a toggle, so the same call is made twice and the store, the row's star and the
// statistics are checked after each step or at the end.
TEST_F(PlayListHitTest, FavouriteButtonAddsThenRemovesTheEntry) {
    host_standins::CRecordListStandin* store = host_standins::InstalledFavorites();
    ASSERT_NE(nullptr, store);
    host_standins::TvChannelValues tv;
    tv.id = 201;
    tv.name = L"CCTV-5";
    auto entry = host_standins::NewTvChannel(tv);
    CComPtr<IDispatch> node;
    ASSERT_EQ(S_OK, entry->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&node)));
    const HRPTITEM row = AddNode(RPTI_ROOT, node, 1, L"CCTV-5", 0, 201);
    ASSERT_TRUE(row);
    // The store must start without the entry, or the first press would be a removal.
    ASSERT_FALSE(StoreHolds(store, 201));

    EXPECT_EQ(1, m_wnd->OnFavoriteButton(&Ctrl(), row));
    EXPECT_TRUE(StoreHolds(store, 201));
    EXPECT_TRUE(State(row) & ROWSTATE_FAVORITE) << "the star shows the entry kept";
    // The name is read from the record the store hands back, not from the entry the row was built
    // with.
    CComPtr<IDispatch> record;
    ASSERT_EQ(S_OK, store->FindItem(VARIANT_FALSE, 201, &record));
    CComQIPtr<IChannelInfo> kept(record);
    ASSERT_TRUE(kept);
    CComBSTR name;
    kept->GetName(&name);
    EXPECT_STREQ(L"CCTV-5", name.m_str) << "the store gets the entry's name";

    EXPECT_EQ(1, m_wnd->OnFavoriteButton(&Ctrl(), row));
    EXPECT_FALSE(StoreHolds(store, 201));
    EXPECT_FALSE(State(row) & ROWSTATE_FAVORITE);
    ASSERT_FALSE(store->calls().empty());
    // The last call the store saw must be the removal of this very id, so nothing may touch the
    // store after it.
    EXPECT_EQ(L"RemoveItem 0 201 -1 -1", store->calls().back());
    // Both presses are counted, the removing one as well as the adding one.
    EXPECT_EQ(2u, CountKey(m_statistics->keys(), L"playlist_btn_favorite"));
}

TEST_F(PlayListHitTest, FavouriteButtonOfARowWithoutAnEntryDoesNothing) {
    host_standins::CRecordListStandin* store = host_standins::InstalledFavorites();
    ASSERT_NE(nullptr, store);
    host_standins::ChannelNodeValues v;
    v.id = 202;
    v.name = L"programme";
    // Two rows that cannot be favoured for opposite reasons: this one has a node that is no live
    // TV entry, the next has the live TV kind but no node.
    const HRPTITEM programme = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"programme", 0);
    const HRPTITEM bare = AddKindRow(RPTI_ROOT, NODE_TVCHANNEL, L"no node");
    ASSERT_TRUE(programme && bare);
    const size_t calls = store->calls().size();
    EXPECT_EQ(0, m_wnd->OnFavoriteButton(&Ctrl(), programme));
    EXPECT_EQ(0, m_wnd->OnFavoriteButton(&Ctrl(), bare));
    EXPECT_EQ(0, m_wnd->OnFavoriteButton(&Ctrl(), nullptr));
    EXPECT_EQ(0, m_wnd->OnFavoriteButton(nullptr, programme));
    EXPECT_EQ(0, m_wnd->SetFolderEntryFavorite(&Ctrl(), programme, 1)) << "no folder entry";
    EXPECT_EQ(1, m_wnd->SetFolderEntryFavorite(&Ctrl(), nullptr, 1)) << "nothing to do";
    // An unchanged call count shows that the store was not even asked. This has to come before
    // StoreHolds, which itself calls the store.
    EXPECT_EQ(calls, store->calls().size());
    EXPECT_FALSE(StoreHolds(store, 202));
    EXPECT_FALSE(State(programme) & ROWSTATE_FAVORITE);
}

TEST_F(PlayListHitTest, EmptyPageRetryFetchesTheLiveChannelsAgain) {
    m_wnd->FilterList(LISTTYPE_LIVETV, true);
    // Events still in flight could change the request count later, so the queue is drained before
    // the count is taken as the baseline.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    const int fetched = m_manager->tvChannelRequests();
    ASSERT_GE(fetched, 1);
    // The list held is fresh now: switching to it again fetches nothing.
    m_wnd->FilterList(LISTTYPE_LIVETV, true);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    ASSERT_EQ(fetched, m_manager->tvChannelRequests());

    EXPECT_EQ(1, m_wnd->OnEmptyPageRetry());
    // No messages are pumped before this check: the retry has to issue its one request within the
    // call itself.
    EXPECT_EQ(fetched + 1, m_manager->tvChannelRequests());
    EXPECT_EQ(LISTTYPE_LIVETV, m_wnd->GetListType());
}

}  // namespace
}  // namespace playlist_tests
