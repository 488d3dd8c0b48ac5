// The adapter and the downloader DLL end to end, over the loopback web server and local files.
#include <windows.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ComBSTR.h"
#include "tests/download/kyvod/KyVodTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace kyvod_test;
using testing_support::FileExists;
using testing_support::PumpUntil;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

const DWORD kDownloadTimeoutMs = 30000;
// At this rate the 64 KiB below are there after about a quarter of a second, so a source has to be
// clearly larger than that to be caught part way.
const LONGLONG kSlowBytesPerSecond = 256 * 1024;  // slow enough to pause part way through
const LONGLONG kPauseAfterBytes = 64 * 1024;

// Runs the real downloader with the sink as the task. SetLimits takes bytes a second and the free
// disk bytes to assume; (0, -1) turns both off. It is called before and after each test, so that a
// slow or full-disk setting cannot reach the next one.
class KyVodDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, DownloaderModule());
        ASSERT_NE(0, LoopbackPort()) << "the loopback server fixture did not run (TAMREL_LOOPBACK_DIR)";
        SetLimits(0, -1);
    }
    void TearDown() override { SetLimits(0, -1); }

    std::unique_ptr<TestSink> NewSink() { return std::make_unique<TestSink>(); }

    // The address of a source file: over http, or the file itself.
    static std::wstring Address(bool http, const std::wstring& name) {
        return http ? LoopbackUrl(name) : LoopbackFile(name);
    }

    // A failed ASSERT here leaves only this helper, and the calling test goes on. The contents are
    // compared as a bool so that a difference does not print both files.
    static void ExpectSameBytes(const std::wstring& expected, const std::wstring& actual) {
        std::string a, b;
        ASSERT_TRUE(ReadFileBytes(expected, &a));
        ASSERT_TRUE(ReadFileBytes(actual, &b)) << "no file at the save path";
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "content differs";
    }

    // Reports reach the task through this thread's message queue, so the wait has to pump. True
    // means the download ended, well or badly, and the caller tells which from downloadStops;
    // false means the time ran out.
    static bool PumpUntilEnded(const TestSink& sink) {
        return PumpUntil([&] { return sink.Ended(); }, kDownloadTimeoutMs);
    }

    TempDir m_dir;
};

struct SourceCase {
    const char* name;
    bool http;
    const wchar_t* file;
};

