// The playlist's update cycle: answers to list requests, however they arrive (late, twice,
// never, or for a row that is gone), expansion with its pending requests, row refresh and
// the merge of fresh node lists into the rows.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "host/ContractId.h"
#include "host/IChannelManagerFactory.h"
#include "host/IPlayRecordEventFilter.h"
#include "module/HostServices.h"
#include "playlist/PlayListWnd.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/playlist/update/FakeDownloadMgr.h"
#include "tests/playlist/update/UpdateFakes.h"

using namespace update_test;

namespace {

// Tests move this by hand, so a timeout passes without waiting.
DWORD g_now = 1000;  // the pending requests' clock in these tests
// Has the signature of GetTickCount, so that it can stand in for it as the window's request clock.
DWORD WINAPI TestClock() { return g_now; }

constexpr long kEpisodes = 11;  // the record kind of a programme's episode list
constexpr long kOk = -1;        // end update status: the fetch succeeded
// The status decides, not the list: an answer with this status counts as failed even when it
// carries episodes.
constexpr long kFailed = 0;

// The shared playlist fixture, with a channel manager of the test's own behind the window.
class UpdateCycle : public playlist_tests::PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so this one has to stop by
        // itself before it uses a half-built fixture.
        if (HasFatalFailure()) return;
        m_factory = new FakeFactory;
        m_fake = new FakeChannelManager;
        m_factory->manager = m_fake;
        // Must come before RecreateWindow, since the new window is the one that has to find this
        // factory and with it m_fake.
        ASSERT_EQ(S_OK, RegisterHostService(kChannelManagerFactoryContract, static_cast<IChannelManagerFactory*>(m_factory)));
        RecreateWindow();
        // The recent list the new window shows asked for the recommendations: the tests
        // count their own requests.
        m_fake->recommendRequests = 0;
        m_fake->refreshes = 0;
        // The clock belongs to the window just made, so it is set after RecreateWindow. g_now is a
        // global that outlives a test and is put back to 1000 because some tests advance it.
        m_wnd->SetRequestClock(&TestClock);
        g_now = 1000;
        // Fetched from the new window; a pointer taken before RecreateWindow would belong to the
        // old one.
        ctrl = m_wnd->GetReportCtrl();
        ASSERT_NE(nullptr, ctrl);
    }
    // The window goes first, while the fakes it may still call are alive. The fixture's own
    // references to them are given up last.
    void TearDown() override {
        m_wnd.reset();
        PlayListFixture::TearDown();
        m_fake.Release();
        m_factory.Release();
    }

    void ShowList(long listType) { m_wnd->FilterList(listType, true); }

    // A programme row under a group of the list, with its episodes as children.
    HRPTITEM AddProgramme(long groupKind, FakeChannel* programme, const std::vector<const wchar_t*>& episodes = {}) {
        // Changes the caller's node, so a test that passes a plain channel gets it back marked as
        // a collection.
        programme->isCollection = true;
        const HRPTITEM group = m_wnd->FindGroupRow(groupKind, true);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a handle.
        EXPECT_NE(nullptr, group);
        const HRPTITEM row = m_wnd->InsertNodes(programme, group, RPTI_LAST);
        EXPECT_NE(nullptr, row);
        // Episode ids start at 501 in each call, so two programmes filled in one test share them.
        // Reach such rows through their parent and not by id.
        long id = 500;
        for (const wchar_t* name : episodes) m_wnd->InsertNodes(MakeChannel(++id, name), row, RPTI_LAST);
        return row;
    }
    // An episode list of the programme as the host hands it out.
    CComPtr<FakeList> Episodes(FakeChannel* programme, const std::vector<const wchar_t*>& names) {
        // nodes holds bare pointers; keep owns the episodes until MakeList has built the list from
        // them.
        std::vector<CComPtr<FakeChannel>> keep;
        std::vector<IUnknown*> nodes;
        // These ids start at 901, apart from the 501 used for rows that are already shown, so an
        // answer's episodes do not share ids with the old ones.
        long id = 900;
        for (const wchar_t* name : names) {
            keep.push_back(MakeChannel(++id, name));
            nodes.push_back(keep.back());
        }
        return MakeList(programme, nodes);
    }
    // Goes through the direct children in row order and reads column 0. Grandchildren are left
    // out, and a closed row gives its children too.
    std::vector<std::wstring> ChildTitles(HRPTITEM row) {
        std::vector<std::wstring> titles;
        for (HRPTITEM child = Model().GetNextItem(row, RPTGN_CHILD); child; child = Model().GetNextItem(child, RPTGN_NEXT)) {
            titles.push_back(Model().GetItemText(Model().GetItemIndex(child), 0));
        }
        return titles;
    }
    // n counts from 0. With too few children the walk ends on a null handle and the result is 0.
    long ChildKind(HRPTITEM row, int n) {
        HRPTITEM child = Model().GetNextItem(row, RPTGN_CHILD);
        while (child && n-- > 0) child = Model().GetNextItem(child, RPTGN_NEXT);
        return child ? CPlayListUtils::GetNodeType(ctrl, child) : 0;
    }
    bool Loading(HRPTITEM row) { return (CPlayListUtils::GetRowState(ctrl, row) & ROWSTATE_LOADING) != 0; }
    // Counts the modal dialogs opened under this file name since the main window's call log was
    // last cleared.
    int Dialogs(const wchar_t* name) {
        int count = 0;
        for (const auto* call : m_mainWindow->CallsOf(L"showModalDialog")) count += call->ArgText(0) == name;
        return count;
    }

    CComPtr<FakeFactory> m_factory;
    CComPtr<FakeChannelManager> m_fake;  // the window's channel manager
    // Belongs to the window and is not released here; it dangles once TearDown has reset m_wnd.
    CReportCtrl3* ctrl = nullptr;
};

