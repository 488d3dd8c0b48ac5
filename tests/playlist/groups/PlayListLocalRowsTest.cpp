// The window's local side over stand-in host data: the DLNA switch and its setting, the QR
// picture that switches nothing on, the files shared from the local list, the download
// folder rows, the next local path and the live TV folder view.
#include <windows.h>
#include <shlwapi.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IFilePicker.h"
#include "standins/host/DlnaServiceStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {
namespace {

using namespace host_standins;
using testing_support::TempDir;

constexpr wchar_t kDlnaKey[] = L"Software\\Tesavo\\Config\\DLNA";

// The DLNA stand-in with the sharing switch and the QR text counted and settable.
class RecordingDlna : public CDlnaServiceStandin {
public:
    HRESULT STDMETHODCALLTYPE EnableSharing() override {
        ++enables;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DisableSharing() override {
        ++disables;
        return S_OK;
    }
    // The caller receives a new BSTR and frees it. An empty qrText still gives a non-null BSTR of
    // length zero and S_OK; the allocation returns null only when memory runs out.
    HRESULT STDMETHODCALLTYPE GetQrText(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = SysAllocString(qrText.c_str());
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    int enables = 0;
    int disables = 0;
    std::wstring qrText = L"http://192.168.1.20:8200/";
};

// The host's folder picker as a user answers it; it may close the panel while it shows.
class FakePicker final : public NoTypeInfoDispatch<IFilePicker> {
public:
    // Clears the output before checking the id, so a refused query leaves null behind. The three
    // accepted ids get the same pointer, and the reference added here belongs to the caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IFilePicker))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IFilePicker*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    // The count is kept in a local because the object's own counter cannot be read once delete has
    // run.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = InterlockedDecrement(&m_refs);
        if (!left) delete this;
        return left;
    }
    // Stores the request for the test to check. A null BSTR counts as an empty string, so a null
    // title becomes empty text. The parameters hide the fields of the same name, hence this->.
    HRESULT STDMETHODCALLTYPE Prepare(IDispatch* parent, BSTR title, long mode) override {
        prepared = parent != nullptr;
        this->title = title ? title : L"";
        this->mode = mode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPath(BSTR* out) override {
        *out = SysAllocString(path.c_str());
        return S_OK;
    }
    // Destroys the window, when one is set, before returning, so the code that opened the dialog
    // resumes with its window already gone. The answer is given in either case, which lets a test
    // combine an accepted dialog with a closed panel.
    HRESULT STDMETHODCALLTYPE Show(long* result) override {
        if (closeDuringShow) ::DestroyWindow(closeDuringShow);
        *result = answer;
        return S_OK;
    }
    bool prepared = false;
    std::wstring title;
    long mode = 0;
    std::wstring path;
    // Zero makes OpenFolder add the folder; 1, the other value tried, makes it add nothing.
    long answer = 0;
    HWND closeDuringShow = nullptr;

private:
    // The creator holds the first reference, so a new picker goes into a CComPtr with Attach.
    // Plain assignment would add a second one and the object would not be deleted.
    LONG m_refs = 1;
};

// Each test starts with no stored DLNA setting, which reads as sharing on, and with a window made
// after the recording service was registered.
class PlayListLocalRows : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // The value is in the user's own hive and outlives a test run, so one left behind would
        // decide the starting state. The result is not checked because the value may well be
        // absent.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDlnaKey, L"DisableDMR");
        m_recording.Attach(new RecordingDlna());
        // Registration must come before the window is made again, so that the window under test
        // meets this service from the start. m_recording keeps its own reference for reading the
        // counters.
        ASSERT_EQ(S_OK, RegisterStandin(kDlnaServiceContract, static_cast<IDlnaService*>(m_recording.p)));
        RecreateWindow();
    }
    void TearDown() override {
        PlayListFixture::TearDown();
        // Deleted after the base teardown, so that a value written while the window goes away is
        // removed as well.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDlnaKey, L"DisableDMR");
    }
    // 0xFFFF stays in place when the value is missing, so a comparison with 0 or 1 cannot succeed
    // by accident.
    DWORD StoredSetting() {
        DWORD value = 0xFFFF;
        DWORD size = sizeof(value);
        RegGetValueW(HKEY_CURRENT_USER, kDlnaKey, L"DisableDMR", RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
    // Builds a file row's data from its path: the name is the last component, so C:\v\A.mp4 is
    // named A.mp4. parentId is only a number in the data; the nesting comes from the children
    // passed to Folder.
    CComPtr<IDispatch> File(long id, const std::wstring& path, long parentId = 0) {
        LocalFileValues v;
        v.id = id;
        v.name = PathFindFileNameW(path.c_str());
        v.path = path;
        v.parentId = parentId;
        return CComPtr<IDispatch>(static_cast<ILocalFileInfo*>(NewLocalFileNode(v)));
    }
    // The source decides which download folder check accepts the row; tests pass kLocalSourceOther
    // for the contrast.
    CComPtr<IDispatch> Folder(long id, const std::wstring& path, const std::vector<CComPtr<IDispatch>>& children,
                              long source = kLocalSourceOwn) {
        LocalFileValues v;
        v.id = id;
        v.name = PathFindFileNameW(path.c_str());
        v.path = path;
        v.folder = true;
        v.source = source;
        return CComPtr<IDispatch>(static_cast<ILocalFileInfo*>(NewLocalFolderNode(v, children)));
    }

    CComPtr<RecordingDlna> m_recording;
};

// The stored value is a disable flag, so the senses are reversed: EnableDlna(false) writes 1 and
// EnableDlna(true) writes 0. The third switch shows that turning on does not block turning off
// again, which brings the disable count to 2.
TEST_F(PlayListLocalRows, TheDlnaSwitchWritesItsSettingSoItSwitchesBack) {
    EXPECT_TRUE(CPlayListWnd::IsDLNAEnabled());
    m_wnd->EnableDlna(false);
    EXPECT_EQ(1u, StoredSetting());
    EXPECT_FALSE(CPlayListWnd::IsDLNAEnabled());
    EXPECT_EQ(1, m_recording->disables);
    m_wnd->EnableDlna(true);
    EXPECT_EQ(0u, StoredSetting());
    EXPECT_TRUE(CPlayListWnd::IsDLNAEnabled());
    EXPECT_EQ(1, m_recording->enables);
    m_wnd->EnableDlna(false);
    EXPECT_FALSE(CPlayListWnd::IsDLNAEnabled());
    EXPECT_EQ(2, m_recording->disables);
}

TEST_F(PlayListLocalRows, TheQrPictureIsAQueryThatSwitchesNothingOn) {
    m_wnd->EnableDlna(false);
    // EnableDlna(false) has already been counted, so the later check compares with this number
    // rather than with zero.
    const int disables = m_recording->disables;
    EXPECT_EQ(L"", m_wnd->MakeQrcodeFile());  // sharing off
    // With the value gone the setting reads as on, so the second call is stopped by the server not
    // running instead of by the setting.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDlnaKey, L"DisableDMR");
    EXPECT_EQ(L"", m_wnd->MakeQrcodeFile());  // the server does not run
    EXPECT_EQ(0, m_recording->enables);
    EXPECT_EQ(disables, m_recording->disables);
    EXPECT_EQ(0, m_recording->starts());
    EXPECT_FALSE(m_recording->running());

    // The test starts the server itself. starts() is still 1 after two pictures, which shows that
    // MakeQrcodeFile added no start of its own.
    m_recording->Start();
    const std::wstring first = m_wnd->MakeQrcodeFile();
    ASSERT_NE(L"", first);
    EXPECT_TRUE(PathFileExistsW(first.c_str()));
    // Cutting the four-character extension gives back the temporary file's name.
    EXPECT_FALSE(PathFileExistsW(first.substr(0, first.size() - 4).c_str()));  // no "Qrc*.tmp" left
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadFileBytes(first, &bytes));
    // These are the first four bytes of the PNG signature. The hex escape ends after 89 because P
    // is not a hex digit.
    EXPECT_EQ("\x89PNG", bytes.substr(0, 4));
    // A new picture replaces the previous one, so the first file is gone once the second exists.
    const std::wstring second = m_wnd->MakeQrcodeFile();
    EXPECT_FALSE(PathFileExistsW(first.c_str()));
    EXPECT_TRUE(PathFileExistsW(second.c_str()));
    EXPECT_EQ(1, m_recording->starts());
    m_wnd.reset();  // the picture goes with the window
    EXPECT_FALSE(PathFileExistsW(second.c_str()));
}

// Four files are listed but only a and b are on disk: gone.mp4 is never written, and c.mp4 lies in
// a folder that does not exist. The collected paths keep the order of the list.
TEST_F(PlayListLocalRows, SharingTheLocalListOffersExistingFilesOnce) {
    TempDir dir;
    const std::wstring a = dir.File(L"a.mp4"), b = dir.File(L"b.mp4"), gone = dir.File(L"gone.mp4");
    ASSERT_TRUE(testing_support::WriteFileBytes(a, "a"));
    ASSERT_TRUE(testing_support::WriteFileBytes(b, "b"));
    const std::wstring missingFolder = dir.File(L"missing");
    m_manager->SetList(16, 0, 0,
                       {Folder(1, dir.path(), {File(2, a, 1), File(3, b, 1), File(4, gone, 1)}),
                        Folder(5, missingFolder, {File(6, missingFolder + L"\\c.mp4", 5)})});
    std::vector<std::wstring> paths;
    CComPtr<IDispatch> list;
    ASSERT_EQ(S_OK, m_manager->GetList(16, 0, 0, &list));
    m_wnd->CollectFilePaths(list, &paths);
    EXPECT_EQ((std::vector<std::wstring>{a, b}), paths);

    m_wnd->AddLocalListToDms();
    // Repeating the call must not share a file again: two files and two calls give 2 shares, not
    // 4. The folder itself gets no address, because the files in it are what is offered.
    m_wnd->AddLocalListToDms();
    EXPECT_EQ(2, m_recording->shares());
    EXPECT_NE(L"", m_recording->AddressOf(a));
    EXPECT_NE(L"", m_recording->AddressOf(b));
    EXPECT_EQ(L"", m_recording->AddressOf(dir.path()));
}

TEST_F(PlayListLocalRows, DownloadFolderRowsAreFolderSourcesDirectlyUnderAGroup) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"本地");
    HRPTITEM other = m_wnd->InsertNodes(Folder(1, L"C:\\td", {}, kLocalSourceOther), group, RPTI_LAST);
    HRPTITEM own = m_wnd->InsertNodes(Folder(2, L"C:\\ky", {}, kLocalSourceOwn), group, RPTI_LAST);
    // This row has the same source as other but no group above it, so only the position can
    // explain the different answer.
    HRPTITEM atRoot = m_wnd->InsertNodes(Folder(3, L"C:\\td2", {}, kLocalSourceOther), RPTI_ROOT, RPTI_LAST);
    ASSERT_TRUE(other && own && atRoot);
    EXPECT_TRUE(m_wnd->IsTDDownloadFolderRow(other));
    EXPECT_FALSE(m_wnd->IsKyDownloadFolderRow(other));
    EXPECT_TRUE(m_wnd->IsKyDownloadFolderRow(own));
    EXPECT_FALSE(m_wnd->IsTDDownloadFolderRow(own));
    EXPECT_FALSE(m_wnd->IsTDDownloadFolderRow(atRoot));
    EXPECT_FALSE(m_wnd->IsTDDownloadFolderRow(group));
}

