// The relay between the downloader's thread and the adapter: how often data reports pass,
// which runs' reports count after a pause, and what is left once the adapter or its task goes.
#include <windows.h>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "download/DownloadingTask.h"
#include "download/KyVodCallbackRelay.h"
#include "host/IKyPlayOption.h"
#include "platform/ComObject.h"
#include "platform/MessageOnlyWindow.h"
#include "tests/kyvod/KyVodFakeDownloader.h"
#include "tests/kyvod/KyVodTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace kyvod_test;

namespace {

DWORD g_relayNow = 0;  // the relay's fake clock, ms
DWORD WINAPI RelayTick() { return g_relayNow; }

constexpr UINT kReportMsg = WM_APP + 7;

// What reached the window, in order.
struct Received {
    long code;
    LONGLONG progress;
};

LRESULT Record(void* context, UINT msg, WPARAM, LPARAM lp) {
    std::unique_ptr<KyVodCallbackRecord> record(reinterpret_cast<KyVodCallbackRecord*>(lp));
    if (msg == kReportMsg && context && record) {
        static_cast<std::vector<Received>*>(context)->push_back({record->code, record->progress});
    }
    return 0;
}

TEST(KyVodRelay, DataReportsPassAtMostTenTimesASecondAndTheLatestIsNeverLost) {
    std::vector<Received> received;
    platform::MessageOnlyWindow window;
    ASSERT_EQ(S_OK, window.Create(&Record, &received));
    CKyVodCallbackRelay* raw = nullptr;
    ASSERT_EQ(S_OK, CKyVodCallbackRelay::Create(window.hwnd(), kReportMsg, &raw, &RelayTick));
    CComPtr<CKyVodCallbackRelay> relay;
    relay.Attach(raw);

    const long kStop = 1000;  // a stop report in the table
    struct Row {
        DWORD at;
        long status;
        LONGLONG progress;
    } rows[] = {
        {0, kKyVodStatusSegment, 0},     {0, kKyVodStatusDataBegin, 0},  {0, kKyVodStatusData, 100},
        {50, kKyVodStatusData, 200},     {99, kKyVodStatusData, 300},    {100, kKyVodStatusData, 400},
        {150, kKyVodStatusData, 500},    {160, kKyVodStatusDataEnd, 600}, {170, kStop, 0},
    };
    for (const Row& r : rows) {
        g_relayNow = 5000 + r.at;
        EXPECT_EQ(S_OK, r.status == kStop ? relay->OnStopBinding(kKyVodResultOk, L"ok")
                                          : relay->OnProgress(r.progress, 600, r.status, L"speed:1"));
    }
    PumpPending();
    // 100 to 300 came within 100 ms of the last post and were replaced in turn; 500, still
    // held, goes before the end report.
    const std::vector<std::pair<long, LONGLONG>> expected = {
        {kKyVodStatusSegment, 0}, {kKyVodStatusDataBegin, 0}, {kKyVodStatusData, 400},
        {kKyVodStatusData, 500},  {kKyVodStatusDataEnd, 600}, {kKyVodResultOk, 0}};
    std::vector<std::pair<long, LONGLONG>> got;
    for (const Received& r : received) got.emplace_back(r.code, r.progress);
    EXPECT_EQ(expected, got);

    relay->Close();
    received.clear();
    g_relayNow += 1000;
    EXPECT_EQ(S_OK, relay->OnProgress(700, 700, kKyVodStatusData, nullptr));
    PumpPending();
    EXPECT_TRUE(received.empty()) << "nothing after Close";
}

class KyVodFakeRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CKyVodDownloadObj::Create(&m_adapter.p, FakeDownloaderModule(), &m_sink));
        ASSERT_TRUE(StartDownload(m_adapter.p, L"http://127.0.0.1/a", L"C:\\nowhere\\a.mp4"));
        ASSERT_TRUE(LastFakeDownloader().callback);
    }
    void TearDown() override {
        m_adapter.Reset();
        LastFakeDownloader() = FakeDownloader();
        EXPECT_EQ(0, LiveFakeDownloaders());
    }
    // A report from the downloader's own thread, handled once this thread pumps.
    void ReportFromWorker(long status, LONGLONG progress) {
        IKyDownloadCallBack* callback = LastFakeDownloader().callback;
        std::thread([=] { callback->OnProgress(progress, 1000, status, nullptr); }).join();
    }

    TestSink m_sink;
    AdapterRef m_adapter;
};