// Each case goes from start to a finished file: both working files are gone, the sizes are right,
// and the first two events are the segment and the begin report. The empty source must pass the
// same path, with a total of 0.
TEST_F(KyVodDownload, FullDownloadIsByteIdenticalToTheSource) {
    const SourceCase cases[] = {
        {"http small", true, L"small.bin"},
        {"http medium", true, L"medium.bin"},
        {"http empty", true, L"empty.bin"},
        {"local file", false, L"medium.bin"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // medium.bin is used twice, so the route is part of the name: full-http-medium.bin and
        // full-file-medium.bin.
        const std::wstring save = m_dir.File(std::wstring(L"full-") + (c.http ? L"http-" : L"file-") + c.file);
        // Taken from the local file, which is also what the server hands out, so one size serves
        // both routes.
        const LONGLONG size = FileSize(LoopbackFile(c.file));
        auto sink = NewSink();
        AdapterRef adapter;
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
        // As the manager's completion does: the task lets go of its adapter on success.
        sink->onDownloadStop = [&] { adapter.Reset(); };
        ASSERT_TRUE(StartDownload(adapter.p, Address(c.http, c.file), save));
        ASSERT_TRUE(PumpUntilEnded(*sink));

        EXPECT_EQ(1, sink->downloadStops);
        EXPECT_EQ(0u, sink->CountEvents(kKyVodEventStopped));
        EXPECT_EQ(nullptr, adapter.p);
        ExpectSameBytes(LoopbackFile(c.file), save);
        EXPECT_FALSE(FileExists(save + L".kyd"));
        EXPECT_FALSE(FileExists(save + L".kyd.cfg"));
        EXPECT_EQ(size, sink->fileSize);
        EXPECT_EQ(size, sink->currentSize);
        // An ASSERT, because the lines below index the first two events.
        ASSERT_GE(sink->events.size(), 2u);
        EXPECT_EQ(kKyVodStatusSegment, sink->events[0].values.statusCode);
        EXPECT_EQ(kKyVodStatusDataBegin, sink->events[1].values.statusCode);
        // Nothing was there before, so the transfer begins at byte 0; the resume tests look for
        // the kept length in this same field.
        EXPECT_EQ(0, sink->events[1].values.curSize);
        EXPECT_EQ(size, sink->events[1].values.totalSize);
        EXPECT_EQ(6, sink->curState);
        EXPECT_GT(sink->calls, 0);
        EXPECT_EQ(0, sink->foreignThreadCalls) << "a report reached the task on the downloader's thread";
        // The adapter was released inside the completion callback, and by now its downloader must
        // be gone too.
        EXPECT_EQ(0, LiveDownloaders());
    }
}

// The worker has let go of the working file: it can be opened without sharing.
bool WorkingFileReleased(const std::wstring& path) {
    // Share mode 0 makes the open fail while anyone else has the file open. OPEN_EXISTING makes it
    // fail for a missing file as well, so true also means that the file exists.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Starts a slow download and pumps until part of it is in the working files.
void StartSlowAndWaitForPart(CKyVodDownloadObj* adapter, TestSink& sink, const std::wstring& address,
                             const std::wstring& save) {
    // The limit stays on after this returns; a test that wants the next run at full speed has to
    // lift it itself.
    SetLimits(kSlowBytesPerSecond, -1);
    ASSERT_TRUE(StartDownload(adapter, address, save));
    // An early end also stops the wait, so that a failed start shows up at the check below at once
    // and not as a timeout.
    ASSERT_TRUE(PumpUntil([&] { return sink.currentSize >= kPauseAfterBytes || sink.Ended(); }, kDownloadTimeoutMs));
    // A download that already ended has nothing left to pause or stop, and the tests built on this
    // would prove nothing.
    ASSERT_FALSE(sink.Ended());
}

// The same adapter is started twice. The proof of resuming is the begin report of the second run:
// it must start at exactly the length the working file had after the pause.
TEST_F(KyVodDownload, PauseThenResumeContinuesFromTheWorkingFiles) {
    const std::wstring save = m_dir.File(L"paused.bin");
    auto sink = NewSink();
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    StartSlowAndWaitForPart(adapter.p, *sink, LoopbackUrl(L"medium.bin"), save);

    ASSERT_TRUE(adapter->Pause());
    EXPECT_TRUE(WorkingFileReleased(save + L".kyd")) << "Pause returned before the worker ended";
    // The step is set before pumping on purpose: reports from before the pause may still be
    // queued, and one that was handled would overwrite the 7.
    sink->MoveToStep(7);  // what the task does once the downloader paused
    PumpPending();
    EXPECT_EQ(7, sink->curState) << "a report from before the pause moved the task";
    // The worker has ended, so this length is final. It grows with the data received, which is why
    // it can be compared with the source size here and with the resume position later.
    const LONGLONG kept = FileSize(save + L".kyd");
    EXPECT_GE(kept, kPauseAfterBytes);
    EXPECT_LT(kept, FileSize(LoopbackFile(L"medium.bin")));
    EXPECT_TRUE(FileExists(save + L".kyd.cfg"));
    EXPECT_FALSE(FileExists(save));

    SetLimits(0, -1);
    // Without this, the search for the begin report would find the one from the first run, which
    // started at 0.
    sink->events.clear();
    ASSERT_TRUE(StartDownload(adapter.p, LoopbackUrl(L"medium.bin"), save));
    ASSERT_TRUE(PumpUntilEnded(*sink));
    EXPECT_EQ(1, sink->downloadStops);
    const RecordedEvent* begin = sink->FirstEventWithStatus(kKyVodStatusDataBegin);
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ(kept, begin->values.curSize) << "the second run did not resume where the first stopped";
    ExpectSameBytes(LoopbackFile(L"medium.bin"), save);
    EXPECT_FALSE(FileExists(save + L".kyd"));
    EXPECT_EQ(0, sink->foreignThreadCalls);
}

// Nothing in memory connects the two runs: the first adapter, its downloader and its sink are gone
// before the second begins. The position can therefore only come from the working files, which
// Stop has to leave in place just as Pause does.
TEST_F(KyVodDownload, ANewAdapterResumesAnInterruptedDownload) {
    const SourceCase cases[] = {{"http", true, L"medium.bin"}, {"local file", false, L"medium.bin"}};
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring save = m_dir.File(std::wstring(L"restart-") + (c.http ? L"http.bin" : L"file.bin"));
        LONGLONG kept = 0;
        {
            auto sink = NewSink();
            AdapterRef adapter;
            ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
            StartSlowAndWaitForPart(adapter.p, *sink, Address(c.http, c.file), save);
            ASSERT_TRUE(adapter->Stop());
            adapter.Reset();  // as the client closing: the downloader goes with its adapter
            EXPECT_EQ(0, LiveDownloaders());
            // Read after the downloader is gone, so no late write can change it.
            kept = FileSize(save + L".kyd");
            ASSERT_GE(kept, kPauseAfterBytes);
        }
        SetLimits(0, -1);
        // A new sink holds no events from the first run, so the first begin report found below
        // belongs to the second.
        auto sink = NewSink();
        AdapterRef adapter;
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
        ASSERT_TRUE(StartDownload(adapter.p, Address(c.http, c.file), save));
        ASSERT_TRUE(PumpUntilEnded(*sink));
        EXPECT_EQ(1, sink->downloadStops);
        const RecordedEvent* begin = sink->FirstEventWithStatus(kKyVodStatusDataBegin);
        ASSERT_NE(nullptr, begin);
        EXPECT_EQ(kept, begin->values.curSize);
        ExpectSameBytes(LoopbackFile(c.file), save);
    }
}

// The first source is paused part way, then the second is saved to the same path. Had the old
// working files been continued, the result would start with bytes of the first source and fail the
// comparison.
TEST_F(KyVodDownload, WorkingFilesOfAnotherSourceAreNotReused) {
    // Two sources of one size: only the source itself tells their working files apart.
    std::string first, second;
    ASSERT_TRUE(ReadFileBytes(LoopbackFile(L"medium.bin"), &first));
    // The same bytes in reverse order: equal size, different content.
    second.assign(first.rbegin(), first.rend());
    const std::wstring firstPath = m_dir.File(L"first-source.bin");
    const std::wstring secondPath = m_dir.File(L"second-source.bin");
    ASSERT_TRUE(testing_support::WriteFileBytes(firstPath, first));
    ASSERT_TRUE(testing_support::WriteFileBytes(secondPath, second));
    const std::wstring save = m_dir.File(L"switched.bin");
    {
        auto sink = NewSink();
        AdapterRef adapter;
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
        StartSlowAndWaitForPart(adapter.p, *sink, firstPath, save);
        ASSERT_TRUE(adapter->Pause());
    }
    SetLimits(0, -1);
    auto sink = NewSink();
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    ASSERT_TRUE(StartDownload(adapter.p, secondPath, save));
    ASSERT_TRUE(PumpUntilEnded(*sink));
    EXPECT_EQ(1, sink->downloadStops);
    ExpectSameBytes(secondPath, save);
}

struct FailureCase {
    const char* name;
    std::wstring address;
    // Compared in MissingSourceGivesItsOwnResult, which listens to the downloader directly.
    // Through the adapter these results cannot be told apart, because the stop event carries error
    // code 0 for each of them.
    long expected;  // the stop result the downloader gives
};

// The cases share one save path, which works because a failed download leaves no file there.
TEST_F(KyVodDownload, FailuresEndOnStepEightWithTheStopEvent) {
    const FailureCase cases[] = {
        {"http not found", LoopbackUrl(L"missing.bin"), kKyVodResultSourceMissing},
        {"local file missing", m_dir.File(L"no-such-source.bin"), kKyVodResultSourceMissing},
        {"nothing listening", L"http://127.0.0.1:1/small.bin", kKyVodResultTransferBroken},
        {"unknown scheme", L"ftp://127.0.0.1/small.bin", kKyVodResultBadAddress},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring save = m_dir.File(L"failed.bin");
        auto sink = NewSink();
        sink->fileSize = 5555;  // the size the task knew from the catalogue
        AdapterRef adapter;
        ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
        ASSERT_TRUE(StartDownload(adapter.p, c.address, save));
        ASSERT_TRUE(PumpUntilEnded(*sink));
        EXPECT_EQ(0, sink->downloadStops);
        EXPECT_EQ(8, sink->curState);
        EXPECT_EQ(0, sink->curSpeed);
        ASSERT_EQ(1u, sink->CountEvents(kKyVodEventStopped));
        const RecordedEvent& stop = sink->events.back();
        EXPECT_EQ(kKyVodEventStopped, stop.code);
        EXPECT_EQ(0, stop.values.errorCode);
        // None of these sources gave a size, so the event must carry the one the task already had.
        EXPECT_EQ(5555, stop.values.totalSize);
        EXPECT_EQ(5555, sink->fileSize);
        EXPECT_FALSE(FileExists(save));
        EXPECT_EQ(0, sink->foreignThreadCalls);
    }
}

// Talks to the downloader without the adapter, to tell apart the results that the task sees as the
// same failure. One recorder serves the cases in turn, and Stop ends each downloader before the
// next one starts.
TEST_F(KyVodDownload, MissingSourceGivesItsOwnResult) {
    // The result code itself, seen by a callback that records what the downloader says.
    struct Recorder final : public IKyDownloadCallBack {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IKyDownloadCallBack)) ? this : nullptr;
            return *out ? S_OK : E_NOINTERFACE;
        }
        // The recorder is a local variable and must never delete itself, so the counts are
        // constants. That is also why QueryInterface adds no reference.
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG, LONGLONG, long, const wchar_t*) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE OnStopBinding(long r, const wchar_t* t) override {
            // The text and the result are stored before the event is set, so the waiting thread
            // reads them complete.
            text = t ? t : L"";
            result = r;
            SetEvent(done);
            return S_OK;
        }
        // A manual-reset event stays set once signalled, which is why each case resets it before
        // starting.
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        volatile long result = 1;
        std::wstring text;
    } recorder;
    const FailureCase cases[] = {
        {"http not found", LoopbackUrl(L"missing.bin"), kKyVodResultSourceMissing},
        {"local file missing", m_dir.File(L"no-such-source.bin"), kKyVodResultSourceMissing},
        {"nothing listening", L"http://127.0.0.1:1/small.bin", kKyVodResultTransferBroken},
        {"unknown scheme", L"ftp://127.0.0.1/small.bin", kKyVodResultBadAddress},
    };
    using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(DownloaderModule(), "DllGetClassObject")));
    ASSERT_NE(nullptr, getClassObject);
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, getClassObject(CLSID_KyVodDownloader, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IKyVodDownloader> downloader;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, __uuidof(IKyVodDownloader),
                                                reinterpret_cast<void**>(&downloader)));
        // Must come before Start: a signal left from the previous case would end the wait at once
        // and compare the old result.
        ResetEvent(recorder.done);
        // The cases hold plain addresses, and the prefix is added here because this test calls
        // Start itself.
        CComBSTR url((std::wstring(KYVOD_ADDRESS_PREFIX) + c.address).c_str());
        CComBSTR save(m_dir.File(L"result.bin").c_str());
        ASSERT_EQ(S_OK, downloader->Start(url, 0, save, &recorder));
        // This wait pumps no messages, so the outcome has to arrive without the help of this
        // thread's queue.
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(recorder.done, kDownloadTimeoutMs));
        EXPECT_EQ(c.expected, recorder.result);
        EXPECT_EQ(std::wstring::npos, recorder.text.find(L"127.0.0.1")) << "the reason carries the address";
        EXPECT_EQ(S_OK, downloader->Stop());
    }
    CloseHandle(recorder.done);
}