// An answer may come for a programme the list does not show. The history takes it in as something
// watched today; favourites and live TV must stay as they are.
TEST_F(UpdateCycle, AnAnswerForAProgrammeWithoutARowAddsItToTodayOnlyInTheHistory) {
    struct Case {
        const char* what;
        long listType;
        bool added;
    };
    const Case cases[] = {
        {"watch history", LISTTYPE_RECENT, true},
        {"favourites", LISTTYPE_FAVORITES, false},
        {"live TV", LISTTYPE_LIVETV, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowList(c.listType);
        // Counted after the switch of list, so the rows of the previous case are not part of the
        // number.
        const int rowsBefore = Model().GetItemCount();
        CComPtr<FakeChannel> programme = MakeChannel(42, L"Programme");
        programme->isCollection = true;
        // The same id 42 serves all three cases. The history goes first and gets the row, so the
        // later cases also depend on the switch of list clearing it away.
        m_wnd->EndUpdate(kEpisodes, kOk, 42, Episodes(programme, {L"One", L"Two"}), 0, 0);
        const HRPTITEM row = m_wnd->FindRowById(42, false);
        EXPECT_EQ(c.added, row != nullptr);
        // The false matters: the lookup must report a missing group and not create it, or the
        // check itself would bring about what it looks for.
        EXPECT_EQ(c.added, m_wnd->FindGroupRow(WatchGroupToday, false) != nullptr);
        if (row) {
            EXPECT_EQ(m_wnd->FindGroupRow(WatchGroupToday, false), Model().GetNextItem(row, RPTGN_PARENT));
            EXPECT_EQ((std::vector<std::wstring>{L"One", L"Two"}), ChildTitles(row));
        } else {
            EXPECT_EQ(rowsBefore, Model().GetItemCount());
        }
    }
}

// Each case gives the row a starting state, sends one answer and checks the whole result:
// children, level, calls on the node, dialogs and the waiting download.
TEST_F(UpdateCycle, AnEndUpdateRewritesTheProgrammeRowByWhatArrived) {
    struct Case {
        const char* what;
        long status;
        bool list;           // the answer carries the new episodes
        bool hadChildren;    // the row showed episodes before
        bool cached;         // the channel manager holds an older list
        bool pendingDownload;
        std::vector<std::wstring> children;
        int level;
        int singleEpisodeCalls;
        int failDialogs;
    };
    // On failure the row falls back in steps: episodes already shown stay, otherwise the cached
    // list is used, otherwise the programme becomes a leaf and its node gets one single-episode
    // call. The last case brings two new episodes with kFailed and still ends as a leaf without
    // children.
    const Case cases[] = {
        {"success replaces the episodes", kOk, true, true, false, false, {L"New 1", L"New 2"}, ROWLEVEL_PARENT, 0, 0},
        {"a failure keeps what was shown", kFailed, false, true, false, false, {L"Old"}, ROWLEVEL_PARENT, 0, 0},
        {"a failure shows the cached list", kFailed, false, false, true, false, {L"Cached"}, ROWLEVEL_PARENT, 0, 0},
        {"a failure without a cache makes a single episode", kFailed, false, false, false, false, {}, ROWLEVEL_LEAF, 1, 0},
        {"... and tells a waiting download once", kFailed, false, false, false, true, {}, ROWLEVEL_LEAF, 1, 1},
        {"a failure status with a list still fails", kFailed, true, false, false, false, {}, ROWLEVEL_LEAF, 1, 0},
    };
    ShowList(LISTTYPE_RECENT);
    // Rows of earlier cases stay in the list, so each case takes an id of its own, from 11 to 16.
    long id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<FakeChannel> programme = MakeChannel(++id, L"Programme");
        // The sub-list is part of the key: this 3, the 3 in the cache key and the 3 passed to
        // EndUpdate have to agree, or the answer would be about another list.
        programme->subList = 3;
        HRPTITEM row = AddProgramme(WatchGroupToday, programme, c.hadChildren ? std::vector<const wchar_t*>{L"Old"}
                                                                              : std::vector<const wchar_t*>{});
        // The cache is keyed by sub-list first and id second.
        if (c.cached) m_fake->cache[{3, id}] = CComQIPtr<IDispatch>(Episodes(programme, {L"Cached"}));
        if (c.pendingDownload) m_wnd->PendingDownloads().insert(id);
        // Drops the calls of earlier cases, so that the dialog count below belongs to this one.
        m_mainWindow->ClearCalls();
        m_wnd->BeginUpdate(kEpisodes, nullptr, id);
        EXPECT_TRUE(Loading(row));
        CComPtr<FakeList> answer = c.list ? Episodes(programme, {L"New 1", L"New 2"}) : nullptr;
        m_wnd->EndUpdate(kEpisodes, c.status, id, answer, 3, 0);
        // Looked up again after the answer, so the checks do not depend on the old handle having
        // survived the rewrite.
        row = m_wnd->FindRowById(id, false);
        ASSERT_NE(nullptr, row);
        EXPECT_FALSE(Loading(row));
        EXPECT_EQ(c.children, ChildTitles(row));
        EXPECT_EQ(c.level, CPlayListUtils::GetItemLevel(ctrl, row));
        EXPECT_EQ(c.singleEpisodeCalls, programme->singleEpisodeCalls);
        EXPECT_EQ(c.failDialogs, Dialogs(L"GetListInfoFail.xml"));
        // The entry must be gone after a failed answer too; one left behind would let a later
        // answer act on a download that has already been reported.
        EXPECT_EQ(0u, m_wnd->PendingDownloads().count(id));
    }
}

