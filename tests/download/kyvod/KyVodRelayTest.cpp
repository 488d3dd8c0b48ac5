// The relay between the downloader's thread and the adapter: how reports wait in the mailbox
// of the adapter's thread and when that thread is woken for them, which runs' reports count
// after a pause, and what is left once the adapter or its task goes.
#include <windows.h>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "download/DownloadingTask.h"
#include "download/KyVodCallbackRelay.h"
#include "host/IKyPlayOption.h"
#include "platform/ComObject.h"
#include "tests/download/kyvod/KyVodFakeDownloader.h"
#include "tests/download/kyvod/KyVodTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace kyvod_test;
using testing_support::PumpUntil;

namespace {

// What reached a relay's target, in order, and on which thread.
struct Received {
    long code;
    LONGLONG progress;
    DWORD thread;
};

class RecordingTarget final : public IKyVodReportTarget {
public:
    void DeliverReport(const KyVodCallbackRecord& record) override {
        received.push_back({record.code, record.progress, GetCurrentThreadId()});
    }
    std::vector<std::pair<long, LONGLONG>> Codes() const {
        std::vector<std::pair<long, LONGLONG>> codes;
        for (const Received& r : received) codes.emplace_back(r.code, r.progress);
        return codes;
    }
    std::vector<Received> received;
};

CComPtr<CKyVodCallbackRelay> MakeRelay(IKyVodReportTarget* target) {
    CKyVodCallbackRelay* raw = nullptr;
    EXPECT_EQ(S_OK, CKyVodCallbackRelay::Create(target, &raw));
    CComPtr<CKyVodCallbackRelay> relay;
    relay.Attach(raw);
    return relay;
}

// Handles every message already queued for this thread; answers how many there were.
int PumpPendingCounted() {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++n;
    }
    return n;
}

bool PostedMessageWaits() { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; }

// This thread's message-only windows, as the mailboxes of the relays made here use them.
int MessageOnlyWindowsOfThisThread() {
    int n = 0;
    HWND w = nullptr;
    while ((w = FindWindowExW(HWND_MESSAGE, w, L"TamrelMessageOnlyWindow", nullptr)) != nullptr)
        n += GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() ? 1 : 0;
    return n;
}

TEST(KyVodRelay, ReportsArriveInOrderWithTheLatestDataReportBeforeEachOtherReport) {
    PumpPending();
    RecordingTarget target;
    CComPtr<CKyVodCallbackRelay> relay = MakeRelay(&target);

    const long kStop = 1000;  // a stop report in the table
    struct Row {
        long status;
        LONGLONG progress;
    } rows[] = {
        {kKyVodStatusSegment, 0}, {kKyVodStatusDataBegin, 0}, {kKyVodStatusData, 100}, {kKyVodStatusData, 200},
        {kKyVodStatusData, 300},  {kKyVodStatusSegment, 300}, {kKyVodStatusData, 400}, {kKyVodStatusData, 500},
        {kKyVodStatusDataEnd, 600}, {kStop, 0},
    };
    std::vector<HRESULT> results;
    std::thread([&] {
        for (const Row& r : rows) {
            results.push_back(r.status == kStop ? relay->OnStopBinding(kKyVodResultOk, L"ok")
                                                : relay->OnProgress(r.progress, 600, r.status, L"speed:1"));
        }
    }).join();
    EXPECT_EQ(std::vector<HRESULT>(std::size(rows), S_OK), results);
    EXPECT_TRUE(target.received.empty()) << "nothing reaches the target before this thread pumps";
    PumpPending();
    // 100 and 200 were replaced by 300, 400 by 500; each went before the next other report.
    const std::vector<std::pair<long, LONGLONG>> expected = {
        {kKyVodStatusSegment, 0}, {kKyVodStatusDataBegin, 0}, {kKyVodStatusData, 300}, {kKyVodStatusSegment, 300},
        {kKyVodStatusData, 500},  {kKyVodStatusDataEnd, 600}, {kKyVodResultOk, 0}};
    EXPECT_EQ(expected, target.Codes());
    for (const Received& r : target.received) EXPECT_EQ(GetCurrentThreadId(), r.thread);
    relay->Close();
}

