// The downloader adapter driven by hand: reports as a downloader would make them, a clock the
// test moves, and reports from other threads.
#include <windows.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "download/LogRedaction.h"
#include "tests/download/kyvod/KyVodTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace kyvod_test;

namespace {

// FakeTick takes no argument that could carry state, so the clock is a global; SetUp puts it back
// to 100000 before each test of the fixture.
DWORD g_now = 0;  // the fake sampling clock, ms
DWORD WINAPI FakeTick() { return g_now; }

// One report and what the task shows after it.
struct SampleRow {
    DWORD at;             // clock, ms
    long status;
    LONGLONG progress;    // bytes
    const wchar_t* text;
    long curSpeed;        // expected after the row
    long costTime;        // expected after the row
    size_t events;        // expected progress events so far
};

// Gives each test one adapter on the fake clock, with a recording sink as its task. The sink is
// declared before the adapter and so is destroyed after it, which keeps the task pointer inside
// the adapter valid for as long as the adapter lives.
class KyVodAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, DownloaderModule());
        ASSERT_TRUE(CKyVodDownloadObj::Create(&m_adapter.p, DownloaderModule(), &m_sink));
        m_adapter->SetTickSource(&FakeTick);
        g_now = 100000;
    }
    void TearDown() override {
        // The adapter owns its downloader, so it has to go before the count below can reach zero.
        m_adapter.Reset();
        EXPECT_EQ(0, LiveDownloaders());
    }
    // A report straight on this thread, handled at once.
    void Progress(DWORD at, LONGLONG progress, long status, const wchar_t* text = nullptr) {
        // The clock moves first, because the report is handled inside the call and reads the time
        // there. The total is 1000000 in each report made this way.
        g_now = at;
        m_adapter->OnProgress(progress, 1000000, status, text);
    }
    // The rows build on each other: clock, samples and event count carry over, so a row's expected
    // values depend on the rows before it. The size has to follow the report even in rows that add
    // no event.
    void RunRows(const std::vector<SampleRow>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const SampleRow& r = rows[i];
            Progress(r.at, r.progress, r.status, r.text);
            EXPECT_EQ(r.curSpeed, m_sink.curSpeed);
            EXPECT_EQ(r.costTime, m_sink.costTime);
            EXPECT_EQ(r.events, m_sink.CountEvents(kKyVodEventProgress));
            EXPECT_EQ(r.progress, m_sink.currentSize);
        }
    }

    TestSink m_sink;
    AdapterRef m_adapter;
};

// The six intervals give 100, 200, 300, 400, 500 and 600 bytes a second; the third, for example,
// is (1200 - 600) / 2 s = 300. Until five samples exist the mean covers those there are: 100, 150,
// 200, 250, 300. The sixth pushes out the oldest, so the last row is (200 + 300 + 400 + 500 + 600)
// / 5 = 400.
TEST_F(KyVodAdapter, SpeedIsTheMeanOfTheLastFiveSamples) {
    // Samples of 100 to 600 bytes a second, two seconds apart.
    RunRows({{100000, kKyVodStatusDataBegin, 0, nullptr, 0, 0, 1},
             {102000, kKyVodStatusData, 200, nullptr, 100, 2000, 2},
             {104000, kKyVodStatusData, 600, nullptr, 150, 4000, 3},
             {106000, kKyVodStatusData, 1200, nullptr, 200, 6000, 4},
             {108000, kKyVodStatusData, 2000, nullptr, 250, 8000, 5},
             {110000, kKyVodStatusData, 3000, nullptr, 300, 10000, 6},
             {112000, kKyVodStatusData, 4200, nullptr, 400, 12000, 7}});
    EXPECT_EQ(6, m_sink.curState);
    EXPECT_EQ(400, m_sink.events.back().values.curSpeed);
    EXPECT_EQ(kKyVodStatusData, m_sink.events.back().values.statusCode);
    EXPECT_EQ(4200, m_sink.events.back().values.curSize);
}

// Time is counted from the last sample, not from the last report. At 101500 that is 1500 bytes in
// 1500 ms, or 1000 bytes a second. At 102500 only 1000 ms have passed since then, so the next
// sample waits until 103000 and brings the cost time to 3000.
TEST_F(KyVodAdapter, ASampleNeedsMoreThanASecond) {
    // Reports 500 ms apart: 1000 ms is not enough, 1500 ms is; the cost time grows by it.
    RunRows({{100000, kKyVodStatusDataBegin, 0, nullptr, 0, 0, 1},
             {100500, kKyVodStatusData, 500, nullptr, 0, 0, 1},
             {101000, kKyVodStatusData, 1000, nullptr, 0, 0, 1},
             {101500, kKyVodStatusData, 1500, nullptr, 1000, 1500, 2},
             {102000, kKyVodStatusData, 2000, nullptr, 1000, 1500, 2},
             {102500, kKyVodStatusData, 2500, nullptr, 1000, 1500, 2},
             {103000, kKyVodStatusData, 3000, nullptr, 1000, 3000, 3}});
}

