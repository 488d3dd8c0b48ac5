// The row helpers that reach the host: the node of the selected row handed out with its own
// reference, the favourites store's answer, the channel type, the statistics key and the
// main window's dialog call.
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/RecordListStandin.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

using PlayListRowHelpers = PlayListFixture;

// Builds a fresh node whose name follows from its id, so id 3 gives "channel 3". Two calls with
// the same id give two distinct objects, which lets a test tell a match by id from a match by
// pointer.
CComPtr<CChannelNodeStandin> Channel(long id, bool programme, long type = 0) {
    ChannelNodeValues values;
    values.id = id;
    values.name = L"channel " + std::to_wstring(id);
    values.isCollection = programme;
    values.channelType = type;
    return NewChannelNode(values);
}

TEST_F(PlayListRowHelpers, TheSelectedNodeComesWithItsOwnReference) {
    CComPtr<CChannelNodeStandin> node = Channel(3, false);
    HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), node, RPTI_ROOT, RPTI_LAST, 0);
    // Starts as a non-null junk value so that the null check below proves the call writes the out
    // parameter even when no row is selected.
    IDispatch* out = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(RPT_NOROW, CPlayListUtils::GetSelectedNode(&Ctrl(), &out));
    EXPECT_EQ(nullptr, out);
    Model().SelectItem(row, FALSE);
    EXPECT_EQ(Model().GetItemIndex(row), CPlayListUtils::GetSelectedNode(&Ctrl(), &out));
    ASSERT_EQ(static_cast<IDispatch*>(node.p), out);
    EXPECT_EQ(2u, RefCount(node)) << "the row's and the caller's";
    // `out` is a raw pointer, so its reference has to be given back by hand. The count falling
    // from 2 to 1 shows that GetSelectedNode added exactly one.
    out->Release();
    EXPECT_EQ(1u, RefCount(node));
    // The row is still selected here, so this answer comes from the null control alone.
    EXPECT_EQ(RPT_NOROW, CPlayListUtils::GetSelectedNode(nullptr, &out));
}

TEST_F(PlayListRowHelpers, FavouritesAreAskedByProgrammeFlagAndId) {
    CRecordListStandin* favourites = InstalledFavorites();
    ASSERT_NE(nullptr, favourites);
    // The temporary node lives only to the end of this statement, so the store has to take what it
    // needs inside Add.
    favourites->Add(static_cast<IChannelInfo*>(Channel(20, true).p));
    // The stored record is the pair 20 and programme. The two failing queries each change one half
    // of it, so neither the id nor the flag is enough alone.
    EXPECT_TRUE(m_wnd->IsFavoriteRecord(20, VARIANT_TRUE));
    EXPECT_FALSE(m_wnd->IsFavoriteRecord(20, VARIANT_FALSE)) << "an episode of the same id is another record";
    EXPECT_FALSE(m_wnd->IsFavoriteRecord(21, VARIANT_TRUE));
    // Rows inserted under a group row carry the answer.
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"To watch");
    // A new node object with id 20, not the one given to the store, so the bit can only come from
    // comparing id and flag.
    HRPTITEM favourite = m_wnd->InsertChannelRow(&Ctrl(), Channel(20, true), group, RPTI_LAST, 0);
    HRPTITEM other = m_wnd->InsertChannelRow(&Ctrl(), Channel(21, true), group, RPTI_LAST, 0);
    HRPTITEM top = m_wnd->InsertChannelRow(&Ctrl(), Channel(20, true), RPTI_ROOT, RPTI_LAST, 0);
    EXPECT_TRUE(State(favourite) & ROWSTATE_FAVORITE);
    EXPECT_FALSE(State(other) & ROWSTATE_FAVORITE);
    EXPECT_FALSE(State(top) & ROWSTATE_FAVORITE) << "only rows under groups ask the store";
}

TEST_F(PlayListRowHelpers, ChannelTypeSevenIsTold) {
    HRPTITEM seven = m_wnd->InsertChannelRow(&Ctrl(), Channel(30, false, 7), RPTI_ROOT, RPTI_LAST, 0);
    HRPTITEM five = m_wnd->InsertChannelRow(&Ctrl(), Channel(31, false, 5), RPTI_ROOT, RPTI_LAST, 0);
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    // Only the value 7 counts: type 5 fails, and a group row, which has no node to ask, answers
    // false just as a null control does.
    EXPECT_TRUE(CPlayListUtils::IsChannelType7(&Ctrl(), seven));
    EXPECT_FALSE(CPlayListUtils::IsChannelType7(&Ctrl(), five));
    EXPECT_FALSE(CPlayListUtils::IsChannelType7(&Ctrl(), group));
    EXPECT_FALSE(CPlayListUtils::IsChannelType7(nullptr, seven));
}

TEST_F(PlayListRowHelpers, StatisticsAndDialogsReachTheHost) {
    m_wnd->SendStatistics(SysAllocString(L"sidelist_fav"));
    ASSERT_FALSE(m_statistics->keys().empty());
    EXPECT_EQ(L"sidelist_fav", m_statistics->keys().back());
    VARIANT name, one, empty;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(L"GetListInfoFail.xml");
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 1;
    VariantInit(&empty);
    m_wnd->ShowModalDialog(name, one, empty);
    // Frees the string before the recorded call is examined, so the text read below must be the
    // host's own copy.
    VariantClear(&name);
    const auto calls = m_mainWindow->CallsOf(L"showModalDialog");
    ASSERT_EQ(1u, calls.size());
    ASSERT_EQ(3u, calls[0]->args.size());
    EXPECT_EQ(L"GetListInfoFail.xml", calls[0]->ArgText(0));
    EXPECT_EQ(VT_I4, calls[0]->args[1].vt);
    // VariantInit leaves VT_EMPTY, and the untouched third argument must arrive that way rather
    // than be dropped or converted.
    EXPECT_EQ(VT_EMPTY, calls[0]->args[2].vt);
}

TEST_F(PlayListRowHelpers, SpecialRowsAreNodeLessLeavesWithTheirHeight) {
    HRPTITEM row = m_wnd->InsertSpecialRow(&Ctrl(), RPTI_ROOT, RPTI_LAST, ROW_EMPTYPAGE, kPageRowExtraHeight);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(ROW_EMPTYPAGE, CPlayListUtils::GetNodeType(&Ctrl(), row));
    // Not the depth, since the row sits directly under the root.
    EXPECT_EQ(2, Level(row));
    EXPECT_EQ(kPageRowExtraHeight, Model().GetItemExtraHeight(Model().GetItemIndex(row)));
    // The kind above is therefore read from the row itself, not from a node.
    EXPECT_EQ(nullptr, CPlayListUtils::GetRowNode(&Ctrl(), row));
}

}  // namespace
}  // namespace playlist_tests
