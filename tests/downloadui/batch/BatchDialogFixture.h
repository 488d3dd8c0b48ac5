#pragma once
// The batch download dialog under test: episodes put in the download manager's collection
// folder through AddHjTask2, the dialog opened through ShowCollectionDlg as the playlist does,
// and the host's dialog stand-in embedding the library's BatchDownloadWnd, with the test as
// the user while it is open.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "downloadui/BatchDownloadWnd.h"
#include "downloadui/BatchSavePaths.h"
#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "host/nsIModule.h"
#include "standins/host/BatchDialogStandin.h"
#include "standins/host/MsgManagerStandin.h"
#include "tests/download/taskmgr/DownloadMgrFixture.h"
#include "tests/support/StackDispatch.h"
#include "tests/support/TraceLines.h"
#include "testsupport/WindowPicture.h"

namespace {

constexpr wchar_t kOtherSettingsKey[] = L"Software\\Tesavo\\Config\\Other";

// A sink of _IBatchDownloadWndEvents: the counts onclick reported, in order.
class ClickCounts : public testing_support::StackDispatch<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return QueryFor(iid, DIID__IBatchDownloadWndEvents, out);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        if (id == kDispidBatchOnClick && params && params->cArgs == 1) counts.push_back(params->rgvarg[0].lVal);
        return S_OK;
    }
    bool Advise(IUnknown* source) {
        CComQIPtr<IConnectionPointContainer> container(source);
        if (!container || FAILED(container->FindConnectionPoint(DIID__IBatchDownloadWndEvents, &m_point))) return false;
        return SUCCEEDED(m_point->Advise(static_cast<IDispatch*>(this), &m_cookie));
    }
    void Unadvise() {
        if (m_point && m_cookie) m_point->Unadvise(m_cookie);
        m_point.Release();
        m_cookie = 0;
    }
    std::vector<long> counts;

private:
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// One episode as the playlist hands it to AddHjTask2.
struct Episode {
    long channelId;
    std::wstring name;
    long ft = 2;                 // offered definitions
    long selFt = -1;
    long disableDownload = 0;
    long hjId = 50;
    std::wstring hjName = L"Series";
    long channelType = 0;
};

inline std::wstring SkinFolder() {
    std::wstring bin = testing_support::ExeDir();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\skins\\default";
}

class BatchDialog : public AddDownload {
protected:
    void SetUp() override {
        AddDownload::SetUp();
        if (HasFatalFailure()) return;
        if (!GetGfxLibrary()) SetGfxLibrary(LoadGfxLibrary());
        ASSERT_TRUE(GetGfxLibrary()) << "libvanto.dll beside the test";
        ASSERT_EQ(S_OK, RegisterStandin(HOST_CONTRACT(L"chDownloadMgr;1"), m_mgr));
        m_passport = InstallPassport();
        m_messages = InstallMsgManager();
        ASSERT_TRUE(m_passport && m_messages);
        m_passport->SetLoggedIn(true);
        ASSERT_EQ(S_OK, RegisterSkinManager(SkinFolder().c_str()));
        // The host knows the component by its contract once the library registered its classes.
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, _Module.GetClassObject(CLSID_BatchDownloadWnd, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        CComPtr<nsIComponentManager> components;
        components.Attach(UbexGetComponentManager());
        CComQIPtr<nsIComponentRegistrar> registrar(components);
        ASSERT_TRUE(registrar);
        ASSERT_EQ(S_OK, registrar->RegisterFactory(CLSID_BatchDownloadWnd, "BatchDownloadWnd",
                                                   "@tesavo.com/batdownloadwnd_3;1", factory));
        BatchSettings()->Reset();
        m_folder.reset(new TempDir());
    }
    void TearDown() override {
        SetBatchDialogUser(nullptr);
        BatchSettings()->Reset();
        m_passport.Release();
        m_messages.Release();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kOtherSettingsKey, L"CustomDown");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kOtherSettingsKey, L"DefinitionDownEx");
        CSkinImageCache::GetInstance()->ClearCache();
        m_folder.reset();
        AddDownload::TearDown();
    }

    void Add(const std::vector<Episode>& episodes) {
        for (const Episode& e : episodes) {
            ASSERT_EQ(S_OK, m_mgr->AddHjTask2(e.channelId, 7, e.hjId, e.channelType, CComBSTR(e.name.c_str()),
                                              CComBSTR(e.hjName.c_str()), e.disableDownload, e.ft, e.selFt, nullptr,
                                              nullptr));
        }
    }
    // Opens the dialog over the collection folder with the test as its user; false when the
    // dialog did not run the user.
    bool Open(const std::function<void(BatchDialogSession&, CBatchDownloadWnd&)>& user) {
        bool ran = false;
        SetBatchDialogUser([&](BatchDialogSession& session) {
            CComQIPtr<IBatchDownloadWnd> batch(session.component);
            auto* wnd = static_cast<CBatchDownloadWnd*>(batch.p);
            ran = true;
            m_clicks.counts.clear();
            user(session, *wnd);
            return 0L;
        });
        EXPECT_EQ(S_OK, m_mgr->ShowCollectionDlg(-1));
        SetBatchDialogUser(nullptr);
        return ran;
    }
    static void SetSetting(const wchar_t* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kOtherSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    static ITask* RowTask(CReportCtrl3* report, long channelId) {
        return reinterpret_cast<ITask*>(report->Model().GetItemData(report->Model().FindIndexByKey(static_cast<UINT>(channelId))));
    }
    static std::wstring SelFtName(CReportCtrl3* report, long channelId) {
        CComBSTR name;
        if (ITask* task = RowTask(report, channelId)) task->get_selFtName(&name);
        return name ? std::wstring(name, name.Length()) : std::wstring();
    }
    static int Check(CReportCtrl3* report, long channelId) {
        return report->Model().GetItemCheck(report->Model().FindIndexByKey(static_cast<UINT>(channelId)), 0);
    }
    // A user's click in the middle of the row's name, or of its combo box.
    static void ClickRow(CReportCtrl3* report, long channelId, int subitem = 0) {
        RECT cell{};
        const int row = report->Model().FindIndexByKey(static_cast<UINT>(channelId));
        report->Model().GetItemRect(row, subitem, &cell, 0);
        const int x = subitem == 0 ? (cell.left + cell.right) / 2 : cell.left + 14 + 30;
        const LPARAM at = MAKELPARAM(x, (cell.top + cell.bottom) / 2);
        SendMessageW(report->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(report->m_hWnd, WM_LBUTTONUP, 0, at);
    }
    // The tasks the manager holds in its downloading folder, by channel id: null when none.
    CComPtr<IDownloadingTask> Made(long channelId) { return Downloading(channelId); }
    std::wstring SavePathOf(long channelId) {
        CComBSTR path;
        if (CComPtr<IDownloadingTask> task = Made(channelId)) task->get_savePath(&path);
        return path ? std::wstring(path, path.Length()) : std::wstring();
    }

    CComPtr<CPassportStandin> m_passport;
    CComPtr<CMsgManagerStandin> m_messages;
    ClickCounts m_clicks;
    std::unique_ptr<TempDir> m_folder;  // the save folder the user picks
};

}  // namespace