// Two kinds of stray answer: the same one twice, where the second must replace and not append, and
// one whose row was deleted in the meantime.
TEST_F(UpdateCycle, AnswersThatComeTwiceOrForRowsThatWentLoseAndDoubleNothing) {
    ShowList(LISTTYPE_FAVORITES);
    CComPtr<FakeChannel> programme = MakeChannel(7, L"Programme");
    const HRPTITEM row = AddProgramme(WatchGroupToday, programme);
    CComPtr<FakeList> answer = Episodes(programme, {L"A", L"B"});
    m_wnd->EndUpdate(kEpisodes, kOk, 7, answer, 0, 0);
    // The very same list object is sent again; appending would show A, B, A, B.
    m_wnd->EndUpdate(kEpisodes, kOk, 7, answer, 0, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), ChildTitles(row));

    // The row goes before its answer comes.
    Model().DeleteItem(row, FALSE);
    // Taken after the deletion, as the number the stray answers below must leave untouched. From
    // here on the handle in row is dead and the programme is addressed by its id.
    const int rows = Model().GetItemCount();
    // A result of 0 says that no row was concerned. That holds for the start of an update as well
    // as for its end, whatever the status or the record kind.
    EXPECT_EQ(0, m_wnd->BeginUpdate(kEpisodes, nullptr, 7));
    EXPECT_EQ(0, m_wnd->EndUpdate(kEpisodes, kOk, 7, answer, 0, 0));
    EXPECT_EQ(0, m_wnd->EndUpdate(kEpisodes, kFailed, 7, nullptr, 0, 0));
    EXPECT_EQ(0, m_wnd->EndUpdate(kRecordKindLocal, kOk, 7, answer, 0, 0));
    EXPECT_EQ(0, m_wnd->EndUpdate(kRecordKindGuide, kOk, 7, nullptr, 0, 0));
    EXPECT_EQ(rows, Model().GetItemCount());
    EXPECT_EQ(nullptr, m_wnd->FindRowById(7, false));
}

// New recommendations change the number of rows above the history. The row at the top of the view
// has to stay there, which means the scroll position must follow the row and not keep its old
// value.
TEST_F(UpdateCycle, TheHourlyRecommendationsKeepTheViewOverTheRowItShowed) {
    ShowList(LISTTYPE_RECENT);
    const HRPTITEM group = m_wnd->FindGroupRow(WatchGroupRecommend, true);
    ASSERT_NE(nullptr, group);
    std::vector<CComPtr<FakeChannel>> recommended;
    std::vector<IUnknown*> nodes;
    for (long i = 0; i < 6; ++i) {
        recommended.push_back(MakeChannel(300 + i, L"Recommended", NODE_RECOMMENDED));
        nodes.push_back(recommended.back());
    }
    // The first answer fills the group with six rows, ids 300 to 305, so that the second has
    // something to shrink.
    m_wnd->EndUpdate(kRecordKindRecommended, kOk, 0, MakeList(nullptr, nodes), 0, 0);
    // In the name view the history sits in a group below the recommendations.
    for (long i = 0; i < 120; ++i) AddProgramme(NameGroupNormal, MakeChannel(600 + i, L"Watched"));
    // The history rows need an open group, since rows of a closed one cannot be scrolled to.
    Model().Expand(m_wnd->FindGroupRow(NameGroupNormal, false), 1, FALSE);
    // Put a history row of the middle at the top of the view.
    const HRPTITEM watched = m_wnd->FindRowById(660, false);
    ASSERT_NE(nullptr, watched);
    // Row index and scroll position are different numbers, because rows hidden in closed groups
    // have an index too; hence the conversion both here and in the checks.
    Model().SetScrollPos(SB_VERT, Model().IndexToPosition(Model().GetItemIndex(watched)));
    // Makes sure the scroll really put row 660, the 61st of 120, at the top. A position cut short
    // at the end of the range would make the final check meaningless.
    ASSERT_EQ(watched, Model().GetItemHandle(Model().PositionToIndex(Model().GetScrollPos(SB_VERT))));

    // An hour later three recommendations come instead of six.
    nodes.resize(3);
    // Three rows above the watched one disappear. Were they on display, an unchanged position
    // would now show a later history row.
    m_wnd->EndUpdate(kRecordKindRecommended, kOk, 0, MakeList(nullptr, nodes), 0, 0);
    // The new three replace the old six; adding them would give nine.
    EXPECT_EQ(3, Model().GetChildCount(group, FALSE));
    EXPECT_EQ(watched, Model().GetItemHandle(Model().PositionToIndex(Model().GetScrollPos(SB_VERT))));
}

// One request is in flight at a time, and an answer ends it even if the list on display has no use
// for its content.
TEST_F(UpdateCycle, RecommendationsAreAskedForOnceUntilTheyArriveAndChangeNoOtherList) {
    ShowList(LISTTYPE_LIVETV);
    long request = 0;
    // Both calls return 1 although the second sends nothing: a request already on its way counts
    // as success.
    EXPECT_EQ(1, m_wnd->RequestRecommendList(&request));
    EXPECT_EQ(1, m_wnd->RequestRecommendList(&request));
    EXPECT_EQ(1, m_fake->recommendRequests);
    const int rows = Model().GetItemCount();
    CComPtr<FakeChannel> node = MakeChannel(300, L"Recommended", NODE_RECOMMENDED);
    // Live TV shows no recommendations, so the answer changes no row and returns 0. It still frees
    // the way for the next request, as the count of 2 below shows.
    EXPECT_EQ(0, m_wnd->EndUpdate(kRecordKindRecommended, kOk, 0, MakeList(nullptr, {node}), 0, 0));
    EXPECT_EQ(rows, Model().GetItemCount());
    m_wnd->RequestRecommendList(&request);
    EXPECT_EQ(2, m_fake->recommendRequests);
    // A change of city asks again only once the last request was answered.
    m_wnd->OnCityCodeChanged();
    EXPECT_EQ(2, m_fake->recommendRequests);
    // An answer without a list ends the request as well; otherwise the next change of city would
    // stay silent.
    m_wnd->EndUpdate(kRecordKindRecommended, kOk, 0, nullptr, 0, 0);
    m_wnd->OnCityCodeChanged();
    EXPECT_EQ(3, m_fake->recommendRequests);
    // The two refreshes match the two changes of city: the first change refreshed too, although
    // its request was held back.
    EXPECT_EQ(2, m_fake->refreshes);
}

