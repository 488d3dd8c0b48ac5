// A favourite removed on the host, as the playlist host passes it on to the window of each
// list type: the local files list ignores it, the recent and live TV lists only clear the
// favourite mark (the recent list also drops the programme from its unwatched group), the
// favourites list loses the record's row.
#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHost.h"
#include "standins/host/ChannelNodeStandin.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;

// SetUp makes the host after the base fixture has run, so no test can count on the window being
// linked: each one calls LinkWindow itself and ends with UnlinkWindow.
class PlayListRecordRemoved : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check a
        // host would be built on a half-made fixture.
        if (HasFatalFailure()) return;
        CComObjectCached<CPlayListHost>* object = nullptr;
        ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&object));
        // By the ATL rule CreateInstance hands out an object with a reference count of zero. This
        // call takes the first reference, which makes m_filter the owner; m_host stays a plain
        // pointer to the same object.
        object->QueryInterface(__uuidof(IPlayRecordEventFilter), reinterpret_cast<void**>(&m_filter));
        m_host = object;
    }
    void TearDown() override {
        // The registration and the plain pointer go before the reference that keeps the object
        // alive, so m_host never points at a released host.
        UnregisterHostService(kPlayListHostContract);
        m_host = nullptr;
        m_filter.Release();
        PlayListFixture::TearDown();
    }
    CComPtr<IChannelInfo> Programme(long id, const wchar_t* name) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.isCollection = true;
        return host_standins::MakeChannelNode(v);
    }
    // Counts only rows directly below a top-level row; a match at the top or deeper down is not
    // seen. Programme 5 under both Today and Unwatched gives 2.
    int RowsOf(long id) {
        int n = 0;
        for (HRPTITEM top = Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = Model().GetNextItem(top, RPTGN_NEXT))
            for (HRPTITEM r = Model().GetNextItem(top, RPTGN_CHILD); r; r = Model().GetNextItem(r, RPTGN_NEXT))
                if (Model().GetItemKey(Model().GetItemIndex(r)) == static_cast<UINT>(id)) ++n;
        return n;
    }

    CComPtr<IPlayRecordEventFilter> m_filter;
    CPlayListHost* m_host = nullptr;  // held through m_filter
};

TEST_F(PlayListRecordRemoved, AFavouriteGoesByTheRulesOfTheListShown) {
    struct Case {
        long listType;
        bool markCleared;       // the watched row loses its favourite mark
        bool leavesUnwatched;   // the row in the unwatched group goes
        int rowsLeft;           // rows of the removed programme afterwards
    };
    // Each case starts with two rows of programme 5. The recent list loses the one under Unwatched
    // and the favourites list the one under Today, so both end at 1 by different ways.
    const Case cases[] = {
        {LISTTYPE_LOCALFILES, false, false, 2},
        {LISTTYPE_RECENT, true, true, 1},
        {LISTTYPE_LIVETV, true, false, 2},
        {LISTTYPE_FAVORITES, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listType);
        RecreateWindow();
        m_host->LinkWindow(m_wnd.get());
        m_wnd->FilterList(c.listType, true);
        ASSERT_EQ(c.listType, m_wnd->GetListType());
        // Emptied after the switch of list, so that the counts rest only on the rows added below.
        Model().DeleteAllItems();
        CComPtr<IChannelInfo> removed = Programme(5, L"removed"), other = Programme(6, L"other");
        HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        HRPTITEM watched = m_wnd->InsertChannelRow(&Ctrl(), removed, today, RPTI_LAST, ROWSTATE_FAVORITE);
        HRPTITEM bystander = m_wnd->InsertChannelRow(&Ctrl(), other, today, RPTI_LAST, ROWSTATE_FAVORITE);
        HRPTITEM unwatched = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"Unwatched");
        m_wnd->InsertChannelRow(&Ctrl(), removed, unwatched, RPTI_LAST, ROWSTATE_FAVORITE);
        ASSERT_TRUE(watched && bystander);
        ASSERT_EQ(2, RowsOf(5));

        EXPECT_EQ(S_OK, m_filter->OnRecordRemoved(kRecordKindFavorite, 5, removed, 0));
        EXPECT_EQ(c.rowsLeft, RowsOf(5));
        // In the favourites case the watched row itself is gone, and its handle must not be read
        // any more; markCleared of that case is therefore not checked.
        if (c.rowsLeft == 2 || c.leavesUnwatched) {
            EXPECT_EQ(c.markCleared, !(State(watched) & ROWSTATE_FAVORITE));
        }
        EXPECT_EQ(c.leavesUnwatched, m_wnd->FindGroupRow(WatchGroupUnWatch, false) == nullptr ||
                                         Model().GetChildCount(m_wnd->FindGroupRow(WatchGroupUnWatch, false), FALSE) == 0);
        EXPECT_EQ(1, RowsOf(6)) << "another programme's row stays";
        EXPECT_TRUE(State(bystander) & ROWSTATE_FAVORITE);
        // The host is told to forget this window before the next round replaces it.
        m_host->UnlinkWindow(m_wnd.get());
    }
}

