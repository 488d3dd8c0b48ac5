// The local files list's cloud view over the stand-in record and cloud services: the rows and
// their upload marks, the root and folder listings answered later through the cloud topics
// (also late, twice, never or failed), imports, failed uploads, playing, and cloud texts of
// the wrong shape.
#include <windows.h>
#include <oleauto.h>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ICloudTaskInfo.h"
#include "host/IHostObserverService.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "standins/host/SidePanelPageStandin.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace playlist_tests {
namespace {

const char* const kCloudTopics[] = {"CloudVod-BeginUpdate",       "CloudVod-EndUpdate-Failed",
                                    "CloudVod-EndUpdate-Succeed", "CloudVod-EndImport-Succeed",
                                    "CloudVod-EndImport-Failed",  "CloudVod-GetFaillist-Add",
                                    "cloudvod_upload",            "cloudvod_videosystem"};
const std::wstring kRootListing = std::wstring(L"ListFolder ") + kCloudRootPath + L" -9999";

// Hands the host's topics to the window as the playlist host does.
class TopicForwarder : public RefCounted<IObserver> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IObserver))) return E_NOINTERFACE;
        *out = static_cast<IObserver*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE Observe(IUnknown* subject, const char* topic, const wchar_t* data) override {
        if (window) window->OnHostTopic(subject, topic, data);
        return S_OK;
    }
    CPlayListWnd* window = nullptr;
};

DWORD g_now = 1000;
DWORD WINAPI TestClock() { return g_now; }

class CloudList : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        if (HasFatalFailure()) return;
        g_now = 1000;
        m_records = InstalledRecordService();
        ASSERT_NE(nullptr, m_records);
        InstallPage();
        m_forwarder.Attach(new TopicForwarder());
        for (const char* topic : kCloudTopics) ASSERT_EQ(S_OK, AddHostObserver(topic, m_forwarder, 0));
        RecreateWindow();
    }
    void TearDown() override {
        if (m_forwarder) {
            m_forwarder->window = nullptr;
            for (const char* topic : kCloudTopics) RemoveHostObserver(topic, m_forwarder);
        }
        m_forwarder.Release();
        m_page.Release();
        PlayListFixture::TearDown();
    }
    void RecreateWindow() {
        PlayListFixture::RecreateWindow();
        m_wnd->SetRequestClock(&TestClock);
        if (m_forwarder) m_forwarder->window = m_wnd.get();
    }

    // The side panel's page: the mode flag and a log of its page calls.
    void InstallPage() {
        m_page = InstallSidePanelPage(&m_pageState);
        ASSERT_NE(nullptr, m_page);
    }
    bool& CloudMode() { return m_pageState->localToCloud; }

    static CComPtr<CCloudTaskNodeStandin> Task(long id, const std::wstring& name, bool folder,
                                               long status = kCloudStatusDone) {
        CloudTaskValues v;
        v.id = id;
        v.name = name;
        v.pathId = L"p" + std::to_wstring(id);
        v.fileId = L"f" + std::to_wstring(id);
        v.channelId = 500 + id;
        v.folder = folder;
        v.status = status;
        return NewCloudTaskNode(v);
    }
    static CComPtr<IDispatch> Node(CCloudTaskNodeStandin* task) {
        return CComPtr<IDispatch>(static_cast<ICloudTaskInfo*>(task));
    }
    bool Settle() {
        return testing_support::PumpUntil([&] { return m_records->eventsInFlight() == 0; });
    }
    size_t Count(const std::wstring& line) const {
        const auto& calls = m_records->calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), line));
    }
    size_t PageCount(const wchar_t* line) const {
        const std::vector<std::wstring>& calls = m_pageState->calls;
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), std::wstring(line)));
    }
    std::wstring NameGroup() {
        std::wstring title;
        m_wnd->GetGroupTitle(NameGroupNormal, &title);
        return title;
    }
    // The cloud view shown over a root of folder 1 ("Films": a, b, c once listed) and file 2.
    void ShowRootWithFolder() {
        m_folder = Task(1, L"Films", true);
        m_file = Task(2, L"clip", false, kCloudStatusUploading);
        m_records->SetListing(kCloudRootId, nullptr, {Node(m_folder), Node(m_file)});
        m_records->SetListing(1, m_folder,
                              {Node(Task(13, L"c", false)), Node(Task(11, L"a", false)), Node(Task(12, L"b", false))});
        CloudMode() = true;
        m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(NameGroup() + L"{Films,clip}", Tree());
    }
    UINT CloudBits(HRPTITEM row) { return State(row) & ROWSTATE_CLOUD_ALL; }

    CRecordServiceStandin* m_records = nullptr;
    CComPtr<CScriptObjectStandin> m_page;
    CComPtr<TopicForwarder> m_forwarder;
    std::shared_ptr<SidePanelPageState> m_pageState;
    CComPtr<CCloudTaskNodeStandin> m_folder, m_file;
};

