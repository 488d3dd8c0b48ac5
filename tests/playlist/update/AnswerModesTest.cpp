// A programme opened in the panel against the stand-in host, whose channel manager answers
// later through the record filters: normally, with a failure, late, twice or never.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "host/ILiveTvFolder.h"
#include "host/IPlayRecordEventFilter.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace {

// The time the window sees for its requests. Tests move it forward by hand, so a timeout passes
// without waiting. It is a global because SetRequestClock takes a plain function, which can't
// carry state of its own.
DWORD g_clock = 5000;
DWORD WINAPI Clock() { return g_clock; }

// Hands the channel manager's update events to the window, as the playlist host does.
class ForwardingFilter : public IPlayRecordEventFilter {
public:
    // The window pointer is borrowed: no reference is held, so the filter has to be taken off the
    // manager before the window goes.
    explicit ForwardingFilter(CPlayListWnd* wnd) : m_wnd(wnd) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(IPlayRecordEventFilter)) return E_NOINTERFACE;
        *out = static_cast<IPlayRecordEventFilter*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    // Only counts and doesn't delete at zero, because the fixture owns the filter through a
    // unique_ptr. Deleting here as well would free it twice.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP OnBeginUpdate(long kind, IUnknown* node, long id) override {
        if (m_wnd) m_wnd->BeginUpdate(kind, node, id);
        return S_OK;
    }
    STDMETHODIMP OnEndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey, long noExpand) override {
        // Counted before the window is called, so a test can show that an answer arrived even if
        // the window ignored it.
        ++endUpdates;
        if (m_wnd) m_wnd->EndUpdate(kind, status, id, nodes, listKey, noExpand);
        return S_OK;
    }

    int endUpdates = 0;

private:
    CPlayListWnd* m_wnd;  // the window under test; outlives the filter's registration
    LONG m_refs = 1;      // the test's own
};

class AnswerModes : public playlist_tests::PlayListFixture {
protected:
    // The clock is put in and set back to 5000 because earlier tests move it on. Then the window's
    // own first request is allowed to finish, and only after that is the filter added, so
    // endUpdates starts at 0 with the test's own requests.
    void SetUp() override {
        PlayListFixture::SetUp();
        if (HasFatalFailure()) return;
        m_wnd->SetRequestClock(&Clock);
        g_clock = 5000;
        // The recent list the new window shows asks for the recommendations; that answer
        // comes before the tests' own.
        ASSERT_TRUE(Settled());
        m_filter.reset(new ForwardingFilter(m_wnd.get()));
        ASSERT_EQ(S_OK, m_manager->AddRecordEventFilter(m_filter.get()));
    }
    void TearDown() override {
        // The manager must drop the filter before the base destroys the window, or a late event
        // would reach a dead pointer. Both are checked because SetUp may have returned before they
        // existed.
        if (m_manager && m_filter) m_manager->RemoveRecordEventFilter(m_filter.get());
        PlayListFixture::TearDown();
    }

    // A programme row under today with its episodes waiting at the host.
    HRPTITEM AddProgramme(long id, const std::vector<std::wstring>& episodes) {
        ChannelNodeValues values;
        values.id = id;
        values.name = L"Programme";
        values.isCollection = true;
        values.subListId = 4;
        CComPtr<IChannelInfo> programme = MakeChannelNode(values);
        std::vector<CComPtr<IDispatch>> nodes;
        // Episode ids are derived from the programme: 71 gives 7101 and 7102, so programmes with
        // different ids don't share episodes.
        long episodeId = id * 100;
        for (const std::wstring& name : episodes) {
            ChannelNodeValues e;
            e.id = ++episodeId;
            e.name = name;
            nodes.push_back(CComQIPtr<IDispatch>(MakeChannelNode(e)));
        }
        // The list is stored under (4, id), the same pair as the programme's subListId and id,
        // which is what a request for its episodes has to name.
        m_manager->SetEpisodes(4, id, CComQIPtr<IDispatch>(programme), nodes);
        m_manager->ExpireList(11, 4, id);
        const HRPTITEM group = m_wnd->FindGroupRow(WatchGroupToday, true);
        return m_wnd->InsertNodes(programme, group, RPTI_LAST);
    }
    // Answers come through the message loop, so a test has to pump before it looks at the result.
    // An answer held back as late, or one that doesn't come, isn't in flight: this returns true
    // while the row is still loading.
    bool Settled() {
        return testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; });
    }
    bool Loading(HRPTITEM row) { return (State(row) & ROWSTATE_LOADING) != 0; }

    std::unique_ptr<ForwardingFilter> m_filter;
};