// Answers that cannot be read must leave the row and its episodes alone, while a list that merely
// overstates its length is still used for what it holds.
TEST_F(UpdateCycle, AnswersOfTheWrongShapeChangeNoRowTheyCannotRead) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> programme = MakeChannel(8, L"Programme");
    const HRPTITEM row = AddProgramme(WatchGroupToday, programme, {L"Old"});
    host_standins::ChannelNodeValues broken;
    broken.id = 8;
    // The node is given the programme's id, but its calls fail, so the id cannot be read from it.
    broken.failEverySlot = true;
    CComPtr<IChannelInfo> unreadable = host_standins::MakeChannelNode(broken);
    CComPtr<FakeList> lying = Episodes(programme, {L"One"});
    lying->extraCount = 5;
    struct Case {
        const char* what;
        CComPtr<IDispatch> nodes;
        std::vector<std::wstring> children;
    };
    // The order counts, because the cases share one row: the first two must leave Old in place,
    // and the third replaces it with One.
    const Case cases[] = {
        {"a node instead of a list", CComQIPtr<IDispatch>(MakeChannel(9, L"stray")), {L"Old"}},
        {"a list whose owner answers nothing", CComQIPtr<IDispatch>(MakeList(unreadable, {MakeChannel(10, L"x")})), {L"Old"}},
        {"a list that says it holds more", CComQIPtr<IDispatch>(lying), {L"One"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_wnd->EndUpdate(kEpisodes, kOk, 8, c.nodes, 0, 0);
        // Compares the handle and not just the presence of a row: the row may not be deleted and
        // inserted anew.
        ASSERT_EQ(row, m_wnd->FindRowById(8, false));
        EXPECT_EQ(c.children, ChildTitles(row));
        EXPECT_EQ(L"Programme", Model().GetItemText(Model().GetItemIndex(row), 0));
        // A direct refresh from the unreadable node must be refused. The title check in the next
        // pass would also show if it had damaged the text.
        EXPECT_FALSE(m_wnd->UpdateRowFromNode(ctrl, row, CComQIPtr<IPlayListNode>(unreadable)));
    }
}

// The live list waits on its loading row for the guide. When the fetch fails, that row has to give
// way to the empty page, or the list would appear to load for good.
TEST_F(UpdateCycle, AFailedGuideFetchLeavesTheLiveListTheEmptyPage) {
    ShowList(LISTTYPE_LIVETV);
    m_wnd->InsertSpecialRow(ctrl, RPTI_ROOT, RPTI_LAST, ROW_LIVELOADING, kPageRowExtraHeight);
    // A channel id in a guide answer addresses one channel's row. There is none for 77, so the
    // loading row stays.
    EXPECT_EQ(0, m_wnd->EndUpdate(kRecordKindGuide, kFailed, 77, nullptr, 0, 0));  // no such channel row
    // Id 0 means the guide as a whole, and the failure then concerns the list itself.
    EXPECT_EQ(1, m_wnd->EndUpdate(kRecordKindGuide, kFailed, 0, nullptr, 0, 0));
    ASSERT_EQ(1, Model().GetItemCount());
    // The one remaining root row must be the empty page, which shows that the loading row was
    // replaced and not merely joined.
    const HRPTITEM page = Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD);
    EXPECT_EQ(ROW_EMPTYPAGE, CPlayListUtils::GetNodeType(ctrl, page));
    EXPECT_EQ(kPageRowExtraHeight, Model().GetItemExtraHeight(Model().GetItemIndex(page)));
    // Elsewhere a guide answer changes nothing.
    ShowList(LISTTYPE_RECENT);
    const int rows = Model().GetItemCount();
    EXPECT_EQ(0, m_wnd->EndUpdate(kRecordKindGuide, kFailed, 0, nullptr, 0, 0));
    EXPECT_EQ(rows, Model().GetItemCount());
}

// --- Expansion and pending requests ------------------------------------------------------------

