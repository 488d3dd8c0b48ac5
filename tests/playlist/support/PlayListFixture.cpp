#include "tests/playlist/support/PlayListFixture.h"

#include "playlist/PlayListMarks.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/ubex/Ubex.h"
#include "standins/zoralib/ZoraStandin.h"

namespace playlist_tests {
namespace {

// The mark files the window reads when made and writes when it goes: each test starts
// without marks and leaves none.
void DeleteMarkFiles() {
    for (const wchar_t* name : {kReverseMarksFile, kWatchedMarksFile}) {
        const std::wstring path = CPlayListMarks::FilePath(name);
        if (!path.empty()) DeleteFileW(path.c_str());
    }
}

}  // namespace

// A failed ASSERT leaves this method early, yet gtest still calls TearDown, which therefore has to
// cope with members that were never set.
void PlayListFixture::SetUp() {
    ASSERT_NE(nullptr, m_frame.hwnd());
    ZoraStandinSetAllUserAppData(m_dataFolder.path().c_str());
    ASSERT_EQ(S_OK, UbexStartup());
    m_mainWindow = host_standins::InstallMainWindow();
    m_statistics = host_standins::InstallStatistics();
    m_dlna = host_standins::InstallDlnaService();
    ASSERT_EQ(S_OK, host_standins::RegisterChannelManagerFactory());
    m_manager = host_standins::InstalledChannelManager();
    ASSERT_NE(nullptr, m_manager);
    DeleteMarkFiles();
    RecreateWindow();
}

void PlayListFixture::TearDown() {
    // The window writes its marks as it goes, so it must be gone before the files are deleted.
    m_wnd.reset();
    DeleteMarkFiles();
    m_dlna.Release();
    m_statistics.Release();
    m_mainWindow.Release();
    UbexShutdown();
    ZoraStandinSetAllUserAppData(nullptr);
}

void PlayListFixture::RecreateWindow() {
    // Letting go first matters: in reset(CreateObject()) alone the new window would be made, and
    // read its marks, before the old one had written them.
    m_wnd.reset();
    m_wnd.reset(CPlayListWnd::CreateObject());
    ASSERT_TRUE(m_wnd);
    RECT client{};
    GetClientRect(m_frame.hwnd(), &client);
    ASSERT_NE(nullptr, m_wnd->CreatePanel(m_frame.hwnd(), client));
    ASSERT_NE(nullptr, m_wnd->GetReportCtrl());
}

CReportCtrl3& PlayListFixture::Ctrl() {
    CReportCtrl3* ctrl = m_wnd ? m_wnd->GetReportCtrl() : nullptr;
    if (!ctrl) {
        // ADD_FAILURE does not stop the test, so callers still need a valid reference to carry on
        // with.
        ADD_FAILURE() << "the playlist window has no row control";
        static CReportCtrl3 none;
        return none;
    }
    return *ctrl;
}

std::wstring PlayListFixture::Title(HRPTITEM row) {
    const int index = Model().GetItemIndex(row);
    return index < 0 ? L"<gone>" : Model().GetItemText(index, 0);
}

std::wstring PlayListFixture::Tree(HRPTITEM parent) {
    std::wstring text;
    for (HRPTITEM c = Model().GetNextItem(parent, RPTGN_CHILD); c; c = Model().GetNextItem(c, RPTGN_NEXT)) {
        if (!text.empty()) text += L",";
        text += Title(c);
        if (Model().ItemHasChildren(c)) text += L"{" + Tree(c) + L"}";
    }
    return text;
}

HRPTITEM PlayListFixture::RowAt(const std::wstring& path) {
    HRPTITEM parent = RPTI_ROOT;
    size_t start = 0;
    // For "Today/A" the first pass takes "Today" (slash at 5) and descends, the second starts at
    // 6, finds no slash and returns "A". A trailing slash looks for a child with an empty title.
    while (start <= path.size()) {
        const size_t slash = path.find(L'/', start);
        const std::wstring part = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        HRPTITEM found = nullptr;
        // Among siblings with equal titles the first one wins.
        for (HRPTITEM c = Model().GetNextItem(parent, RPTGN_CHILD); c && !found; c = Model().GetNextItem(c, RPTGN_NEXT))
            if (Title(c) == part) found = c;
        if (!found) return nullptr;
        if (slash == std::wstring::npos) return found;
        parent = found;
        start = slash + 1;
    }
    return nullptr;
}

UINT PlayListFixture::Key(HRPTITEM row) {
    RPTITEM item;
    item.mask = RPTIF_KEY;
    item.row = Model().GetItemIndex(row);
    item.subitem = 0;
    // A row that is gone gives 0, the same as a row whose key is 0.
    return item.row >= 0 && Model().GetItem(&item) ? item.key : 0;
}

HRPTITEM PlayListFixture::AddKindRow(HRPTITEM parent, long kind, const wchar_t* title) {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_VALUE2 | RPTIF_STATE;
    item.subitem = 0;
    item.text = const_cast<LPWSTR>(title);
    item.check = 1;
    item.value2 = kind;
    item.state = RPTIS_OWNERDRAW;
    return Model().InsertItem(&item, parent, RPTI_LAST, -1);
}

ULONG PlayListFixture::RefCount(IUnknown* object) {
    if (!object) return 0;
    object->AddRef();
    // Release returns what remains, including the caller's own reference: with the caller and one
    // row holding the object, the count goes 2, 3, 2 and the result is 1.
    return object->Release() - 1;
}

}  // namespace playlist_tests