TEST_F(KyVodFakeRun, ReportsTheDownloaderMakesAfterAPauseReturnedDoNotMoveThePausedTask) {
    ReportFromWorker(kKyVodStatusSegment, 0);
    PumpPending();
    ASSERT_EQ((std::vector<long>{5}), m_sink.steps) << "reports of a running download arrive";

    // This downloader pauses asynchronously: it returns at once and reports a little longer.
    ASSERT_TRUE(m_adapter->Pause());
    m_sink.curState = 7;
    ReportFromWorker(kKyVodStatusDataBegin, 100);
    PumpPending();
    EXPECT_EQ((std::vector<long>{5}), m_sink.steps);
    EXPECT_EQ(7, m_sink.curState);

    // A report of the paused run still queued when the task begins again is stale too; the new
    // run's reports count.
    ReportFromWorker(kKyVodStatusDataBegin, 200);
    ASSERT_TRUE(StartDownload(m_adapter.p, L"http://127.0.0.1/a", L"C:\\nowhere\\a.mp4"));
    PumpPending();
    EXPECT_EQ((std::vector<long>{5}), m_sink.steps);
    ReportFromWorker(kKyVodStatusDataBegin, 300);
    PumpPending();
    EXPECT_EQ((std::vector<long>{5, 6}), m_sink.steps);
    EXPECT_EQ(300, m_sink.currentSize);

    // A pause the downloader refuses leaves the run going, and its reports count.
    LastFakeDownloader().pauseResult = E_FAIL;
    EXPECT_FALSE(m_adapter->Pause());
    ReportFromWorker(kKyVodStatusSegment, 300);
    PumpPending();
    EXPECT_EQ((std::vector<long>{5, 6, 5}), m_sink.steps);
}

TEST_F(KyVodFakeRun, TheRelayIsClosedWhenTheAdapterGoes) {
    CComPtr<IKyDownloadCallBack> kept = LastFakeDownloader().callback;  // the downloader's hold
    m_adapter.Reset();
    // Unclosed, it would post into the destroyed window and fail, or reach another window
    // that got the handle since.
    EXPECT_EQ(S_OK, kept->OnProgress(10, 1000, kKyVodStatusDataBegin, nullptr));
    EXPECT_EQ(S_OK, kept->OnStopBinding(kKyVodResultOk, L"ok"));
    const int calls = m_sink.calls;
    PumpPending();
    EXPECT_EQ(calls, m_sink.calls);
}

// The play option a downloading task starts its downloader from.
class CPlayOption final : public IKyPlayOption {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IKyPlayOption)))
            return E_NOINTERFACE;
        *out = static_cast<IKyPlayOption*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_ref)); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSelFt(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDownloadUrl(BSTR* url) override { *url = SysAllocString(L"http://127.0.0.1/a"); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPlayParam0(BSTR* v) override { *v = nullptr; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPlayParam1(VARIANT* v) override { VariantInit(v); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPlayParam2(long* v) override { *v = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPlayParam3(BSTR* v) override { *v = nullptr; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetClientParam(BSTR* v) override { *v = nullptr; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFtParam(long* v) override { *v = 1; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFtParamOf(long, long* v) override { *v = 1; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDefinitionType(long* v) override { *v = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCollectionId(long* v) override { *v = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetKeyExpireTime(BSTR* v) override { *v = nullptr; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetServerTime(VARIANT* v) override { VariantInit(v); return S_OK; }
    LONG m_ref = 1;  // a stack object: the count is only checked
};

TEST(KyVodTaskRelease, AReleasedTaskIsDetachedBeforeItsDownloaderStops) {
    CComObject<CDownloadingTask>* raw = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&raw));
    CComPtr<IDownloadingTask> task(raw);
    CPlayOption option;
    raw->SetVodModule(FakeDownloaderModule());
    ASSERT_EQ(S_OK, task->put_channelId(42));
    ASSERT_EQ(S_OK, task->put_savePath(CComBSTR(L"C:\\nowhere\\a.mp4")));
    ASSERT_EQ(S_OK, task->put_PlayOption(&option));
    ASSERT_EQ(S_OK, task->StartDownload());
    ASSERT_EQ(1, LastFakeDownloader().starts);
    ASSERT_EQ(S_OK, task->put_curState(7));

    // A downloader that reports its end while it is being stopped, and a thread that pumps
    // meanwhile: the report reaches the adapter while the task is being destroyed.
    long stepSeen = 0;
    LastFakeDownloader().onStop = [&] {
        LastFakeDownloader().callback->OnStopBinding(kKyVodResultTransferBroken, L"stopped");
        PumpPending();
        raw->get_curState(&stepSeen);  // the object lives until its final release returns
    };
    task.Release();
    EXPECT_EQ(1, LastFakeDownloader().stops);
    EXPECT_EQ(7, stepSeen) << "the report reached the task its adapter had been given";
    EXPECT_EQ(1, option.m_ref) << "the task let go of its play option";
    LastFakeDownloader() = FakeDownloader();
    EXPECT_EQ(0, LiveFakeDownloaders());
}

}  // namespace