TEST_F(UpdateCycle, ARequestGoesOutOncePerListAndLapsesIntoTheFailureRow) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> programme = MakeChannel(20, L"Programme");
    programme->subList = 1;
    const HRPTITEM row = AddProgramme(WatchGroupToday, programme);
    auto requests = [&] { return m_fake->listRequests.size(); };

    // The programme has no episodes and no cached list, so opening it has to ask the host.
    m_wnd->ExpandItem(ctrl, row, 1, false);
    ASSERT_EQ(1u, requests());
    EXPECT_EQ(1, m_fake->listRequests[0].subList);
    EXPECT_TRUE(Loading(row));
    m_wnd->ExpandItem(ctrl, row, 1, false);
    EXPECT_EQ(1u, requests());  // already on its way

    // The same programme with another sub-list is another list.
    programme->subList = 2;
    // The row is already loading, yet this request goes out: what blocks a request is a pending
    // one with the same id and sub-list, not the state of the row.
    m_wnd->ExpandItem(ctrl, row, 1, false);
    ASSERT_EQ(2u, requests());
    EXPECT_EQ(2, m_fake->listRequests[1].subList);

    // No answer comes: after the timeout the row stops loading and says so.
    g_now += CPendingListRequests::kDefaultTimeout - 1;
    // Both requests were sent at 1000, so one millisecond before the timeout neither may lapse;
    // the next millisecond ends both.
    m_wnd->ExpireOverdueRequests();
    EXPECT_TRUE(Loading(row));
    g_now += 1;
    m_wnd->ExpireOverdueRequests();
    EXPECT_FALSE(Loading(row));
    // Two requests lapsed for this row, but it gets a single failure row.
    ASSERT_EQ(1, Model().GetChildCount(row, FALSE));
    EXPECT_EQ(ROW_FETCHFAILED, ChildKind(row, 0));
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)));

    // Closed and opened again, it asks anew.
    m_wnd->ExpandItem(ctrl, row, 0, false);
    // Reopening takes the failure row away and sends the third request, for sub-list 2, so the row
    // has no children while it loads.
    m_wnd->ExpandItem(ctrl, row, 1, false);
    EXPECT_EQ(3u, requests());
    EXPECT_EQ(0, Model().GetChildCount(row, FALSE));
    EXPECT_TRUE(Loading(row));

    // The answer that comes late anyway fills the row.
    m_wnd->EndUpdate(kEpisodes, kOk, 20, Episodes(programme, {L"E1", L"E2"}), 2, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"E1", L"E2"}), ChildTitles(row));
    EXPECT_FALSE(Loading(row));
    // The answer carried sub-list 2, the key of the third request, and so forgot it. A leftover
    // entry would block the next attempt until it lapsed.
    EXPECT_FALSE(m_wnd->IsRequestPending(20, 2, false, false));
}

// Opening a row uses a cached list directly if it is unexpired. An expired one is held back until
// the host has answered.
TEST_F(UpdateCycle, AnUnexpiredCacheShowsAtOnceAndAnExpiredOneWaitsForItsFetch) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> cachedProgramme = MakeChannel(30, L"Cached");
    CComPtr<FakeChannel> expiredProgramme = MakeChannel(31, L"Expired");
    const HRPTITEM cachedRow = AddProgramme(WatchGroupToday, cachedProgramme);
    const HRPTITEM expiredRow = AddProgramme(WatchGroupToday, expiredProgramme);
    m_fake->cache[{0, 30}] = CComQIPtr<IDispatch>(Episodes(cachedProgramme, {L"C1"}));
    // This flag is what makes the list of programme 30 unexpired; programme 31 has a cached list
    // but no flag.
    m_fake->fresh[{0, 30}] = true;
    m_fake->cache[{0, 31}] = CComQIPtr<IDispatch>(Episodes(expiredProgramme, {L"X1"}));

    m_wnd->ExpandItem(ctrl, cachedRow, 1, false);
    EXPECT_EQ((std::vector<std::wstring>{L"C1"}), ChildTitles(cachedRow));
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(cachedRow)));
    EXPECT_FALSE(Loading(cachedRow));
    EXPECT_TRUE(m_fake->listRequests.empty());

    m_wnd->ExpandItem(ctrl, expiredRow, 1, false);
    // X1 must not appear here even though it is in the cache. A cached list of unknown age is
    // shown once the fetch has failed, not before.
    EXPECT_TRUE(ChildTitles(expiredRow).empty());
    EXPECT_TRUE(Loading(expiredRow));
    ASSERT_EQ(1u, m_fake->listRequests.size());
    EXPECT_EQ(31, m_fake->listRequests[0].id);
}

// The first call turns 1, 2, 3 into 3, 2, 1. The episodes have no children of their own, so the
// deep variant afterwards simply turns them back.
TEST_F(UpdateCycle, ReversingARowTurnsItsChildrenAndOptionallyTheirs) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> programme = MakeChannel(40, L"Programme");
    const HRPTITEM row = AddProgramme(WatchGroupToday, programme, {L"1", L"2", L"3"});
    ASSERT_TRUE(m_wnd->ReverseChildren(ctrl, row, false));
    EXPECT_EQ((std::vector<std::wstring>{L"3", L"2", L"1"}), ChildTitles(row));
    ASSERT_TRUE(m_wnd->ReverseChildren(ctrl, row, true));
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), ChildTitles(row));
}

// A selection can hold rows, whole groups and recommendations. What matters is which record ids
// reach the channel manager, and in which order.
TEST_F(UpdateCycle, DeletingTheSelectionSkipsRecommendationsButLooksInsideThem) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> a = MakeChannel(1, L"A"), b = MakeChannel(2, L"B"), c = MakeChannel(3, L"C");
    CComPtr<FakeChannel> recommended = MakeChannel(4, L"R", NODE_RECOMMENDED);
    CComPtr<FakeChannel> inside = MakeChannel(5, L"r1");
    const HRPTITEM rowA = AddProgramme(WatchGroupToday, a);
    AddProgramme(WatchGroupToday, b);
    const HRPTITEM yesterday = m_wnd->FindGroupRow(WatchGroupYesterday, true);
    m_wnd->InsertNodes(c, yesterday, RPTI_LAST);
    const HRPTITEM group = m_wnd->FindGroupRow(WatchGroupRecommend, true);
    const HRPTITEM rowR = m_wnd->InsertNodes(recommended, group, RPTI_LAST);
    const HRPTITEM rowInside = m_wnd->InsertNodes(inside, rowR, RPTI_LAST);
    ASSERT_TRUE(rowA && yesterday && rowR && rowInside);
    // Opens the groups and the recommendation, whose children are selected one by one. The group
    // of yesterday stays closed, since it is selected as a whole.
    for (HRPTITEM row : {m_wnd->FindGroupRow(WatchGroupToday, false), group, rowR}) Model().Expand(row, 1, FALSE);
    // Selected are A, yesterday, R and r1. That gives 1 for A, 3 for C through its group and 5 for
    // r1; B was not selected, and R with id 4 is skipped as a recommendation.
    for (HRPTITEM row : {rowA, yesterday, rowR, rowInside}) Model().SelectItem(row, TRUE);

    m_wnd->DeleteSelectedItems(RPTI_ROOT);
    // A selected group gives all its rows; the recommendation stays, its selected child goes.
    EXPECT_EQ((std::vector<long>{1, 3, 5}), m_fake->removedRecords);
}