TEST(KyVodRelay, AMessageLoopRunWhileAReportIsHandledKeepsTheOrder) {
    PumpPending();
    // On the first report, the downloader reports again and the adapter's handling runs a
    // message loop of its own (a dialog, a nested pump) before it returns.
    struct NestingTarget final : IKyVodReportTarget {
        void DeliverReport(const KyVodCallbackRecord& record) override {
            codes.push_back(record.code);
            if (codes.size() != 1) return;
            std::thread([this] { relay->OnProgress(30, 100, kKyVodStatusDataEnd, nullptr); }).join();
            PumpPending();
        }
        CKyVodCallbackRelay* relay = nullptr;
        std::vector<long> codes;
    } target;
    CComPtr<CKyVodCallbackRelay> relay = MakeRelay(&target);
    target.relay = relay;
    std::thread([&] {
        relay->OnProgress(0, 100, kKyVodStatusSegment, nullptr);
        relay->OnProgress(0, 100, kKyVodStatusDataBegin, nullptr);
        relay->OnProgress(20, 100, kKyVodStatusData, nullptr);
    }).join();
    PumpPending();
    EXPECT_EQ((std::vector<long>{kKyVodStatusSegment, kKyVodStatusDataBegin, kKyVodStatusData, kKyVodStatusDataEnd}),
              target.codes);
    relay->Close();
}

TEST(KyVodRelay, NothingReachesTheTargetAfterClose) {
    PumpPending();
    RecordingTarget target, keeper;
    CComPtr<CKyVodCallbackRelay> relay = MakeRelay(&target);
    CComPtr<CKyVodCallbackRelay> kept = MakeRelay(&keeper);  // keeps the mailbox and its timer going
    std::thread([&] { relay->OnProgress(10, 700, kKyVodStatusData, nullptr); }).join();
    relay->Close();
    std::thread([&] {
        relay->OnProgress(700, 700, kKyVodStatusData, nullptr);
        relay->OnStopBinding(kKyVodResultOk, L"ok");
        kept->OnProgress(20, 700, kKyVodStatusData, nullptr);
    }).join();
    ASSERT_TRUE(PumpUntil([&] { return !keeper.received.empty(); }));
    EXPECT_TRUE(target.received.empty()) << "nothing after Close, not even what waited before it";
    kept->Close();
}

TEST(KyVodRelay, OneWakeUpCarriesTheDataReportsOfEveryRelayAndThenTheTimerCollectsThem) {
    PumpPending();
    constexpr int kRelays = 20;
    std::vector<RecordingTarget> targets(kRelays);
    std::vector<CComPtr<CKyVodCallbackRelay>> relays;
    for (RecordingTarget& t : targets) relays.push_back(MakeRelay(&t));
    const auto reportChunks = [&](LONGLONG from) {
        std::thread([&] {
            for (LONGLONG size = from; size < from + 50; ++size)
                for (auto& relay : relays) relay->OnProgress(size, 1000, kKyVodStatusData, nullptr);
        }).join();
    };

    // The thread was idle: the first report posts the one wake-up for them all.
    reportChunks(0);
    EXPECT_EQ(1, PumpPendingCounted());
    for (const RecordingTarget& t : targets) {
        EXPECT_EQ((std::vector<std::pair<long, LONGLONG>>{{kKyVodStatusData, 49}}), t.Codes());
    }

    // Reports keep coming: they post nothing and wait for the timer.
    reportChunks(100);
    EXPECT_FALSE(PostedMessageWaits());
    ASSERT_TRUE(PumpUntil([&] { return targets.back().received.size() == 2; }));
    for (const RecordingTarget& t : targets) {
        EXPECT_EQ((std::vector<std::pair<long, LONGLONG>>{{kKyVodStatusData, 49}, {kKyVodStatusData, 149}}),
                  t.Codes());
    }

    // A quiet interval stops the timer; the next report wakes the thread again.
    CKyVodReportMailbox* mailbox = nullptr;
    ASSERT_EQ(S_OK, CKyVodReportMailbox::ForThisThread(&mailbox));
    EXPECT_TRUE(PumpUntil([&] { return !mailbox->Ticking(); }));
    mailbox->Release();
    reportChunks(200);
    EXPECT_TRUE(PostedMessageWaits());
    PumpPending();
    EXPECT_EQ((std::pair<long, LONGLONG>{kKyVodStatusData, 249}), targets.front().Codes().back());
    for (auto& relay : relays) relay->Close();
}