// Each task status gives its one mark at insertion; every later status replaces it, and a
// status without a mark leaves the row as it was (the playing mark always stays).
TEST_F(CloudList, EveryStatusGivesOneExclusiveMark) {
    struct Case { long status; UINT bit; };
    const Case cases[] = {
        {0, ROWSTATE_CLOUD_UPLOADING}, {3, ROWSTATE_CLOUD_UPLOADING},   {4, ROWSTATE_CLOUD_PAUSED},
        {5, ROWSTATE_CLOUD_UPLOADFAILED}, {8, ROWSTATE_CLOUD_STATUS8}, {2, ROWSTATE_CLOUD_IMPORTFAILED},
        {6, ROWSTATE_CLOUD_STATUS6},   {1, 0}, {7, 0}, {-1, 0}, {9, 0}, {100, 0},
    };
    for (const Case& first : cases) {
        for (const Case& next : cases) {
            SCOPED_TRACE(testing::Message() << "status " << first.status << " then " << next.status);
            Model().DeleteAllItems();
            CComPtr<CCloudTaskNodeStandin> task = Task(7, L"t", false, first.status);
            const ULONG unlisted = RefCount(static_cast<ICloudTaskInfo*>(task.p));
            const HRPTITEM row = m_wnd->InsertNodes(Node(task), RPTI_ROOT, RPTI_LAST);
            ASSERT_NE(nullptr, row);
            EXPECT_EQ(first.bit, CloudBits(row));
            EXPECT_EQ(ROWLEVEL_LEAF, Level(row));
            EXPECT_EQ(507u, Key(row));
            CPlayListUtils::SetRowStateBits(&Ctrl(), row, ROWSTATE_PLAYING, false);
            EXPECT_EQ(next.bit != 0, m_wnd->SetCloudRowStatus(row, next.status));
            EXPECT_EQ(next.bit ? next.bit : first.bit, CloudBits(row));
            EXPECT_TRUE(State(row) & ROWSTATE_PLAYING);
            EXPECT_EQ(unlisted + 1, RefCount(static_cast<ICloudTaskInfo*>(task.p)));  // the row's one
            Model().DeleteItem(row, FALSE);
            EXPECT_EQ(unlisted, RefCount(static_cast<ICloudTaskInfo*>(task.p)));
        }
    }
}

// The upload-status topic: the record service hears the status read from the text, and the
// row with that task id gets its mark. An unknown task status is no status: the service is
// told -1 and the row keeps the mark it had.
TEST_F(CloudList, UploadStatusTopicMarksTheTaskRow) {
    ShowRootWithFolder();
    const HRPTITEM clip = RowAt(NameGroup() + L"/clip");
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(ROWSTATE_CLOUD_UPLOADING, CloudBits(clip));
    struct Case { long taskStatus, status; long told; UINT bit; };
    const Case cases[] = {
        {0, 40, 4, ROWSTATE_CLOUD_PAUSED},       {1, 40, 3, ROWSTATE_CLOUD_UPLOADING},
        {3, 0, 5, ROWSTATE_CLOUD_UPLOADFAILED},  {2, 100, 8, ROWSTATE_CLOUD_STATUS8},
        {9, 10, -1, ROWSTATE_CLOUD_STATUS8},     {-1, 10, -1, ROWSTATE_CLOUD_STATUS8},
        {5, 50, 3, ROWSTATE_CLOUD_UPLOADING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "taskStatus " << c.taskStatus << " status " << c.status);
        const size_t before = Count(L"Status p2 " + std::to_wstring(c.told));
        m_records->SendUploadStatus(L"p2", c.taskStatus, c.status);
        EXPECT_EQ(before + 1, Count(L"Status p2 " + std::to_wstring(c.told)));
        EXPECT_EQ(c.bit, CloudBits(clip));
    }
    EXPECT_EQ(NameGroup() + L"{Films,clip}", Tree());
}