// The figure is read after the last colon, so "a:9:300" gives 300. A zero or a text without a
// colon falls back to the measured mean. Samples are still taken while the downloader's figure is
// shown: the 150 in the third row is (100 + 200) / 2, where the 100 was measured in the row that
// showed 2048.
TEST_F(KyVodAdapter, TheDownloadersOwnSpeedWinsWhenItIsAboveZero) {
    RunRows({{100000, kKyVodStatusDataBegin, 0, nullptr, 0, 0, 1},
             {102000, kKyVodStatusData, 200, L"speed:2048", 2048, 2000, 2},
             {104000, kKyVodStatusData, 600, L"speed:0", 150, 4000, 3},
             {106000, kKyVodStatusData, 1200, L"a:9:300", 300, 6000, 4},
             {108000, kKyVodStatusData, 2000, L"no figure", 250, 8000, 5}});
}

// The comparison is with the last sample (3000), not the last report: 2500 is more than the 2000
// before it and still takes no sample, although over a second has passed each time. The shown size
// does follow the report down to 2000.
TEST_F(KyVodAdapter, ProgressBelowTheLastSampleTakesNoSample) {
    RunRows({{100000, kKyVodStatusDataBegin, 1000, nullptr, 0, 0, 1},
             {102000, kKyVodStatusData, 3000, nullptr, 1000, 2000, 2},
             {104000, kKyVodStatusData, 2000, nullptr, 1000, 2000, 2}});
    m_sink.curState = 7;  // a step set meanwhile stays: no sample, no step change
    Progress(106000, 2500, kKyVodStatusData);
    EXPECT_EQ(7, m_sink.curState);
    EXPECT_EQ(2u, m_sink.CountEvents(kKyVodEventProgress));
}

// The first segment report starts the clock and adds nothing; the second adds 700 ms. The begin
// report at 101000 restarts the measuring without adding the 300 ms since then, and the end report
// adds 400, which makes 700 + 400 = 1100.
TEST_F(KyVodAdapter, SegmentAndEndReportsAddCostTimeOnlyOnceTheClockRuns) {
    Progress(100000, 0, kKyVodStatusDataEnd);
    EXPECT_EQ(0, m_sink.costTime) << "end of data before any begin or segment report";
    EXPECT_EQ(0u, m_sink.events.size());

    Progress(100000, 0, kKyVodStatusSegment);
    EXPECT_EQ(0, m_sink.costTime);
    EXPECT_EQ(5, m_sink.curState);
    EXPECT_EQ(4, m_sink.preState);
    ASSERT_EQ(1u, m_sink.events.size());
    EXPECT_EQ(kKyVodStatusSegment, m_sink.events[0].values.statusCode);
    EXPECT_EQ(1000000, m_sink.events[0].values.totalSize);

    Progress(100700, 0, kKyVodStatusSegment);  // the clock runs since the first segment report
    EXPECT_EQ(700, m_sink.costTime);
    Progress(101000, 0, kKyVodStatusDataBegin);
    EXPECT_EQ(1000000, m_sink.fileSize);
    EXPECT_EQ(6, m_sink.curState);
    Progress(101400, 4000, kKyVodStatusDataEnd);
    EXPECT_EQ(1100, m_sink.costTime);
    EXPECT_EQ(4000, m_sink.currentSize);
    EXPECT_EQ(3u, m_sink.events.size()) << "end of data sends no event";
}

// The 500 bytes in these reports must not reach the task either: the size is taken only from a
// report whose status is known.
TEST_F(KyVodAdapter, UnknownStatusChangesNothing) {
    Progress(100000, 500, 13);
    Progress(100000, 500, 0);
    EXPECT_EQ(0, m_sink.currentSize);
    EXPECT_TRUE(m_sink.events.empty());
    EXPECT_TRUE(m_sink.steps.empty());
}

// One outcome and the state it leaves. eventTotal and eventError are compared only in rows that
// expect a stop event.
struct StopRow {
    const char* name;
    long result;
    const wchar_t* text;
    long step;              // expected curState afterwards
    size_t stopEvents;
    LONGLONG eventTotal;    // expected totalSize of the stop event
    long eventError;
    int downloadStops;
};

