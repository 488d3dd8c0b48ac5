#pragma once
// The download manager test fixture: a manager over the host stand-ins, the downloader
// stand-in and the loopback web server, with listeners that record what they hear.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "download/SqliteDb.h"
#include "download/TaskStep.h"
#include "host/IFilePath.h"
#include "module/HostServices.h"
#include "module/Module.h"
#include "module/ObjectMap.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/DownloadMgrWndStandin.h"
#include "standins/host/FilePathStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/NewDownloadDialogStandin.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayerFrameStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/download/kyvod/KyVodTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;
using testing_support::PumpUntil;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Ceiling in milliseconds for a single PumpUntil call, so 30 seconds per wait and not per test.
const DWORD kDownloadTimeoutMs = 30000;

// The utility DLL stand-in's folder override, bound at run time: its import library would
// bring a second set of SQLite entry points into the program.
inline void SetAllUserAppData(const wchar_t* folder) {
    using Fn = void (*)(const wchar_t*);
    // The full path keeps the DLL search order out of it. If the DLL is already loaded from there,
    // LoadLibraryW returns that same module, so the override reaches the copy in use.
    HMODULE zoralib = LoadLibraryW((testing_support::ExeDir() + L"\\zoralib.dll").c_str());
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(zoralib, "ZoraStandinSetAllUserAppData")));
    // A fatal assertion returns from this helper only, and needs a function that returns void.
    ASSERT_NE(nullptr, fn);
    fn(folder);
}
// Under HKEY_CURRENT_USER, so what a test writes here outlives the process until TearDown deletes
// it.
constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";

// One broadcast as a listener saw it.
struct Heard {
    int listener;
    long code;       // the TaskEventCode the call stands for
    // Stays 0 when the event carries no object, as with OnStartBinding.
    long channelId;  // of the task
    long errorCode;
    // Filled by progress events; the other callbacks pass 0.
    LONGLONG totalSize;
    // Stays 0 when the object does not offer IDownloadingTask.
    long step;       // the task's curState during the call
};

// Turns each download event into one Heard entry through Record, using the event code as its tag.
// Reference counting is kept up but never deletes the object: the fixture's m_owned owns it, so it
// must stay there while the manager may still call it.
class Listener : public IDownloadEventFilter {
public:
    Listener(int id, std::vector<Heard>* log) : m_id(id), m_log(log) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The interface derives from IDispatch, so one pointer answers for all three identifiers.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IDownloadEventFilter))
            return E_NOINTERFACE;
        *out = static_cast<IDownloadEventFilter*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_ref; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late-bound calls fail here, so an event is recorded only when the manager calls the
    // interface method directly.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // No task comes with this event, so its entry has channel 0 and Codes for a real channel
    // leaves it out.
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return Record(4, nullptr, 0, 0); }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG, LONGLONG total, long, long, long err, IDispatch* d) override {
        return Record(8, d, err, total);
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(VARIANT_BOOL ok, long err, IDispatch* d) override {
        // A stop event is expected to report failure; a finished download shows up as an add and a
        // remove instead.
        EXPECT_EQ(VARIANT_FALSE, ok);
        return Record(16, d, err, 0);
    }
    HRESULT STDMETHODCALLTYPE OnItemAdd(IDispatch* d) override { return Record(1, d, 0, 0); }
    HRESULT STDMETHODCALLTYPE OnItemRemove(IDispatch* d) override { return Record(2, d, 0, 0); }
    HRESULT STDMETHODCALLTYPE OnAttributeChange(long code, IDispatch* d) override {
        EXPECT_EQ(32, code);
        return Record(32, d, 0, 0);
    }
    HRESULT STDMETHODCALLTYPE playingChannelChanged(long channelId, long catalogId, long channelType, BSTR name,
                                                    BSTR hjName) override {
        // Kept apart from the event log, since it concerns a channel and not a task. A null BSTR
        // counts as an empty string, hence the fallback.
        playing.push_back({channelId, catalogId, channelType, name ? name : L"", hjName ? hjName : L""});
        return S_OK;
    }

    // One playingChannelChanged call.
    struct Playing {
        long channelId, catalogId, channelType;
        std::wstring name, hjName;
    };
    std::vector<Playing> playing;
    IDownloadMgr* removeSelfFrom = nullptr;  // set: the first call removes this listener
    ULONG m_ref = 0;

private:
    HRESULT Record(long code, IDispatch* d, long err, LONGLONG total) {
        // The entry is filled while the call is running, because the task may be on another step
        // by the time the test looks.
        Heard h{m_id, code, 0, err, total, 0};
        // Querying a null pointer gives a null CComQIPtr, so an event without an object needs no
        // branch of its own.
        CComQIPtr<ITask> task(d);
        if (task) task->get_channelId(&h.channelId);
        CComQIPtr<IDownloadingTask> downloading(d);
        if (downloading) downloading->get_curState(&h.step);
        m_log->push_back(h);
        // The event is already in the log, so the call during which the listener leaves still
        // counts. The pointer is cleared before the removal so that a nested event cannot ask for
        // it a second time.
        if (removeSelfFrom) {
            IDownloadMgr* mgr = removeSelfFrom;
            removeSelfFrom = nullptr;
            mgr->RemoveDownloadEventListener(this);
        }
        return S_OK;
    }
    int m_id;
    std::vector<Heard>* m_log;  // borrowed from the test
};