// Cloud texts of the wrong shape at every level change no row and tell the services nothing.
TEST_F(CloudList, CloudTextsOfTheWrongShapeChangeNothing) {
    ShowRootWithFolder();
    const HRPTITEM clip = RowAt(NameGroup() + L"/clip");
    ASSERT_NE(nullptr, clip);
    const std::wstring tree = Tree();
    const size_t callsBefore = m_records->calls().size();
    struct Case { const char* topic; const wchar_t* data; };
    const Case cases[] = {
        {"cloudvod_upload", nullptr},
        {"cloudvod_upload", L""},
        {"cloudvod_upload", L"not json"},
        {"cloudvod_upload", L"[{\"path\":\"p2\",\"taskStatus\":3}]"},
        {"cloudvod_upload", L"{\"result\":{\"path\":\"p2\",\"taskStatus\":3}}"},
        {"cloudvod_upload", L"{\"result\":\"p2\"}"},
        {"cloudvod_upload", L"{\"result\":[]}"},
        {"cloudvod_upload", L"{\"result\":[\"p2\",3]}"},
        {"cloudvod_upload", L"{\"result\":[[{\"path\":\"p2\",\"taskStatus\":3}]]}"},
        {"cloudvod_upload", L"{\"result\":[{\"path\":\"p2\",\"taskStatus\":3}"},
        {"cloudvod_videosystem", L"{\"task\":[\"import\"]}"},
        {"cloudvod_videosystem", L"[\"import\"]"},
        {"cloudvod_videosystem", L"{\"task\":"},
        {"CloudVod-BeginUpdate", L"folder"},
        {"CloudVod-EndUpdate-Failed", L""},
        {"CloudVod-EndUpdate-Succeed", nullptr},
        {"CloudVod-EndImport-Failed", nullptr},
        {"CloudVod-GetFaillist-Add", L"p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.topic << " " << (c.data ? c.data : L"(null)"));
        NotifyHostTopic(nullptr, c.topic, c.data);
        EXPECT_EQ(tree, Tree());
        EXPECT_EQ(ROWSTATE_CLOUD_UPLOADING, CloudBits(clip));
        EXPECT_EQ(0u, State(RowAt(NameGroup() + L"/Films")) & ROWSTATE_LOADING);
    }
    EXPECT_EQ(callsBefore, m_records->calls().size());
    // A task of the wrong kind in a folder's listing is skipped, the others come.
    ChannelNodeValues stray;
    stray.id = 77;
    stray.name = L"stray";
    m_records->SetListing(1, m_folder, {Node(Task(11, L"a", false)), CComPtr<IDispatch>(MakeChannelNode(stray).p),
                                        Node(Task(12, L"b", false))});
    m_wnd->ExpandItem(&Ctrl(), RowAt(NameGroup() + L"/Films"), 1, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NameGroup() + L"{Films{a,b},clip}", Tree());
}

// The cloud view lists the root once, shows the loading page meanwhile, and builds the tasks
// grouped by name when the listing comes; shown again, it builds from what the service holds.
TEST_F(CloudList, ShowingTheViewListsTheRootOnce) {
    // The service reloads what it holds at once: the rows come, and the root is listed anew.
    ShowRootWithFolder();
    EXPECT_EQ(1u, Count(L"Reload"));
    EXPECT_EQ(1u, Count(kRootListing));
    EXPECT_EQ(0u, PageCount(L"ShowCloudLoading"));
    EXPECT_EQ(VIEWMODE_NAME, m_wnd->GetViewMode());
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NameGroup() + L"{Films,clip}", Tree());
    EXPECT_EQ(1u, Count(kRootListing));
    // A new window shows the loading page and lists the root before it builds anything.
    RecreateWindow();
    m_records->SetAnswerMode(kCloudRootId, AnswerMode::kLate);
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    EXPECT_EQ(1u, PageCount(L"ShowCloudLoading"));
    EXPECT_EQ(2u, Count(kRootListing));
    EXPECT_EQ(L"", Tree());
    m_records->ReleaseLateAnswers();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NameGroup() + L"{Films,clip}", Tree());
    // Without the page the mode reads as off: the local files are shown, nothing is listed.
    UnregisterHostService(kSidePanelPageName);
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(2u, Count(kRootListing));
    EXPECT_EQ(nullptr, RowAt(NameGroup() + L"/Films"));
}