// A success tells the task once and leaves the step to it, no outcome does nothing, and a failure
// moves the task to step 8 with a stop event. That event's total is normally the task's own size.
// For a full disk it is the free space read from the text, or 0 when there is no figure.
// 5000000000 is above 4294967296, so it shows that the figure is read in 64 bits.
TEST_F(KyVodAdapter, StopResults) {
    const StopRow rows[] = {
        {"success", kKyVodResultOk, L"ok", 4, 0, 0, 0, 1},
        {"no outcome", kKyVodResultNone, L"", 4, 0, 0, 0, 0},
        {"missing source", kKyVodResultSourceMissing, L"source not found", 8, 1, 7000, 0, 0},
        {"failure without text", kKyVodResultTransferBroken, nullptr, 8, 1, 7000, 0, 0},
        {"disk full", kKyVodResultDiskFull, L"disk space is not enough:5000", 8, 1, 5000, -15, 0},
        {"disk full over 4 GiB", kKyVodResultDiskFull, L"free:5000000000", 8, 1, 5000000000LL, -15, 0},
        {"disk full without figure", kKyVodResultDiskFull, L"disk full:", 8, 1, 0, -15, 0},
        {"disk full without text", kKyVodResultDiskFull, nullptr, 8, 1, 0, -15, 0},
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new sink and adapter, so no outcome is seen through the state an earlier
        // one left. The sink comes first so that it outlives the adapter.
        TestSink sink;
        sink.fileSize = 7000;
        sink.currentSize = 1234;
        sink.curSpeed = 99;
        AdapterRef adapter;
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), &sink));
        EXPECT_EQ(S_OK, adapter->OnStopBinding(row.result, row.text));
        EXPECT_EQ(row.step, sink.curState);
        EXPECT_EQ(row.downloadStops, sink.downloadStops);
        EXPECT_EQ(7000, sink.fileSize) << "the task keeps its real size";
        // Success fills the size up to the full 7000; the other outcomes leave the 1234 bytes
        // reached so far.
        EXPECT_EQ(row.downloadStops ? 7000 : 1234, sink.currentSize);
        EXPECT_EQ(0u, sink.CountEvents(kKyVodEventProgress));
        ASSERT_EQ(row.stopEvents, sink.CountEvents(kKyVodEventStopped));
        if (row.stopEvents) {
            EXPECT_EQ(0, sink.curSpeed);
            EXPECT_EQ(row.eventTotal, sink.events[0].values.totalSize);
            EXPECT_EQ(row.eventError, sink.events[0].values.errorCode);
            // The event carries zero as its current size, even though the task itself still holds
            // 1234.
            EXPECT_EQ(0, sink.events[0].values.curSize);
        } else {
            EXPECT_EQ(99, sink.curSpeed);
        }
    }
}

TEST_F(KyVodAdapter, ReportsFromAnotherThreadArriveOnTheCreatingThread) {
    std::thread worker([&] {
        m_adapter->OnProgress(0, 1000, kKyVodStatusDataBegin, nullptr);
        m_adapter->OnStopBinding(kKyVodResultTransferBroken, L"broken");
    });
    // Nothing pumps during the join, so the reports have to be queued and return without waiting
    // for this thread; a report that waited would hang the test here.
    worker.join();
    EXPECT_EQ(0, m_sink.calls) << "nothing reaches the task before this thread pumps";
    PumpPending();
    EXPECT_EQ(0, m_sink.foreignThreadCalls);
    ASSERT_EQ(2u, m_sink.events.size());
    EXPECT_EQ(kKyVodStatusDataBegin, m_sink.events[0].values.statusCode);
    EXPECT_EQ(kKyVodEventStopped, m_sink.events[1].code);
    EXPECT_EQ(8, m_sink.curState);
}

TEST_F(KyVodAdapter, ProgressQueuedBeforeAPauseIsDroppedButTheOutcomeArrives) {
    std::thread worker([&] {
        m_adapter->OnProgress(0, 1000, kKyVodStatusDataBegin, nullptr);
        m_adapter->OnStopBinding(kKyVodResultOk, L"ok");
    });
    worker.join();
    ASSERT_TRUE(m_adapter->Pause());
    m_sink.curState = 7;  // the task's own step change after a pause
    // The begin report that would have set the size is the one being dropped, so the test sets it
    // here.
    m_sink.fileSize = 1000;
    PumpPending();
    EXPECT_TRUE(m_sink.steps.empty()) << "a stale report moved the paused task";
    EXPECT_EQ(0u, m_sink.CountEvents(kKyVodEventProgress));
    EXPECT_EQ(1, m_sink.downloadStops) << "a completed download still completes";
}

TEST_F(KyVodAdapter, ReportsAfterTheAdapterIsReleasedDoNothing) {
    auto sink = std::make_unique<TestSink>();
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    CKyVodDownloadObj* raw = adapter.p;
    raw->AddRef();  // the reporting thread's own hold, as a downloader has one
    std::thread worker([raw] {
        raw->OnProgress(0, 1000, kKyVodStatusDataBegin, nullptr);
        raw->OnStopBinding(kKyVodResultOk, L"ok");
    });
    worker.join();
    // The extra hold goes first, which makes the Reset below the release that destroys the
    // adapter, with both reports still in the queue.
    raw->Release();
    adapter.Reset();  // the task's reference: the adapter is gone
    // Counted after the release, so that the comparison sees only calls made by the pump.
    const int callsBefore = sink->calls;
    PumpPending();
    EXPECT_EQ(callsBefore, sink->calls);
    EXPECT_EQ(0, sink->downloadStops);
}