// Opens a programme, lets the answer come in the way the case says, then closes and opens it once
// more. The number of list requests shows whether the second opening asked again.
TEST_F(AnswerModes, EachWayAnAnswerComesLeavesTheRowRightAndAskableAgain) {
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    struct Case {
        const char* what;
        AnswerMode mode;
        std::wstring children;   // the row's subtree once the answer is in (or the timeout passed)
        int level;
        int requests;            // list requests the two openings sent
    };
    const Case cases[] = {
        {"normal", AnswerMode::kNormal, L"e1,e2", ROWLEVEL_PARENT, 1},
        {"twice", AnswerMode::kTwice, L"e1,e2", ROWLEVEL_PARENT, 1},
        {"failed", AnswerMode::kFail, L"", ROWLEVEL_LEAF, 1},
        {"never", AnswerMode::kNever, L"<failed>", ROWLEVEL_PARENT, 2},
    };
    long id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int requestsBefore = m_manager->listRequests();
        // The id is raised in this call and used in the ones after it, so this line has to stay
        // first. A new id per case keeps the rows and requests of earlier cases apart.
        m_manager->SetAnswerMode(kRecordKindWatch, ++id, c.mode);
        m_manager->SetAnswerMode(11, id, c.mode);
        HRPTITEM row = AddProgramme(id, {L"e1", L"e2"});
        ASSERT_NE(nullptr, row);
        m_wnd->ExpandItem(&Ctrl(), row, 1, false);
        ASSERT_TRUE(Settled());
        if (c.mode == AnswerMode::kNever) {
            // Pumping is over and the row still waits. The clock then moves on by the full
            // timeout, and the explicit call expires the request.
            EXPECT_TRUE(Loading(row));
            g_clock += CPendingListRequests::kDefaultTimeout;
            m_wnd->ExpireOverdueRequests();
        }
        // Looked up again by id, so the checks don't depend on the handle surviving the answer.
        row = m_wnd->FindRowById(id, false);
        ASSERT_NE(nullptr, row);
        EXPECT_FALSE(Loading(row));
        std::wstring children = Tree(row);
        // The fetch-failed row is recognised by its type and not by its text; the mark written
        // here just makes it comparable with the table.
        if (Model().GetNextItem(row, RPTGN_CHILD) &&
            CPlayListUtils::GetNodeType(&Ctrl(), Model().GetNextItem(row, RPTGN_CHILD)) == ROW_FETCHFAILED)
            children = L"<failed>";
        EXPECT_EQ(c.children, children);
        EXPECT_EQ(c.level, Level(row));
        // Opening it again after a lapse asks again; after an answer it does not.
        m_wnd->ExpandItem(&Ctrl(), row, 0, false);
        m_wnd->ExpandItem(&Ctrl(), row, 1, false);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(c.requests, m_manager->listRequests() - requestsBefore);
    }
}