// A root listing that never comes lapses like every pending request: the loading page gives
// way, the rows stay, and the root is asked again.
TEST_F(CloudList, RootListingThatNeverComesIsAskedAgain) {
    ShowRootWithFolder();
    m_records->SetAnswerMode(kCloudRootId, AnswerMode::kNever);
    m_wnd->RequestCloudRoot();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(2u, Count(kRootListing));
    m_wnd->RequestCloudRoot();  // still on its way: not sent again
    EXPECT_EQ(2u, Count(kRootListing));
    const size_t emptyChecks = PageCount(L"CheckShowEmptyPage");
    g_now += CPendingListRequests::kDefaultTimeout;
    m_wnd->ExpireOverdueRequests();
    EXPECT_EQ(emptyChecks + 1, PageCount(L"CheckShowEmptyPage"));
    EXPECT_EQ(NameGroup() + L"{Films,clip}", Tree());
    m_wnd->RequestCloudRoot();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(3u, Count(kRootListing));
    // The root timer's tick asks as well once nothing is on its way.
    m_records->SetAnswerMode(kCloudRootId, AnswerMode::kNormal);
    g_now += CPendingListRequests::kDefaultTimeout;
    m_wnd->ExpireOverdueRequests();
    SendMessageW(m_wnd->m_hWnd, WM_TIMER, 0xA8, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(4u, Count(kRootListing));
    EXPECT_EQ(NameGroup() + L"{Films,clip}", Tree());
}

// A folder's listing: loading while it comes, then its files sorted by name (two stay in the
// order they came); a failure shows the retry row and can be asked again; an answer told twice
// adds nothing twice; an answer for a row that went changes nothing.
TEST_F(CloudList, FolderListingsAnsweredEveryWay) {
    ShowRootWithFolder();
    const std::wstring films = NameGroup() + L"/Films";
    m_records->SetAnswerMode(1, AnswerMode::kLate);
    m_wnd->ExpandItem(&Ctrl(), RowAt(films), 1, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(1u, Count(L"ListFolder p1 1"));
    EXPECT_TRUE(State(RowAt(films)) & ROWSTATE_LOADING);
    m_records->ReleaseLateAnswers();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NameGroup() + L"{Films{a,b,c},clip}", Tree());
    EXPECT_FALSE(State(RowAt(films)) & ROWSTATE_LOADING);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(RowAt(films))));

    // Told twice: the second answer replaces the first.
    m_folder->SetChildren({Node(Task(12, L"b", false)), Node(Task(11, L"a", false))});  // two keep their order
    NotifyHostTopic(Node(m_folder), "CloudVod-EndUpdate-Succeed", L"1");
    NotifyHostTopic(Node(m_folder), "CloudVod-EndUpdate-Succeed", L"1");
    EXPECT_EQ(NameGroup() + L"{Films{b,a},clip}", Tree());

    // Failed: the retry row, and the folder can be asked again.
    m_records->SetAnswerMode(1, AnswerMode::kFail);
    m_folder->values().loaded = false;
    m_wnd->ExpandItem(&Ctrl(), RowAt(films), 0, false);
    m_wnd->ExpandItem(&Ctrl(), RowAt(films), 1, false);
    ASSERT_TRUE(Settle());
    const HRPTITEM folder = RowAt(films);
    const HRPTITEM retry = Model().GetNextItem(folder, RPTGN_CHILD);
    ASSERT_NE(nullptr, retry);
    EXPECT_EQ(ROW_FETCHFAILED, CPlayListUtils::GetNodeType(&Ctrl(), retry));
    EXPECT_EQ(1, Model().GetChildCount(folder, FALSE));
    EXPECT_FALSE(State(folder) & ROWSTATE_LOADING);
    EXPECT_FALSE(m_wnd->IsRequestPending(1, 0, false, true));

    // Late, for a row that is gone: nothing changes.
    m_records->SetAnswerMode(1, AnswerMode::kLate);
    m_wnd->ExpandItem(&Ctrl(), folder, 0, false);
    m_wnd->ExpandItem(&Ctrl(), folder, 1, false);
    ASSERT_TRUE(Settle());
    m_wnd->DeleteItem(folder, -1);
    const std::wstring tree = Tree();
    m_records->ReleaseLateAnswers();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(tree, Tree());
}