TEST_F(KyVodAdapter, ReportsAfterTheTaskDetachesDoNothing) {
    std::thread worker([&] {
        m_adapter->OnProgress(0, 1000, kKyVodStatusDataBegin, nullptr);
        m_adapter->OnStopBinding(kKyVodResultDiskFull, L"x:1");
    });
    worker.join();
    // Unlike after a release, the adapter lives on here. Both the queued reports and the direct
    // one below find it without a task and must return quietly.
    m_adapter->SetTask(nullptr);
    PumpPending();
    EXPECT_EQ(0, m_sink.calls);
    EXPECT_EQ(S_OK, m_adapter->OnStopBinding(kKyVodResultTransferBroken, L"late"));
    EXPECT_EQ(0, m_sink.calls);
}

TEST_F(KyVodAdapter, TheTaskMayReleaseTheAdapterWhileHandlingSuccess) {
    auto sink = std::make_unique<TestSink>();
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    // This drops the test's reference while the adapter is still inside its own handler, so the
    // handler must hold the adapter until it has returned.
    sink->onDownloadStop = [&] { adapter.Reset(); };
    // The pointer is copied before the thread starts, so the worker never reads the adapter
    // variable that the lambda above resets.
    std::thread worker([raw = adapter.p] { raw->OnStopBinding(kKyVodResultOk, L"ok"); });
    worker.join();
    PumpPending();
    EXPECT_EQ(1, sink->downloadStops);
    EXPECT_EQ(nullptr, adapter.p);
}

TEST_F(KyVodAdapter, AnswersOnlyItsCallbackInterface) {
    IUnknown* unknown = nullptr;
    IKyDownloadCallBack* callback = nullptr;
    ASSERT_EQ(S_OK, m_adapter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    ASSERT_EQ(S_OK, m_adapter->QueryInterface(__uuidof(IKyDownloadCallBack), reinterpret_cast<void**>(&callback)));
    // COM identifies an object by its IUnknown pointer; with a single interface the two pointers
    // are the same.
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(callback));
    unknown->Release();
    callback->Release();
    // Starts as a value that is not null, so the null check below proves that the failed query
    // cleared it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, m_adapter->QueryInterface(__uuidof(IKyVodDownloader), &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, m_adapter->QueryInterface(IID_IUnknown, nullptr));
}

TEST(KyVodAdapterCreate, RefusesWhatCannotMakeADownloader) {
    TestSink sink;
    struct Case {
        const char* name;
        HMODULE module;
        IKyVodDownloadSink* task;
    } cases[] = {
        {"no module", nullptr, &sink},
        {"no task", DownloaderModule(), nullptr},
        {"module without DllGetClassObject", GetModuleHandleW(L"kernel32.dll"), &sink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not null at first, so that the check after the call proves Create clears the pointer
        // when it refuses.
        CKyVodDownloadObj* adapter = reinterpret_cast<CKyVodDownloadObj*>(1);
        EXPECT_FALSE(CKyVodDownloadObj::Create(&adapter, c.module, c.task));
        EXPECT_EQ(nullptr, adapter);
    }
    EXPECT_EQ(0, LiveDownloaders());
    EXPECT_EQ(0, sink.calls);
}

// The host ends at the first slash or backslash after the last scheme, and the text from there to
// the next space is replaced. A scheme nested in another is kept whole, a port counts as part of
// the host, and an address with nothing after its host gets no mark. A null text gives an empty
// string.
TEST(KyVodLogRedaction, AddressesKeepOnlySchemeAndHost) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {nullptr, L""},
        {L"speed:2048", L"speed:2048"},
        {L"kyvoddownload://http://127.0.0.1:18040/v.mp4?key=SECRET", L"kyvoddownload://http://127.0.0.1:18040<redacted>"},
        {L"failed http://cdn.example/a/b?token=T1 after 3 tries", L"failed http://cdn.example<redacted> after 3 tries"},
        {L"url=kyvoddownload://C:\\videos\\k=1.mp4", L"url=kyvoddownload://C:<redacted>"},
        {L"http://host", L"http://host"},
        {L"two: a://x/1 b://y/2", L"two: a://x<redacted> b://y<redacted>"},
    };
    for (const Case& c : cases) {
        // The expected text is wide, and PrintToString makes narrow text of it for the trace.
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(std::wstring(c.expected), LogRedactAddresses(c.text));
    }
}

}  // namespace