// The host's list and sort types reach the window through their maps; types outside them
// change nothing.
TEST_F(PlayListRecordRemoved, ListAndSortTypesReachTheWindowThroughTheirMaps) {
    m_host->LinkWindow(m_wnd.get());
    // A second interface of the same object, with a reference of its own until the test ends.
    CComQIPtr<IPlayListHost> host(m_filter);
    ASSERT_TRUE(host);
    struct Step { void (*call)(IPlayListHost*); long listType, viewMode; };
    // The steps run in order on one window, so each expectation builds on the step before.
    // FilterList(4) and SortListEx(4, 3) leave both values as they were, SortList(9) goes from
    // VIEWMODE_TYPE to VIEWMODE_WATCHDATE, and FilterList(2) changes the list but keeps
    // VIEWMODE_FAVDATE.
    const Step steps[] = {
        {[](IPlayListHost* h) { h->ForceFilterList(1); }, LISTTYPE_FAVORITES, VIEWMODE_WATCHDATE},
        {[](IPlayListHost* h) { h->FilterList(4); }, LISTTYPE_FAVORITES, VIEWMODE_WATCHDATE},
        {[](IPlayListHost* h) { h->SortList(1); }, LISTTYPE_FAVORITES, VIEWMODE_TYPE},
        {[](IPlayListHost* h) { h->SortListEx(4, 3); }, LISTTYPE_FAVORITES, VIEWMODE_TYPE},
        {[](IPlayListHost* h) { h->SortList(9); }, LISTTYPE_FAVORITES, VIEWMODE_WATCHDATE},
        {[](IPlayListHost* h) { h->SortListEx(0, 3); }, LISTTYPE_RECENT, VIEWMODE_FAVDATE},
        {[](IPlayListHost* h) { h->FilterList(2); }, LISTTYPE_LOCALFILES, VIEWMODE_FAVDATE},
    };
    for (const Step& s : steps) {
        s.call(host);
        EXPECT_EQ(s.listType, m_wnd->GetListType());
        EXPECT_EQ(s.viewMode, m_wnd->GetViewMode());
    }
    Model().DeleteAllItems();
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    AddKindRow(RPTI_ROOT, WatchGroupEarlier, L"Earlier");
    m_wnd->InsertChannelRow(&Ctrl(), Programme(5, L"five"), today, RPTI_LAST, 0);
    // Starts at a value no count can have, so a call that writes nothing fails the check. Today
    // and Earlier make 2; the programme under Today is not counted.
    long count = -1;
    EXPECT_EQ(S_OK, host->GetItemCounts(&count));
    EXPECT_EQ(2, count) << "top-level rows only";
    EXPECT_EQ(S_OK, host->ClearRecord(2, 0));
    EXPECT_EQ(1, RowsOf(5)) << "command 2 clears nothing";
    m_host->UnlinkWindow(m_wnd.get());
}

}  // namespace
}  // namespace playlist_tests
