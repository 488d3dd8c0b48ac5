// What a download leaves behind while it runs: its row in the store, kept current at each
// step and at most once a second while data arrives, and the log, which must not carry the
// download key or the disk identifier.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include <thread>

#include "download/KyVodDownloadObj.h"
#include "tests/support/DebugOutput.h"

namespace {

class DownloadRecords : public AddDownload {
protected:
    // The channel's downloading row as stored now.
    TaskInfoRecord Row(long channelId) {
        TaskInfoStore store;
        std::vector<TaskInfoRecord> rows;
        TaskInfoRecord found;
        found.DownState = -1;
        found.CompSize = -1;
        if (store.Open(StorePath()) && store.Load(TaskInfoStore::kDownloading, rows)) {
            for (const TaskInfoRecord& r : rows)
                if (r.ChannelId == channelId) found = r;
        }
        return found;
    }
};

// The downloader's reports reach the task straight, faster than the adapter passes them on.
TEST_F(DownloadRecords, ARunningTaskWritesItsRowAtEachStepAndOnceASecondWhileDataArrives) {
    const CatalogueChannel c = Channel(1801, L"small.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    auto* sink = static_cast<CDownloadingTask*>(task.p);
    const auto progress = [&](LONGLONG bytes) {
        sink->PutCurrentSize(bytes);
        KyVodEventValues values;
        values.curSize = bytes;
        values.totalSize = c.size;
        sink->TranslateEvent(kKyVodEventProgress, values);
    };
    ASSERT_EQ(S_OK, task->SetDownloadingStep(kTaskStepReceiving));
    EXPECT_EQ(0, Row(c.channelId).DownState) << "the step change was not written";
    const DWORD stepTick = GetTickCount();
    for (LONGLONG bytes = 1000; bytes <= 5000; bytes += 1000) progress(bytes);
    if (GetTickCount() - stepTick < CDownloadingTask::kRecordIntervalMs) {
        EXPECT_EQ(0, Row(c.channelId).CompSize) << "written again within a second of the last write";
    }
    PumpUntil([] { return false; }, CDownloadingTask::kRecordIntervalMs + 100);
    progress(9000);
    EXPECT_EQ(9000, Row(c.channelId).CompSize) << "the row did not follow the data";
    progress(9500);
    EXPECT_EQ(9000, Row(c.channelId).CompSize) << "written again within a second of the last write";

    const struct {
        long step;
        int downState;
    } steps[] = {{kTaskStepPaused, 1}, {kTaskStepWaiting, 4}, {kTaskStepFailed, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_EQ(S_OK, task->SetDownloadingStep(s.step));
        const TaskInfoRecord row = Row(c.channelId);
        EXPECT_EQ(s.downState, row.DownState) << "a step change left the row behind";
        EXPECT_EQ(9500, row.CompSize);
    }
}

// Running tasks whose downloaders report from their own threads: the samples of one collection
// write every due row in one transaction, and a release right after loses none of the progress.
TEST_F(DownloadRecords, TheRowsDueInOneCollectionGoInOneTransaction) {
    struct Running {
        CatalogueChannel channel;
        CComPtr<IDownloadingTask> task;
        CComPtr<CKyVodDownloadObj> adapter;
    };
    std::vector<Running> running;
    for (long channelId : {1811, 1812, 1813}) {
        Running r{Channel(channelId, L"medium.bin"), nullptr, nullptr};
        r.task = AddTask(r.channel);
        ASSERT_TRUE(r.task);
        auto* sink = static_cast<CDownloadingTask*>(r.task.p);
        ASSERT_TRUE(CKyVodDownloadObj::Create(&r.adapter.p, kyvod_test::DownloaderModule(), sink));
        // Reported on this thread, the start is handled at once and starts the sampling clock.
        r.adapter->OnProgress(0, r.channel.size, kKyVodStatusDataBegin, nullptr);
        running.push_back(std::move(r));
    }
    PumpUntil([] { return false; }, CDownloadingTask::kRecordIntervalMs + 100);  // the samples fall due
    const unsigned long commitsBefore = m_impl->StoreCommits();
    std::thread([&] {
        for (size_t i = 0; i < running.size(); ++i)
            running[i].adapter->OnProgress(1000 * static_cast<LONGLONG>(i + 1), running[i].channel.size,
                                           kKyVodStatusData, nullptr);
    }).join();
    kyvod_test::PumpPending();  // the one wake-up the reports posted: one collection
    EXPECT_EQ(1u, m_impl->StoreCommits() - commitsBefore) << "the rows due together were not written together";
    for (size_t i = 0; i < running.size(); ++i) {
        SCOPED_TRACE(running[i].channel.channelId);
        EXPECT_EQ(1000 * static_cast<long long>(i + 1), Row(running[i].channel.channelId).CompSize);
        EXPECT_EQ(0, Row(running[i].channel.channelId).DownState);
    }

    // Progress the rows do not hold yet, then the release.
    for (size_t i = 0; i < running.size(); ++i)
        static_cast<CDownloadingTask*>(running[i].task.p)->PutCurrentSize(5000 + static_cast<LONGLONG>(i));
    ASSERT_EQ(S_OK, m_mgr->ReleaseDownloadMgr());
    for (size_t i = 0; i < running.size(); ++i) {
        SCOPED_TRACE(running[i].channel.channelId);
        EXPECT_EQ(5000 + static_cast<long long>(i), Row(running[i].channel.channelId).CompSize);
    }
    for (Running& r : running) r.adapter->SetTask(nullptr);
}

// Links the files of the bin folder a host needs into folder, so that it runs there beside
// its own DebugConfig.ini.
bool PlaceHost(const std::wstring& folder) {
    for (const wchar_t* name : {L"downloadmgr-host.exe", L"tamrel.dll", L"zoralib.dll", L"ubex.dll",
                                L"KyVodDownload.dll"}) {
        const std::wstring from = testing_support::ExeDir() + L"\\" + name, to = folder + L"\\" + name;
        if (!CreateHardLinkW(to.c_str(), from.c_str(), nullptr) && !CopyFileW(from.c_str(), to.c_str(), FALSE))
            return false;
    }
    return testing_support::WriteFileBytes(folder + L"\\DebugConfig.ini", "[Debug]\r\ntamrel=1\r\n");
}

TEST(DownloadLog, TheDownloadPathLogsNoKeyNoAddressAndNoDiskId) {
    testing_support::TempDir host, data;
    ASSERT_TRUE(PlaceHost(host.path()));
    ASSERT_NE(0, kyvod_test::LoopbackPort()) << "the loopback server fixture did not run";
    const std::wstring key = L"K3yT0ken5ecret";
    const std::wstring args =
        L"--complete \"" + data.path() + L"\" " + std::to_wstring(kyvod_test::LoopbackPort()) + L" " + key;
    const testing_support::DebuggedRun run =
        testing_support::RunUnderDebugger(host.File(L"downloadmgr-host.exe"), args, host.path(), 60000);
    ASSERT_TRUE(run.finished) << "the host did not finish";
    EXPECT_EQ(0u, run.exitCode) << "the downloads did not finish";
    wchar_t disk[260] = {};
    HMODULE zoralib = LoadLibraryW((testing_support::ExeDir() + L"\\zoralib.dll").c_str());
    auto getDiskId = reinterpret_cast<BOOL (*)(wchar_t*, int)>(
        reinterpret_cast<void*>(GetProcAddress(zoralib, "Ky_GetDiskId")));
    ASSERT_TRUE(getDiskId && getDiskId(disk, 260) && disk[0]);

    const std::vector<std::wstring> lines = testing_support::LibraryTraceLines(run);
    bool started = false, reported = false;
    for (const std::wstring& line : lines) {
        EXPECT_EQ(std::wstring::npos, line.find(key)) << line;
        EXPECT_EQ(std::wstring::npos, line.find(L"small.bin")) << "an address beyond its host: " << line;
        EXPECT_EQ(std::wstring::npos, line.find(disk)) << line;
        started |= line.find(L"Now StartDownload") != std::wstring::npos;
        reported |= line.find(L"Upload CDN data DownloadOK") != std::wstring::npos;
    }
    EXPECT_TRUE(started) << "no line of the download start was logged";
    EXPECT_TRUE(reported) << "no line of the download-OK report was logged";
}

}  // namespace