TEST_F(PlayListLocalRows, TheNextLocalPathFollowsTheRows) {
    for (long id = 1; id <= 3; ++id) {
        // Turns ids 1, 2 and 3 into the letters A, B and C; id 2 gives L'A' + 1, so the path is
        // C:\v\B.mp4.
        const std::wstring path = L"C:\\v\\" + std::wstring(1, static_cast<wchar_t>(L'A' + id - 1)) + L".mp4";
        m_wnd->InsertNodes(File(id, path), RPTI_ROOT, RPTI_LAST);
    }
    EXPECT_EQ(L"C:\\v\\C.mp4", m_wnd->GetLocalPathAfter(L"C:\\v\\B.mp4"));
    EXPECT_EQ(L"C:\\v\\B.mp4", m_wnd->GetLocalPathAfter(L"C:\\v\\A.mp4"));
    // The last row has no successor and the search does not wrap round to A. A path that is in no
    // row gives empty text too.
    EXPECT_EQ(L"", m_wnd->GetLocalPathAfter(L"C:\\v\\C.mp4"));
    EXPECT_EQ(L"", m_wnd->GetLocalPathAfter(L"C:\\v\\X.mp4"));
}

TEST_F(PlayListLocalRows, FolderViewShowsEachFolderOpenOrTheEmptyPage) {
    auto tv = [](long id, const wchar_t* name) {
        TvChannelValues v;
        v.id = id;
        v.name = name;
        return CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(NewTvChannel(v)));
    };
    m_manager->SetTvFolders({});
    m_manager->RequestTvChannels();
    // The channel answer arrives through events, so messages are pumped until none is in flight
    // before the view is built from the new folders.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    m_wnd->BuildFolderView();
    // An empty set of folders gives one placeholder row rather than a control without rows.
    ASSERT_EQ(1, Model().GetItemCount());
    EXPECT_EQ(ROW_EMPTYPAGE, CPlayListUtils::GetNodeType(&Ctrl(), Model().GetItemHandle(0)));

    m_manager->SetTvFolders({CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(NewLiveTvFolder(L"CCTV", {tv(1, L"One"), tv(2, L"Two")}))),
                             CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(NewLiveTvFolder(L"Mine", {tv(1, L"One")})))});
    m_manager->RequestTvChannels();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    m_wnd->BuildFolderView();
    // Channel 1 belongs to both folders and gets a row under each, so rows cannot be told apart by
    // channel id alone.
    EXPECT_EQ(L"CCTV{One,Two},Mine{One}", Tree());
    HRPTITEM header = RowAt(L"CCTV");
    EXPECT_EQ(ROW_FOLDERHEADER, CPlayListUtils::GetNodeType(&Ctrl(), header));
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(header)));
}