// Covers the three states a programme row can be in when the list is synchronised again: closed,
// open with a cached list, and open without one.
TEST_F(UpdateCycle, ResynchronisingDropsClosedListsAndRefreshesOpenOnes) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> closed = MakeChannel(1, L"Closed"), cached = MakeChannel(2, L"Cached"), gone = MakeChannel(3, L"Gone");
    const HRPTITEM rowClosed = AddProgramme(WatchGroupToday, closed, {L"c"});
    const HRPTITEM rowCached = AddProgramme(WatchGroupToday, cached, {L"old"});
    const HRPTITEM rowGone = AddProgramme(WatchGroupToday, gone, {L"old"});
    Model().Expand(m_wnd->FindGroupRow(WatchGroupToday, false), 1, FALSE);
    // Cached and Gone are opened while Closed stays shut; it loses its old episodes and has them
    // fetched when it is next opened.
    Model().Expand(rowCached, 1, FALSE);
    Model().Expand(rowGone, 1, FALSE);
    m_fake->cache[{0, 0}] = CComQIPtr<IDispatch>(MakeList(nullptr, {}));  // the watch history
    // Not marked as unexpired, yet the open row takes it at once, unlike a row that is just being
    // opened.
    m_fake->cache[{0, 2}] = CComQIPtr<IDispatch>(Episodes(cached, {L"new"}));

    EXPECT_EQ(1, m_wnd->ResyncExpandedRows());
    EXPECT_EQ(1, m_fake->refreshes);
    EXPECT_TRUE(ChildTitles(rowClosed).empty());
    EXPECT_EQ((std::vector<std::wstring>{L"new"}), ChildTitles(rowCached));
    EXPECT_TRUE(ChildTitles(rowGone).empty());
    // One request in total: the closed row does not ask, the cached one has its list, and just the
    // open row without a cache goes to the host.
    ASSERT_EQ(1u, m_fake->listRequests.size());
    EXPECT_EQ(3, m_fake->listRequests[0].id);
    EXPECT_TRUE(Loading(rowGone));
}

// Scrolling to a row has to open what encloses it, here both the programme and its group. A closed
// recommendation group is the exception and stays closed.
TEST_F(UpdateCycle, BringingARowIntoViewOpensItsGroupsButNotTheRecommendations) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> watched = MakeChannel(1, L"Watched", NODE_CHANNEL);
    CComPtr<FakeChannel> recommended = MakeChannel(2, L"R", NODE_RECOMMENDED);
    const HRPTITEM row = AddProgramme(WatchGroupToday, watched, {L"e1", L"e2"});
    const HRPTITEM episode = Model().GetNextItem(row, RPTGN_CHILD);
    const HRPTITEM group = m_wnd->FindGroupRow(WatchGroupRecommend, true);
    const HRPTITEM rowR = m_wnd->InsertNodes(recommended, group, RPTI_LAST);
    // Closed explicitly, so that the last check cannot pass or fail by the state a new group
    // happens to have.
    Model().Expand(group, 0, FALSE);

    // The target is two levels down, and a row inside a closed parent has no place in the view, so
    // both levels must be open before it can be visible.
    m_wnd->EnsureItemVisible(ctrl, episode);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)));
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(m_wnd->FindGroupRow(WatchGroupToday, false))));
    EXPECT_TRUE(Model().IsItemVisible(Model().GetItemIndex(episode), TRUE));
    m_wnd->EnsureItemVisible(ctrl, rowR);
    EXPECT_FALSE(Model().IsItemExpanded(Model().GetItemIndex(group)));
}