// The same idea for local folders: after files have come, another opening is answered from the
// rows already there, and after a timeout it must ask the host again. Here folder refreshes are
// counted.
TEST_F(AnswerModes, AFolderWhoseFilesNeverComeCanBeOpenedAgain) {
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    struct Case {
        const char* what;
        AnswerMode mode;
        std::wstring children;
        int refreshes;  // folder refreshes the two openings asked for
    };
    const Case cases[] = {
        {"normal", AnswerMode::kNormal, L"a.mp4,b.mp4", 1},
        {"twice", AnswerMode::kTwice, L"a.mp4,b.mp4", 1},
        {"never", AnswerMode::kNever, L"<failed>", 2},
    };
    long id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager->SetAnswerMode(kRecordKindLocal, ++id, c.mode);
        LocalFileValues folderValues;
        folderValues.id = id;
        folderValues.name = L"Videos";
        folderValues.path = L"C:\\videos" + std::to_wstring(id);
        folderValues.folder = true;
        std::vector<CComPtr<IDispatch>> files;
        for (const wchar_t* name : {L"a.mp4", L"b.mp4"}) {
            LocalFileValues file;
            // The increment binds before the product, and the shared id moves on with each file:
            // folder 41 gets files 420 and 430, the next folder is 44. Ids therefore don't repeat
            // between cases.
            file.id = ++id * 10;
            file.name = name;
            file.path = folderValues.path + L"\\" + name;
            // Has to come from folderValues, because id itself has been raised for the files by
            // now.
            file.parentId = folderValues.id;
            files.push_back(CComQIPtr<IDispatch>(NewLocalFileNode(file)));
        }
        CComPtr<CLocalFileNodeStandin> folder = NewLocalFolderNode(folderValues, files);
        const int refreshesBefore = m_manager->folderRefreshes();
        const HRPTITEM header = m_wnd->InsertSpecialRow(&Ctrl(), RPTI_ROOT, RPTI_LAST, ROW_LOCALFOLDER, 0);
        HRPTITEM row = m_wnd->InsertLocalFileRow(&Ctrl(), folder, header, RPTI_LAST, 0);
        ASSERT_NE(nullptr, row);
        // The header row is opened through the model, since just the folder row's opening is meant
        // to go through the window and ask for files.
        Model().Expand(header, 1, FALSE);
        m_wnd->ExpandItem(&Ctrl(), row, 1, false);
        ASSERT_TRUE(Settled());
        if (c.mode == AnswerMode::kNever) {
            EXPECT_TRUE(Loading(row));
            g_clock += CPendingListRequests::kDefaultTimeout;
            m_wnd->ExpireOverdueRequests();
        }
        EXPECT_FALSE(Loading(row));
        std::wstring children = Tree(row);
        const HRPTITEM first = Model().GetNextItem(row, RPTGN_CHILD);
        if (first && CPlayListUtils::GetNodeType(&Ctrl(), first) == ROW_FETCHFAILED) children = L"<failed>";
        EXPECT_EQ(c.children, children);
        m_wnd->ExpandItem(&Ctrl(), row, 0, false);
        m_wnd->ExpandItem(&Ctrl(), row, 1, false);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(c.refreshes, m_manager->folderRefreshes() - refreshesBefore);
    }
}