TEST_F(PlayListLocalRows, AChosenFolderJoinsTheLocalFolders) {
    CComPtr<FakePicker> picker;
    picker.Attach(new FakePicker());
    ASSERT_EQ(S_OK, RegisterStandin(kFilePickerContract, static_cast<IFilePicker*>(picker.p)));
    ASSERT_EQ(S_OK, RegisterStandin(kOpenFolderDialogName, static_cast<IFilePicker*>(picker.p)));
    // added is the running total, not the gain of one case. The first case adds the folder and
    // makes it 1; the refused second and the third, whose window is destroyed during Show, leave
    // it at 1. The closing case comes last because it takes the window with it.
    const struct {
        long answer;
        bool closes;
        size_t added;
    } cases[] = {{0, false, 1}, {1, false, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.closes);
        picker->path = L"D:\\films";
        picker->answer = c.answer;
        picker->closeDuringShow = c.closes ? m_wnd->m_hWnd : nullptr;
        m_wnd->OpenFolder();
        EXPECT_TRUE(picker->prepared);
        EXPECT_EQ(L"打开", picker->title);
        EXPECT_EQ(2, picker->mode);
        EXPECT_EQ(c.added, m_manager->localFoldersAdded().size());
    }
    ASSERT_EQ(1u, m_manager->localFoldersAdded().size());
    EXPECT_EQ(L"D:\\films", m_manager->localFoldersAdded()[0]);

    // The path the host steps from is the one the dialog object names.
    RecreateWindow();
    for (long id = 1; id <= 2; ++id) {
        m_wnd->InsertNodes(File(id, L"C:\\v\\" + std::to_wstring(id) + L".mp4"), RPTI_ROOT, RPTI_LAST);
    }
    // GetNextLocalPath takes no argument: naming the first row through the picker makes it return
    // the second.
    picker->path = L"C:\\v\\1.mp4";
    EXPECT_EQ(L"C:\\v\\2.mp4", m_wnd->GetNextLocalPath());
}

}  // namespace
}  // namespace playlist_tests