// Checks what the download manager is handed for a row: the episode names, the collection they are
// filed under, the type and the ids.
TEST_F(UpdateCycle, DownloadingAllEpisodesNamesThemByTheirCollection) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeDownloadMgr> manager(new FakeDownloadMgr);
    // The window finds the manager through this contract, so it has to be registered before the
    // first download.
    ASSERT_EQ(S_OK, RegisterHostService(HOST_CONTRACT(L"chDownloadMgr;1"), static_cast<IDownloadMgr*>(manager)));
    // A series with a season catalogue (id 0: its episodes belong to the series) and an extras
    // catalogue (id 5: its own), and a film that stands alone.
    CComPtr<FakeChannel> series = MakeChannel(1, L"Series");
    series->programType = 1;
    CComPtr<FakeChannel> e1 = MakeChannel(11, L"E1"), e2 = MakeChannel(12, L"E2"), x1 = MakeChannel(13, L"X1");
    // The flags show up again as the task's type: flagA 1 gives E1 type 1, flagB 2 gives E2 type
    // 2, and X1 with neither gets 0.
    e1->flagA = 1;
    e2->flagB = 2;
    x1->catalogId = 5;
    // A value found nowhere else in the test, so its arrival in the task shows that it came from
    // the episode itself.
    x1->collectionId = 77;
    x1->disabled = 1;
    CComPtr<FakeCatalog> season = MakeCatalog(0, L"Season", MakeList(nullptr, {e1, e2}));
    season->value = 4;
    CComPtr<FakeCatalog> extras = MakeCatalog(5, L"Extras", MakeList(nullptr, {x1}));
    const HRPTITEM seriesRow = AddProgramme(WatchGroupToday, series);
    m_wnd->InsertNodes(season, seriesRow, RPTI_LAST);
    const HRPTITEM extrasRow = m_wnd->InsertNodes(extras, seriesRow, RPTI_LAST);
    CComPtr<FakeChannel> film = MakeChannel(2, L"Film");
    film->programType = 2;
    const HRPTITEM filmRow = AddProgramme(WatchGroupToday, film, {L"Part"});
    CComPtr<FakeChannel> empty = MakeChannel(3, L"Empty");
    const HRPTITEM emptyRow = AddProgramme(WatchGroupToday, empty);

    struct Case {
        const char* what;
        HRPTITEM row;
        const wchar_t* collection;
        std::vector<std::wstring> names;
        std::vector<long> types;
        int dialogs;
    };
    // Episodes of catalogue 0 get the series name in front, those of catalogue 5 and the film's
    // part do not. The collection is the programme's name even when the download starts from the
    // extras row below it. Without episodes there is neither a task nor a dialog.
    const Case cases[] = {
        {"the series", seriesRow, L"Series", {L"Series - E1", L"Series - E2", L"X1"}, {1, 2, 0}, 1},
        {"its extras alone", extrasRow, L"Series", {L"X1"}, {0}, 1},
        {"a film", filmRow, L"Film", {L"Part"}, {0}, 1},
        {"nothing to download", emptyRow, L"Empty", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager adds to its records and does not reset them, so without this the second case
        // would still see the three tasks of the first.
        manager->tasks.clear();
        manager->dialogs = 0;
        int count = 0;
        m_wnd->DownloadAllEpisodes(ctrl, c.row, &count);
        EXPECT_EQ(static_cast<int>(c.names.size()), count);
        std::vector<std::wstring> names;
        std::vector<long> types;
        for (const FakeDownloadMgr::Task& t : manager->tasks) {
            names.push_back(t.name);
            types.push_back(t.channelType);
            // Checked for each task, so a series with several catalogues cannot end up split over
            // several collections.
            EXPECT_EQ(c.collection, t.collectionName);
        }
        EXPECT_EQ(c.names, names);
        EXPECT_EQ(c.types, types);
        EXPECT_EQ(c.dialogs, manager->dialogs);
    }
    // The episode's own ids and flags go with it.
    manager->tasks.clear();
    int count = 0;
    m_wnd->DownloadAllEpisodes(ctrl, extrasRow, &count);
    ASSERT_EQ(1u, manager->tasks.size());
    const FakeDownloadMgr::Task& task = manager->tasks[0];
    // 13, 5 and 77 are the episode's own numbers; the series above it has id 1.
    EXPECT_EQ(13, task.channelId);
    EXPECT_EQ(5, task.catalogId);
    EXPECT_EQ(77, task.collectionId);
    EXPECT_EQ(1, task.disabled);
}

// --- Row refresh and merge -----------------------------------------------------------------

TEST_F(UpdateCycle, ARowRewrittenFromTheNodeItHoldsKeepsThatNodeAlive) {
    ShowList(LISTTYPE_RECENT);
    FakeChannel* raw = nullptr;
    // The record is shared and outlives the node, so the test can still ask about its fate after
    // the node is destroyed.
    std::shared_ptr<LifeRecord> life;
    HRPTITEM row = nullptr;
    {
        // The block ends the test's own reference. Without it the node would survive a wrong order
        // of release and the test would show nothing.
        CComPtr<FakeChannel> node = MakeChannel(50, L"Before");
        // Keeps the memory after the last release, so that a late use is recorded instead of
        // touching freed memory. Reap at the end gives it back.
        node->keepWhenDestroyed = true;
        raw = node;
        life = node->Life();
        row = AddProgramme(WatchGroupToday, node);
    }
    ASSERT_EQ(1, raw->Refs());  // the row's reference is the last one
    raw->name = L"After";
    // The row is given the very node it holds. Releasing the old one before taking the new would
    // bring the count from 1 to 0 and destroy the node in the middle of the update; taking first
    // goes from 1 to 2 and back to 1.
    ASSERT_TRUE(m_wnd->UpdateRowFromNode(ctrl, row, raw));
    EXPECT_FALSE(life->destroyed);
    EXPECT_FALSE(life->usedAfterDestroyed);
    // Still one reference: a count of 2 would be a leak, and the node would outlive its row.
    EXPECT_EQ(1, raw->Refs());
    EXPECT_EQ(L"After", Model().GetItemText(Model().GetItemIndex(row), 0));
    EXPECT_EQ(static_cast<IDispatch*>(raw), CPlayListUtils::GetRowNode(ctrl, row));
    // With the row goes the last reference, and the node must be destroyed at this point.
    Model().DeleteItem(row, FALSE);
    EXPECT_TRUE(life->destroyed);
    EXPECT_FALSE(life->usedAfterDestroyed);
    // raw may not be used after this line.
    Reap(raw);
}