// A folder listing that never comes lapses: the row stops loading, shows the retry row, and
// opening it again asks anew.
TEST_F(CloudList, FolderListingThatNeverComesShowsTheRetryRow) {
    ShowRootWithFolder();
    const std::wstring films = NameGroup() + L"/Films";
    m_records->SetAnswerMode(1, AnswerMode::kNever);
    m_wnd->ExpandItem(&Ctrl(), RowAt(films), 1, false);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(State(RowAt(films)) & ROWSTATE_LOADING);
    g_now += CPendingListRequests::kDefaultTimeout;
    m_wnd->ExpireOverdueRequests();
    const HRPTITEM folder = RowAt(films);
    EXPECT_FALSE(State(folder) & ROWSTATE_LOADING);
    const HRPTITEM retry = Model().GetNextItem(folder, RPTGN_CHILD);
    ASSERT_NE(nullptr, retry);
    EXPECT_EQ(ROW_FETCHFAILED, CPlayListUtils::GetNodeType(&Ctrl(), retry));
    m_records->SetAnswerMode(1, AnswerMode::kNormal);
    m_wnd->ExpandItem(&Ctrl(), folder, 0, false);
    m_wnd->ExpandItem(&Ctrl(), folder, 1, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(2u, Count(L"ListFolder p1 1"));
    EXPECT_EQ(NameGroup() + L"{Films{a,b,c},clip}", Tree());
}

// Playing a folder row that has no listing yet lists it and plays its first file when the
// listing comes; a file that exists on disk plays from disk.
TEST_F(CloudList, PlayingAFolderWaitsForItsListing) {
    CComPtr<CPlayerStandin> player = InstallPlayer();
    ASSERT_NE(nullptr, player);
    ShowRootWithFolder();
    const std::wstring films = NameGroup() + L"/Films";
    m_wnd->PlayCloudItem(&Ctrl(), RowAt(films));
    EXPECT_EQ(1u, Count(L"ListFolder p1 1"));
    const PlayerCallLog& calls = player->calls();
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"PlayLocal 103 0 0") == calls.end());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(NameGroup() + L"{Films{a,b,c},clip}", Tree());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"info.AddOnlineItem 0 511 0 0") != calls.end());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"item.SetCloudTaskId 11") != calls.end());
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), L"PlayLocal 103 0 0"));

    // A task whose file id names a file on disk plays that file.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"cloud-play-test.mp4";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    m_file->values().fileId = path;
    player->ClearCalls();
    m_wnd->PlayCloudItem(&Ctrl(), RowAt(NameGroup() + L"/clip"));
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), L"info.AddLocalItem " + path) != calls.end());
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), L"PlayLocal 103 0 0"));
    DeleteFileW(path.c_str());
}

// What the player plays from disk is marked in the cloud view on the task of that file, both
// when the player reports it and when the playing mark is asked for again.
TEST_F(CloudList, AFilePlayingFromDiskMarksItsTask) {
    CComPtr<CPlayerStandin> player = InstallPlayer();
    ASSERT_NE(nullptr, player);
    ShowRootWithFolder();
    const std::wstring path = L"C:\\videos\\clip.mp4";
    m_file->values().fileId = path;
    player->SetPlaying(0, 2, L"");
    player->SetPlayingItem(true, true);
    player->SetPlayingLocal(path, 2);
    const HRPTITEM clip = RowAt(NameGroup() + L"/clip");
    ASSERT_NE(nullptr, clip);
    m_wnd->MarkPlayingCloud();
    EXPECT_TRUE(State(clip) & ROWSTATE_PLAYING);
    EXPECT_FALSE(State(RowAt(NameGroup() + L"/Films")) & ROWSTATE_PLAYING);

    m_wnd->SetPlayingLocalFile(CComBSTR(L"C:\\videos\\other.mp4"), RPTI_ROOT, false);
    EXPECT_FALSE(State(clip) & ROWSTATE_PLAYING) << "another file takes the mark away";
    EXPECT_EQ(1, m_wnd->SetPlayingLocalFile(CComBSTR(path.c_str()), RPTI_ROOT, false));
    EXPECT_TRUE(State(clip) & ROWSTATE_PLAYING);
}