// Only 1000 bytes count as free, less than the source needs. The stop event then carries error -15
// with 1000 as its total, while the task keeps the real size set below.
TEST_F(KyVodDownload, AFullDiskGivesMinusFifteenWithTheFreeBytes) {
    SetLimits(0, 1000);
    const std::wstring save = m_dir.File(L"full.bin");
    const LONGLONG realSize = FileSize(LoopbackFile(L"medium.bin"));
    auto sink = NewSink();
    sink->fileSize = realSize;
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    ASSERT_TRUE(StartDownload(adapter.p, LoopbackUrl(L"medium.bin"), save));
    ASSERT_TRUE(PumpUntilEnded(*sink));
    ASSERT_EQ(1u, sink->CountEvents(kKyVodEventStopped));
    const RecordedEvent& stop = sink->events.back();
    EXPECT_EQ(kKyVodResultDiskFull, stop.values.errorCode);
    EXPECT_EQ(1000, stop.values.totalSize);
    EXPECT_EQ(realSize, sink->fileSize) << "the free space replaced the task's size";
    EXPECT_EQ(8, sink->curState);
    EXPECT_EQ(0, sink->downloadStops);
    EXPECT_FALSE(FileExists(save));
}

TEST_F(KyVodDownload, StopEndsAReleasedDownloadWithoutFurtherReports) {
    const std::wstring save = m_dir.File(L"stopped.bin");
    auto sink = NewSink();
    AdapterRef adapter;
    ASSERT_TRUE(CKyVodDownloadObj::Create(&adapter.p, DownloaderModule(), sink.get()));
    StartSlowAndWaitForPart(adapter.p, *sink, LoopbackUrl(L"medium.bin"), save);
    ASSERT_TRUE(adapter->Stop());
    EXPECT_TRUE(WorkingFileReleased(save + L".kyd")) << "Stop returned before the worker ended";
    adapter.Reset();
    EXPECT_EQ(0, LiveDownloaders());
    // Both values are read once the adapter is gone. Reports still queued may then not raise the
    // call count, and the working file may not grow while this thread pumps.
    const int calls = sink->calls;
    const LONGLONG kept = FileSize(save + L".kyd");
    PumpPending();
    EXPECT_EQ(calls, sink->calls);
    EXPECT_EQ(kept, FileSize(save + L".kyd")) << "the worker still writes after Stop";
    EXPECT_FALSE(FileExists(save));
}

}  // namespace