// Opening a channel whose guide is outdated must start a fetch. When it is answered the row shows
// its days; when it fails, a placeholder. In both cases the row ends up open, not loading and with
// nothing pending.
TEST_F(AnswerModes, AnOutdatedGuideIsFetchedAndAFailedOneLeavesThePlaceholder) {
    m_wnd->FilterList(LISTTYPE_LIVETV, true);
    struct Case {
        const char* what;
        AnswerMode mode;
        bool placeholder;  // the fetch failed: the row shows only the placeholder
    };
    const Case cases[] = {{"fetched", AnswerMode::kNormal, false}, {"failed", AnswerMode::kFail, true}};
    long id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TvChannelValues values;
        values.id = ++id;
        values.name = L"Channel" + std::to_wstring(id);
        values.outdated = true;  // the guide the host holds must be fetched again
        SYSTEMTIME today{};
        GetLocalTime(&today);
        // Builds the date as a number, for example 2000 * 10000 + 3 * 100 + 9 = 20000309. The hour
        // is changed after this, which doesn't affect it.
        values.date = today.wYear * 10000 + today.wMonth * 100 + today.wDay;
        today.wHour = 8;
        today.wMinute = today.wSecond = today.wMilliseconds = 0;
        DATE morning = 0;
        SystemTimeToVariantTime(&today, &morning);
        values.programmes = MakeGuideDay(morning, {60, 60}, L"P");
        // A DATE counts in days, so 0.5 is twelve hours: the server's time is 20:00 on the day
        // whose guide starts at 08:00.
        m_manager->SetServerTime(morning + 0.5);
        m_manager->SetGuideDays(id, 0, 0);
        CComPtr<CTvChannelStandin> channel = NewTvChannel(values);
        m_manager->SetTvFolders({CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(
            NewLiveTvFolder(L"CCTV", {CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(channel.p))}).p))});
        m_manager->RequestTvChannels();
        // The channel list arrives as an event too, so the folder view can't be built from it
        // until pumping is done.
        ASSERT_TRUE(Settled());
        m_wnd->BuildFolderView();
        const HRPTITEM row = RowAt(L"CCTV/" + values.name);
        ASSERT_NE(nullptr, row);
        m_manager->SetAnswerMode(kRecordKindGuide, id, c.mode);

        m_wnd->ExpandItem(&Ctrl(), row, 1, false);
        ASSERT_FALSE(m_manager->requestedGuides().empty());
        EXPECT_EQ(id, m_manager->requestedGuides().back());
        // Checked before pumping: the opening returns with the request under way, and the answer
        // comes later.
        EXPECT_TRUE(Loading(row));
        // Must be changed before the answer is pumped in, so that the window finds a current guide
        // when it reads the channel. The failed case does the same and still expects the
        // placeholder, so the answer's status decides and not this flag.
        channel->values().outdated = false;  // what the fetch brings
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(Loading(row));
        const HRPTITEM first = Model().GetNextItem(row, RPTGN_CHILD);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(c.placeholder ? ROW_EPGPLACEHOLDER : ROW_EPGDAY, CPlayListUtils::GetNodeType(&Ctrl(), first));
        EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)));
        EXPECT_EQ(nullptr, m_wnd->TakePendingGuide(id).first);
    }
}

// An answer is held back, the row that asked is deleted, and then the answer is let through. The
// window must cope with a request whose row no longer exists.
TEST_F(AnswerModes, ALateAnswerForARowThatWentChangesNothing) {
    m_wnd->FilterList(LISTTYPE_FAVORITES, true);
    m_manager->SetAnswerMode(11, CChannelManagerStandin::kAnyId, AnswerMode::kLate);
    m_manager->SetAnswerMode(kRecordKindWatch, CChannelManagerStandin::kAnyId, AnswerMode::kLate);
    // The favourites ask for a programme's episodes when it is to be downloaded.
    const HRPTITEM row = AddProgramme(90, {L"e1"});
    m_wnd->StartItemDownload(&Ctrl(), row, 90, 4, false, false);
    ASSERT_TRUE(Settled());
    // Proves that the download did ask for the episodes and that the answer is still held back.
    EXPECT_TRUE(Loading(row));
    const std::wstring before = Tree();
    Model().DeleteItem(row, FALSE);
    const std::wstring without = Tree();
    // Makes sure the deletion showed in the tree text; otherwise the last comparison would prove
    // nothing.
    ASSERT_NE(before, without);
    EXPECT_EQ(1u, m_manager->ReleaseLateAnswers());
    ASSERT_TRUE(Settled());
    // The answer did reach the window, so the unchanged tree is the result of handling it and not
    // of its absence.
    EXPECT_EQ(1, m_filter->endUpdates);
    EXPECT_EQ(without, Tree());
}

}  // namespace