// The merge works on the rows that are there. What the fresh list no longer has is removed, what
// it still has keeps its row, and what is new goes to the end.
TEST_F(UpdateCycle, ALiveCatalogueMergeKeepsSurvivorsInPlaceAndAppendsWhatIsNew) {
    ShowList(LISTTYPE_RECENT);
    CComPtr<FakeChannel> owner = MakeChannel(60, L"Live");
    const HRPTITEM parent = AddProgramme(WatchGroupToday, owner);
    // Rows now: catalogue A (x, y), catalogue B, channel 1, channel 2, virtual channel sub 7.
    CComPtr<FakeChannel> x = MakeChannel(1001, L"x"), y = MakeChannel(1002, L"y"), z = MakeChannel(1003, L"z");
    CComPtr<FakeCatalog> a = MakeCatalog(81, L"A", MakeList(nullptr, {x, y}));
    CComPtr<FakeCatalog> b = MakeCatalog(82, L"B", MakeList(nullptr, {}));
    CComPtr<FakeChannel> ch1 = MakeChannel(1, L"ch1"), ch2 = MakeChannel(2, L"ch2"), ch3 = MakeChannel(3, L"ch3");
    CComPtr<FakeChannel> v = MakeChannel(70, L"v", NODE_VCHANNEL);
    v->subId = 7;
    // The vector holds bare pointers; the smart pointers above keep the nodes alive during the
    // loop.
    for (IUnknown* node : std::vector<IUnknown*>{a, b, ch1, ch2, v}) m_wnd->InsertNodes(node, parent, RPTI_LAST);
    ASSERT_EQ((std::vector<std::wstring>{L"A", L"B", L"ch1", L"ch2", L"v"}), ChildTitles(parent));
    const HRPTITEM rowA = Model().GetNextItem(parent, RPTGN_CHILD);
    // Opened so that the test can tell a kept row from one that was removed and inserted again,
    // which would lose this state.
    Model().Expand(rowA, 1, FALSE);

    // The fresh list: A with x and z, channel 2, the virtual channel under a new id, channel 3.
    CComPtr<FakeCatalog> a2 = MakeCatalog(81, L"A", MakeList(nullptr, {x, z}));
    // Id and title are new, the sub id 7 is the same. The row is recognised by that sub id and
    // goes on showing its old title v.
    CComPtr<FakeChannel> v2 = MakeChannel(71, L"v2", NODE_VCHANNEL);
    v2->subId = 7;
    CComPtr<FakeList> fresh = MakeList(owner, {a2, ch2, v2, ch3});
    // B and ch1 are missing from the fresh list and go; A, ch2 and v stay in their order, and ch3
    // is appended.
    m_wnd->UpdateLiveNode(ctrl, parent, fresh);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"ch2", L"v", L"ch3"}), ChildTitles(parent));
    // Read through the handle taken before the merge, so the row of A was kept while its own
    // children were merged: y went, z came.
    EXPECT_EQ((std::vector<std::wstring>{L"x", L"z"}), ChildTitles(rowA));
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(rowA)));

    // The same list again changes nothing.
    m_wnd->UpdateLiveNode(ctrl, parent, fresh);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"ch2", L"v", L"ch3"}), ChildTitles(parent));
    EXPECT_EQ((std::vector<std::wstring>{L"x", L"z"}), ChildTitles(rowA));
}

// An answer for a local folder is merged into the rows it already shows, and a sub-folder without
// files loses its row even though the answer still names it.
TEST_F(UpdateCycle, ALocalFolderAnswerMergesByPathAndDropsFoldersThatEmptied) {
    ShowList(LISTTYPE_LOCALFILES);
    CComPtr<FakeLocalFile> f1 = MakeLocalFile(2, L"f1.mp4", L"C:\\v\\f1.mp4", nullptr);
    CComPtr<FakeLocalFile> f2 = MakeLocalFile(3, L"f2.mp4", L"C:\\v\\f2.mp4", nullptr);
    CComPtr<FakeLocalFile> s1 = MakeLocalFile(5, L"s1.mp4", L"C:\\v\\s\\s1.mp4", nullptr);
    CComPtr<FakeLocalFile> sub = MakeLocalFile(4, L"s", L"C:\\v\\s", MakeList(nullptr, {s1}));
    CComPtr<FakeLocalFile> folder = MakeLocalFile(1, L"v", L"C:\\v", MakeList(nullptr, {f1, sub, f2}));
    const HRPTITEM header = m_wnd->InsertSpecialRow(ctrl, RPTI_ROOT, RPTI_LAST, ROW_LOCALFOLDER, 0);
    const HRPTITEM row = m_wnd->InsertLocalFileRow(ctrl, folder, header, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    // The row of the folder does not bring its files along here; they are inserted as a second
    // step.
    m_wnd->InsertNodes(folder->children, row, RPTI_LAST);
    ASSERT_EQ((std::vector<std::wstring>{L"f1.mp4", L"s", L"f2.mp4"}), ChildTitles(row));

    // Now f1 is gone, the sub-folder is empty, f3 is new.
    CComPtr<FakeLocalFile> f3 = MakeLocalFile(6, L"f3.mp4", L"C:\\v\\f3.mp4", nullptr);
    // A new object with the id and path of the old sub-folder but without a list of children,
    // which is how an emptied folder arrives.
    CComPtr<FakeLocalFile> emptied = MakeLocalFile(4, L"s", L"C:\\v\\s", nullptr);
    m_wnd->BeginUpdate(kRecordKindLocal, nullptr, 1);
    EXPECT_TRUE(Loading(row));
    // f1 is missing and s is empty, so both rows go; f2 stays and f3 follows it. The result is 1
    // because the folder has a row.
    EXPECT_EQ(1, m_wnd->EndUpdate(kRecordKindLocal, kOk, 1, MakeList(folder, {emptied, f2, f3}), 0, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"f2.mp4", L"f3.mp4"}), ChildTitles(row));
    // The same files once more: nothing doubles.
    EXPECT_EQ(1, m_wnd->EndUpdate(kRecordKindLocal, kOk, 1, MakeList(folder, {f2, f3}), 0, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"f2.mp4", L"f3.mp4"}), ChildTitles(row));
    // Checked after both answers: the loading state set by BeginUpdate is gone, and the repeated
    // answer, which had no BeginUpdate before it, did not bring it back.
    EXPECT_FALSE(Loading(row));
}

}  // namespace