// Converts in two passes. With length -1 the count includes the terminator: L"ab" gives 3, the
// string gets 2 characters, and the second pass writes its terminator over the string's own. An
// empty string gives 1 and skips the second pass.
inline std::string Utf8(const std::wstring& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

// Each test has its own store folder in m_data, but the download limit sits in the user's
// registry, so two runs at once under one user would share it.
class DownloadMgr : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, _Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib));
        ASSERT_EQ(S_OK, UbexStartup());
        // Must come before the manager is created, so that its store lies under m_data, where
        // StorePath looks for it.
        SetAllUserAppData(m_data.path().c_str());
        ASSERT_EQ(S_OK, RegisterPlayerFrame());
        ASSERT_EQ(S_OK, RegisterDownloadMgrWnd());
        ASSERT_EQ(S_OK, RegisterSkinManager(nullptr));
        SetSkinManagerStartMode(3);
        ASSERT_NE(nullptr, kyvod_test::DownloaderModule());
        ASSERT_NE(0, kyvod_test::LoopbackPort()) << "the loopback server fixture did not run";
        // Zero lifts the rate limit, and a negative second value means the real free disk space.
        kyvod_test::SetLimits(0, -1);
        SetUpLimit(3);
        CatalogueClear();
        CComObject<CKyDownloadTaskMgr>* mgr = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKyDownloadTaskMgr>::CreateInstance(&mgr));
        // CreateInstance returns an object with a count of zero; this assignment takes the first
        // reference. The raw m_impl is good only as long as m_mgr holds the object.
        m_mgr = mgr;
        m_impl = mgr;
        SetPlayerDownloadMgr(m_mgr);
        // Folder 1 holds downloading tasks and folder 2 finished ones.
        ASSERT_EQ(S_OK, m_mgr->GetTaskFolder(1, &m_downloading));
        ASSERT_EQ(S_OK, m_mgr->GetTaskFolder(2, &m_finished));
        ASSERT_TRUE(m_downloading && m_finished);
    }
    void TearDown() override {
        // Listeners leave first, so emptying the folders is not logged. One that already removed
        // itself gets S_FALSE, which is ignored here.
        for (Listener* l : m_listeners) m_mgr->RemoveDownloadEventListener(l);
        m_downloading->RemoveAllTasks(VARIANT_FALSE);
        m_finished->RemoveAllTasks(VARIANT_FALSE);
        m_downloading.Release();
        m_finished.Release();
        m_impl = nullptr;
        m_mgr = nullptr;
        // Delivers messages still queued after the manager's release, while the runtime and the
        // module are still up.
        kyvod_test::PumpPending();
        PlayerReset();
        DownloadMgrWndDialogs().clear();
        CatalogueClear();
        kyvod_test::SetLimits(0, -1);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"UPLIMIT");
        SetAllUserAppData(nullptr);
        UbexShutdown();
        _Module.Term();
    }

    // Sets how many tasks may run at once. Tests also call it after the manager exists and expect
    // the new limit to count when a task begins.
    static void SetUpLimit(DWORD limit) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExW(key, L"UPLIMIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&limit), sizeof(limit));
        RegCloseKey(key);
    }

    Listener* Listen(int id) {
        // Each listener has its own allocation, so the raw pointers given to the manager stay
        // valid when the vector grows.
        m_owned.push_back(std::make_unique<Listener>(id, &m_heard));
        Listener* l = m_owned.back().get();
        m_listeners.push_back(l);
        m_mgr->AddDownloadEventListener(l);
        return l;
    }

    // A catalogue channel served by the loopback server (http) or as a local file.
    CatalogueChannel Channel(long id, const std::wstring& source, bool http = true) {
        CatalogueChannel c;
        c.channelId = id;
        // Every channel made here shares catalogue 7; AddFinished relies on that to file its row
        // under 8.
        c.catalogId = 7;
        c.name = L"Programme " + std::to_wstring(id);
        c.address = http ? kyvod_test::LoopbackUrl(source) : source;
        const LONGLONG size = kyvod_test::FileSize(kyvod_test::LoopbackFile(source));
        // A source whose size is not above 0 is listed with 1000 bytes, so a catalogue entry has a
        // positive size.
        c.size = size > 0 ? size : 1000;
        // The caller gets its own copy: a test that changes the address afterwards has to add the
        // channel again.
        CatalogueAdd(c);
        return c;
    }

    // A stored, paused downloading task of the channel in the downloading folder.
    CComPtr<IDownloadingTask> AddTask(const CatalogueChannel& c) {
        PreDownloadInfo info;
        info.channelId = c.channelId;
        info.catalogId = c.catalogId;
        info.origName = c.name.c_str();
        info.userName = (c.name + L".bin").c_str();
        info.savePath = SavePath(c).c_str();
        info.fileSize = static_cast<double>(c.size);
        CComPtr<IDownloadingTask> task;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The row goes in first, so the task made from the same info already has
        // one.
        EXPECT_TRUE(m_impl->InsertPreDownloadRecord(&info));
        EXPECT_TRUE(m_impl->CreateTaskFromPreDownloadInfo(&info, &task));
        if (!task) return task;
        // Both steps are set directly, without PauseDownload, so no earlier step is left in
        // preState.
        task->put_preState(kTaskStepPaused);
        task->put_curState(kTaskStepPaused);
        CComQIPtr<ITaskInternal> internal(task);
        internal->SetVodModule(kyvod_test::DownloaderModule());
        // Adding raises event 1. Tests that compare codes either clear m_heard afterwards or
        // expect that leading 1.
        EXPECT_EQ(S_OK, m_downloading->AddTask(task));
        return task;
    }

    // Channel 101 gives ch101.bin. The downloader's working file adds .kyd to this path, and
    // AddFinished adds .done.
    std::wstring SavePath(const CatalogueChannel& c) { return m_data.File(L"ch" + std::to_wstring(c.channelId) + L".bin"); }

    std::wstring StorePath() const { return m_data.path() + L"\\Tesavo\\Vyro\\Favorites\\TaskInfo"; }
    // A peer connection that holds the store's write lock while it lives.
    std::unique_ptr<SqliteDb> HoldWriteLock() {
        auto peer = std::make_unique<SqliteDb>();
        EXPECT_TRUE(peer->Open(Utf8(StorePath()).c_str()));
        // EXCLUSIVE takes the lock at once; a plain BEGIN would hold nothing until its first
        // access to the database.
        EXPECT_TRUE(peer->Exec(nullptr, "BEGIN EXCLUSIVE"));
        return peer;
    }
    // The store refuses to delete the rows of the channel (every row for 0) until AllowDeletes.
    void RefuseDeletes(long channelId = 0) {
        // The trigger is saved in the database file, so it binds the manager's connection too and
        // remains after this one closes. Calling this twice without AllowDeletes between fails, as
        // the trigger name is taken.
        SqliteDb db;
        ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
        // Channel 101 gives the condition OLD.ChannelId = 101; 0 leaves the condition out, so the
        // trigger fires for each row.
        const std::string when = channelId ? " WHEN OLD.ChannelId = " + std::to_string(channelId) : std::string();
        ASSERT_TRUE(db.Exec(nullptr, ("CREATE TRIGGER refuse_delete BEFORE DELETE ON TaskInfo" + when +
                                      " BEGIN SELECT RAISE(ABORT, 'refused'); END").c_str()));
    }
    void AllowDeletes() {
        SqliteDb db;
        ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
        ASSERT_TRUE(db.Exec(nullptr, "DROP TRIGGER IF EXISTS refuse_delete"));
    }

    static long Step(IDownloadingTask* t) {
        long s = 0;
        t->get_curState(&s);
        return s;
    }
    static long PreStep(IDownloadingTask* t) {
        long s = 0;
        t->get_preState(&s);
        return s;
    }
    long Length(ITaskFolder* f) {
        // Starts at -1 so that a getter that writes nothing is not mistaken for an empty folder.
        long n = -1;
        f->get_length(&n);
        return n;
    }
    // Asks the finish folder again on each pass while messages are pumped; returns false when the
    // time runs out.
    bool WaitForFinish(long channelId) {
        return PumpUntil([&] {
            CComPtr<ITask> t;
            return m_finished->GetItemByChannelId(channelId, &t) == S_OK;
        }, kDownloadTimeoutMs);
    }
    // Progress events (8) are left out because their number depends on timing; the other codes
    // keep the order in which they were heard.
    std::vector<long> Codes(int listener, long channelId) const {
        std::vector<long> codes;
        for (const Heard& h : m_heard)
            if (h.listener == listener && h.channelId == channelId && h.code != 8) codes.push_back(h.code);
        return codes;
    }
    static void ExpectSameBytes(const std::wstring& expected, const std::wstring& actual) {
        std::string a, b;
        ASSERT_TRUE(ReadFileBytes(expected, &a));
        ASSERT_TRUE(ReadFileBytes(actual, &b)) << "no file at the save path";
        // Sizes are compared first, and the contents as one boolean, so a mismatch does not print
        // whole files.
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "content differs";
    }

    // Declared first and so destroyed last, after the interface pointers below.
    TempDir m_data;
    CComPtr<IDownloadMgr> m_mgr;
    CKyDownloadTaskMgr* m_impl = nullptr;  // the object behind m_mgr
    CComPtr<ITaskFolder> m_downloading, m_finished;
    std::vector<std::unique_ptr<Listener>> m_owned;
    std::vector<Listener*> m_listeners;
    std::vector<Heard> m_heard;
};