TEST(KyVodRelay, OtherReportsDoNotWaitForTheTimer) {
    PumpPending();
    RecordingTarget target;
    CComPtr<CKyVodCallbackRelay> relay = MakeRelay(&target);
    CKyVodReportMailbox* mailbox = nullptr;
    ASSERT_EQ(S_OK, CKyVodReportMailbox::ForThisThread(&mailbox));
    struct Case {
        const char* name;
        long status;  // 0: a stop report
    } cases[] = {{"data end", kKyVodStatusDataEnd}, {"segment", kKyVodStatusSegment}, {"stop", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A data report handled brings the timer up; a quiet tick in between may have stopped it.
        ASSERT_TRUE(PumpUntil([&] {
            if (!mailbox->Ticking()) std::thread([&] { relay->OnProgress(10, 1000, kKyVodStatusData, nullptr); }).join();
            return mailbox->Ticking();
        }));
        target.received.clear();
        std::thread([&] { relay->OnProgress(20, 1000, kKyVodStatusData, nullptr); }).join();
        EXPECT_FALSE(PostedMessageWaits()) << "a data report waits for the timer";
        std::thread([&] {
            if (c.status) relay->OnProgress(30, 1000, c.status, nullptr);
            else relay->OnStopBinding(kKyVodResultOk, nullptr);
        }).join();
        EXPECT_TRUE(PostedMessageWaits());
        PumpPending();
        const long code = c.status ? c.status : kKyVodResultOk;
        EXPECT_EQ((std::vector<std::pair<long, LONGLONG>>{{kKyVodStatusData, 20}, {code, c.status ? 30 : 0}}),
                  target.Codes());
    }
    mailbox->Release();
    relay->Close();
}

TEST(KyVodRelay, TheRelaysOfAThreadShareOneMailboxThatGoesWithTheLast) {
    PumpPending();
    const int before = MessageOnlyWindowsOfThisThread();
    RecordingTarget first, second;
    CComPtr<CKyVodCallbackRelay> a = MakeRelay(&first);
    CComPtr<CKyVodCallbackRelay> b = MakeRelay(&second);
    EXPECT_EQ(before + 1, MessageOnlyWindowsOfThisThread());
    std::thread([&] {
        a->OnProgress(1, 10, kKyVodStatusData, nullptr);
        b->OnProgress(2, 10, kKyVodStatusData, nullptr);
    }).join();
    // The timer starts at this wake-up; the mailbox goes all the same.
    PumpPending();
    a->Close();
    EXPECT_EQ(before + 1, MessageOnlyWindowsOfThisThread()) << "b still uses the mailbox";
    b->Close();
    EXPECT_EQ(before, MessageOnlyWindowsOfThisThread());
    PumpPending();

    // A relay made afterwards gets a new mailbox, and its reports arrive.
    RecordingTarget third;
    CComPtr<CKyVodCallbackRelay> c = MakeRelay(&third);
    std::thread([&] { c->OnStopBinding(kKyVodResultOk, nullptr); }).join();
    PumpPending();
    EXPECT_EQ(1u, third.received.size());
    c->Close();
    EXPECT_EQ((std::vector<std::pair<long, LONGLONG>>{{kKyVodStatusData, 1}}), first.Codes());
    EXPECT_EQ((std::vector<std::pair<long, LONGLONG>>{{kKyVodStatusData, 2}}), second.Codes());
}

TEST(KyVodRelay, ReportsReachTheThreadThatMadeTheRelay) {
    PumpPending();
    RecordingTarget here, there;
    CComPtr<CKyVodCallbackRelay> local = MakeRelay(&here);
    CComPtr<CKyVodCallbackRelay> remote;
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD otherThread = 0;
    std::thread other([&] {
        otherThread = GetCurrentThreadId();
        remote = MakeRelay(&there);
        SetEvent(made);
        PumpUntil([&] { return there.received.size() == 1; });
        remote->Close();
    });
    WaitForSingleObject(made, 5000);
    ASSERT_TRUE(remote);
    std::thread([&] {
        remote->OnStopBinding(kKyVodResultOk, nullptr);
        local->OnStopBinding(kKyVodResultOk, nullptr);
    }).join();
    other.join();
    CloseHandle(made);
    ASSERT_EQ(1u, there.received.size());
    EXPECT_EQ(otherThread, there.received[0].thread);
    EXPECT_TRUE(here.received.empty()) << "the other thread's wake-up took this thread's reports";
    PumpPending();
    ASSERT_EQ(1u, here.received.size());
    EXPECT_EQ(GetCurrentThreadId(), here.received[0].thread);
    local->Close();
}

// Three adapters whose downloaders report a chunk about every millisecond from a thread of
// their own: while the data flows this thread wakes about once a second, and each wake-up
// carries a progress event of every task, instead of a wake-up per task or several per event.
TEST(KyVodRelayPace, WhileDataFlowsEachWakeUpSamplesEveryTask) {
    PumpPending();
    constexpr int kTasks = 3;
    constexpr size_t kEventsEach = 3;
    TestSink sinks[kTasks];
    AdapterRef adapters[kTasks];
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapters[i].p, FakeDownloaderModule(), &sinks[i]));
        adapters[i]->OnProgress(0, 1LL << 30, kKyVodStatusDataBegin, nullptr);  // here: handled at once
    }
    const auto dataEvents = [&](int i) { return sinks[i].events.size() - 1; };  // after the data-begins one
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread downloaders([&] {
        // The downloaders' pace: a chunk each a millisecond.
        for (LONGLONG size = 1000; WaitForSingleObject(stop, 1) == WAIT_TIMEOUT; size += 1000)
            for (AdapterRef& a : adapters) a->OnProgress(size, 1LL << 30, kKyVodStatusData, nullptr);
    });
    std::vector<size_t> eventsPerWakeUp;  // events all sinks got, per wake-up that found messages
    const DWORD start = GetTickCount();
    while (dataEvents(0) < kEventsEach && GetTickCount() - start < 10000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        size_t before = 0, after = 0;
        for (const TestSink& s : sinks) before += s.events.size();
        const int handled = PumpPendingCounted();
        for (const TestSink& s : sinks) after += s.events.size();
        if (handled) eventsPerWakeUp.push_back(after - before);
    }
    SetEvent(stop);
    downloaders.join();
    CloseHandle(stop);
    ASSERT_EQ(kEventsEach, dataEvents(0));
    // The first wake-up comes at the first report and finds no sample due; then one a tick.
    EXPECT_LE(eventsPerWakeUp.size(), kEventsEach + 2) << "the thread woke more often than the tasks sample";
    for (size_t n : eventsPerWakeUp) EXPECT_TRUE(n == 0 || n == kTasks) << n << " events in one wake-up";
    for (int i = 0; i < kTasks; ++i) EXPECT_GE(dataEvents(i) + 1, kEventsEach) << "task " << i;
    for (AdapterRef& a : adapters) a.Reset();
    PumpPending();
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
    // Unclosed, it would hand the reports to an adapter that is gone.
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