// Imports: the root path rebuilds the view by name and switches the mode on; a new task joins
// its group; a failed import leaves its row's files; failed uploads are listed once.
TEST_F(CloudList, ImportsAndFailedUploads) {
    ShowRootWithFolder();
    m_wnd->ExpandItem(&Ctrl(), RowAt(NameGroup() + L"/Films"), 1, false);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(NameGroup() + L"{Films{a,b,c},clip}", Tree());

    m_wnd->SortListEx(LISTTYPE_LOCALFILES, VIEWMODE_CREATEDATE);
    ASSERT_TRUE(Settle());
    NotifyHostTopic(nullptr, "CloudVod-EndImport-Succeed", kCloudRootPath);
    EXPECT_EQ(VIEWMODE_NAME, m_wnd->GetViewMode());
    EXPECT_TRUE(CloudMode());
    EXPECT_EQ(1u, PageCount(L"SetLocalToCloudList -1"));
    EXPECT_NE(nullptr, RowAt(L"clip"));
    EXPECT_NE(nullptr, RowAt(L"Films"));

    // Back to the grouped view; a new task imported joins the name group.
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    ASSERT_TRUE(Settle());
    CComPtr<CCloudTaskNodeStandin> fresh = Task(3, L"new", false, kCloudStatusWaiting);
    NotifyHostTopic(Node(fresh), "CloudVod-EndImport-Succeed", L"p3");
    const HRPTITEM added = RowAt(NameGroup() + L"/new");
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(ROWSTATE_CLOUD_UPLOADING, CloudBits(added));
    EXPECT_EQ(1u, PageCount(L"HideCloudVodTip"));
    NotifyHostTopic(Node(fresh), "CloudVod-EndImport-Succeed", L"p3");  // again: still one row
    // The folder's files come with it as the service holds them.
    EXPECT_EQ(NameGroup() + L"{new,Films{c,a,b},clip}", Tree());

    // A failed import of the folder keeps what the folder shows.
    NotifyHostTopic(nullptr, "CloudVod-EndImport-Failed", L"p1");
    EXPECT_EQ(NameGroup() + L"{new,Films{c,a,b},clip}", Tree());

    // Failed uploads under the folder, told twice, come once.
    CComPtr<CNodeCollectionStandin> failed =
        NewNodeCollection({Node(Task(21, L"x", false, kCloudStatusUploadFailed)), Node(Task(22, L"y", false))});
    NotifyHostTopic(static_cast<INodeCollection*>(failed.p), "CloudVod-GetFaillist-Add", L"p1");
    NotifyHostTopic(static_cast<INodeCollection*>(failed.p), "CloudVod-GetFaillist-Add", L"p1");
    EXPECT_EQ(NameGroup() + L"{new,Films{c,a,b,x,y},clip}", Tree());
    EXPECT_EQ(ROWSTATE_CLOUD_UPLOADFAILED, CloudBits(RowAt(NameGroup() + L"/Films/x")));
    NotifyHostTopic(static_cast<INodeCollection*>(failed.p), "CloudVod-GetFaillist-Add", L"nothere");
    EXPECT_EQ(NameGroup() + L"{new,Films{c,a,b,x,y},clip}", Tree());
}

// Logout switches the mode off and lets the cloud service forget the user; the cloud topics
// change nothing while another list is shown.
TEST_F(CloudList, LogoutAndOtherLists) {
    ShowRootWithFolder();
    m_wnd->OnLoginChanged(false);
    EXPECT_FALSE(CloudMode());
    EXPECT_EQ(1, m_records->cloud()->logouts());
    m_records->SetLocalToCloud(true, true);
    m_wnd->OnLoginChanged(true);
    EXPECT_TRUE(CloudMode());

    m_wnd->FilterList(LISTTYPE_RECENT, true);
    ASSERT_TRUE(Settle());
    const std::wstring tree = Tree();
    NotifyHostTopic(nullptr, "CloudVod-EndImport-Succeed", kCloudRootPath);
    NotifyHostTopic(nullptr, "CloudVod-EndUpdate-Failed", L"-9999");
    EXPECT_EQ(tree, Tree());
    EXPECT_EQ(LISTTYPE_RECENT, m_wnd->GetListType());
}

}  // namespace
}  // namespace playlist_tests