// The manager among the host's main window, new-download dialog, file-name service and
// channel-manager factory.
constexpr wchar_t kTipDialog[] = L"downloadTipDlg.xml";

inline void SetDiskRoots(const wchar_t* roots) {
    using Fn = void (*)(const wchar_t*);
    HMODULE zoralib = LoadLibraryW((testing_support::ExeDir() + L"\\zoralib.dll").c_str());
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(zoralib, "ZoraStandinSetDiskRoots")));
    // A missing export is passed over here, unlike in SetAllUserAppData.
    if (fn) fn(roots);
}

class AddDownload : public DownloadMgr {
protected:
    void SetUp() override {
        DownloadMgr::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        m_window = InstallMainWindow();
        ASSERT_TRUE(m_window);
        NewDownloadReset();
        InstallNewDownloadDialog(m_window, m_mgr);
        ASSERT_EQ(S_OK, RegisterFilePath());
        ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
        SetDownloadMgrWndAnswer(0);
    }
    void TearDown() override {
        NewDownloadReset();
        SetPlayerHoldAnswers(false);
        SetPlayerRequestFails(false);
        m_window.Release();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"DefaultPath");
        SetDiskRoots(nullptr);
        // The base goes last because it shuts down the runtime and the module, which must outlive
        // the window released above.
        DownloadMgr::TearDown();
    }

    // A second manager over the same store, as at the next start: the old one is dropped
    // without writing anything back.
    void NewManager() {
        // Folders go before the manager, and no task is removed, so the rows stay in the store for
        // the next manager to read. Listeners are not carried over: a test that wants events from
        // the new manager must call Listen again.
        m_downloading.Release();
        m_finished.Release();
        m_impl = nullptr;
        m_mgr = nullptr;
        kyvod_test::PumpPending();
        CComObject<CKyDownloadTaskMgr>* mgr = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKyDownloadTaskMgr>::CreateInstance(&mgr));
        m_mgr = mgr;
        m_impl = mgr;
        // The player and the dialog were given the old manager, so both are pointed at the new
        // one.
        SetPlayerDownloadMgr(m_mgr);
        InstallNewDownloadDialog(m_window, m_mgr);
        ASSERT_EQ(S_OK, m_mgr->GetTaskFolder(1, &m_downloading));
        ASSERT_EQ(S_OK, m_mgr->GetTaskFolder(2, &m_finished));
    }


    // A finished task of the channel (under another catalogue) with its row.
    void AddFinished(const CatalogueChannel& c) {
        TaskInfoRecord row;
        row.ChannelId = c.channelId;
        row.CatalogId = c.catalogId + 1;
        row.Size = c.size;
        row.TextField0 = row.Name = c.name;
        // The suffix keeps this path apart from a downloading task of the same channel. No file is
        // created there.
        row.DownDir = SavePath(c) + L".done";
        row.CreateTime = L"t0";
        row.CompTime = L"t1";
        row.IntField5 = -1;
        const int id = m_impl->InsertFinishedRecord(row);
        ASSERT_GT(id, 0);
        CComObject<CFinishTask>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
        CComPtr<IFinishTask> task(object);
        task->put_taskType(2);
        // Ties the task object to the row inserted above.
        task->put_taskIdInDb(id);
        task->put_channelId(c.channelId);
        task->put_catalogId(c.catalogId + 1);
        ASSERT_EQ(S_OK, m_finished->AddTask(task));
    }

    // A collection episode as the batch dialog hands it over, saved at path.
    CComPtr<IDownloadingTask> PreparedEpisode(const CatalogueChannel& c, const std::wstring& path) {
        // The task gets neither a row nor a folder here; that is left to the code under test.
        CComObject<CDownloadingTask>* object = nullptr;
        EXPECT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
        CComPtr<IDownloadingTask> task(object);
        task->put_channelId(c.channelId);
        task->put_catalogId(c.catalogId);
        task->put_origName(CComBSTR(c.name.c_str()));
        task->put_savePath(CComBSTR(path.c_str()));
        task->put_hjId(9);
        return task;
    }
    // Counts both places where a dialog can turn up, so a test need not know which window asked.
    size_t Questions() const { return m_window->DialogsShown().size() + DownloadMgrWndDialogs().size(); }

    // Gives null when the channel has no task in the downloading folder.
    CComPtr<IDownloadingTask> Downloading(long channelId) {
        CComPtr<ITask> item;
        m_downloading->GetItemByChannelId(channelId, &item);
        CComQIPtr<IDownloadingTask> task(item);
        return CComPtr<IDownloadingTask>(task.p);
    }

    CComPtr<CMainWindowStandin> m_window;
};

}  // namespace
