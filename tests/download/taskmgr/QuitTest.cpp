// A host that quits while downloads run: whichever way it goes, the process ends at once and
// the next start resumes every task from what was written.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include <cstdio>

#include "platform/UniqueHandle.h"

namespace {

// From the quit decision to the end of the process.
constexpr DWORD kQuitBudgetMs = 2000;

// One row is one run of the suite below. The text in how serves twice, as the host's argument and
// as the last part of the test's name, so it has to be unique and made of plain ASCII letters or
// digits.
struct QuitWay {
    const wchar_t* how;   // the host's --quit argument
    const char* meaning;  // for the failure message
};

const QuitWay kQuitWays[] = {
    {L"return", "releases its references and returns from main, the library still loaded"},
    {L"unload", "the object manager's shutdown frees the library while its downloads run"},
    {L"release", "ReleaseDownloadMgr, then the shutdown"},
    {L"exit", "ExitProcess in the middle of the downloads"},
    {L"window", "the download window's frame is destroyed, then the shutdown"},
};

// The defaults of -1 cannot pass the checks below: they equal no source size and are not above 0,
// so a missing or damaged file fails the test by itself.
struct WorkingState {
    LONGLONG total = -1, received = -1;  // from ".kyd.cfg", -1 unreadable
};

// The result is filled only when both numbers parse. A file with a good total but no received
// count gives -1 for both, just like a file that is not there.
WorkingState ReadWorkingState(const std::wstring& savePath) {
    WorkingState state;
    FILE* file = _wfopen((savePath + L".kyd.cfg").c_str(), L"rb");
    if (!file) return state;
    long long total = -1, received = -1;
    if (fscanf(file, "total=%lld\nreceived=%lld", &total, &received) == 2) {
        state.total = total;
        state.received = received;
    }
    fclose(file);
    return state;
}

class QuitWhileDownloading : public AddDownload, public testing::WithParamInterface<QuitWay> {};

// Two halves over one data folder: a separate host process starts the downloads and quits, then a
// manager in this process takes over what it left. The first half must have ended completely, or
// both processes would work on the same store and files.
TEST_P(QuitWhileDownloading, TheHostEndsAtOnceAndEveryTaskResumesFromWhatItWrote) {
    const QuitWay& way = GetParam();
    SCOPED_TRACE(way.meaning);
    // The host makes this file when it decides to quit. That it exists ends the polling below, and
    // its write time starts the clock for the exact measurement.
    const std::wstring marker = m_data.File(L"quitting");
    const std::wstring exe = testing_support::ExeDir() + L"\\downloadmgr-host.exe";
    std::wstring line = L"\"" + exe + L"\" --quit " + way.how + L" \"" + m_data.path() + L"\" " +
                        std::to_wstring(kyvod_test::LoopbackPort()) + L" \"" + marker + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line it is given, hence the mutable string.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    const DWORD start = GetTickCount();
    bool quitting = false;
    while (!quitting && GetTickCount() - start < kDownloadTimeoutMs) {
        // The process is sampled before the marker. A host that makes the marker and ends between
        // two rounds is then still seen as quitting; asked the other way round, the loop could
        // break with the marker missed. The 20 ms wait also paces the polling.
        const bool running = WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT;
        quitting = testing_support::FileExists(marker);
        if (!running) break;
    }
    const bool ended = quitting && WaitForSingleObject(pi.hProcess, kQuitBudgetMs) == WAIT_OBJECT_0;
    // The host is ended here, before the assertions, since a failed ASSERT returns from the test
    // at once. Termination is asynchronous, so the wait after it is needed before the exit code
    // and exit time mean anything.
    if (!ended) TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 9;
    GetExitCodeProcess(pi.hProcess, &code);
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(quitting) << "the host did not get its downloads going, exit code " << code;
    ASSERT_TRUE(ended) << "the host still ran " << kQuitBudgetMs << " ms after it quit";
    EXPECT_EQ(0u, code);
    // From the marker, made when the host decided to quit, to the end of the process.
    platform::UniqueFile markerFile(
        CreateFileW(marker.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME quitAt = {};
    ASSERT_TRUE(markerFile && GetFileTime(markerFile.get(), nullptr, nullptr, &quitAt));
    // FILETIME counts units of 100 ns, so 10000 make a millisecond: a difference of 15000000 is
    // 1500 ms. The subtraction is signed so that an exit stamped before the marker gives a small
    // negative number, not a huge one.
    const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const LONGLONG tookMs = (static_cast<LONGLONG>(ticks(exited)) - static_cast<LONGLONG>(ticks(quitAt))) / 10000;
    EXPECT_LE(tookMs, static_cast<LONGLONG>(kQuitBudgetMs)) << "from the quit to the end of the process";

    NewManager();
    const long channels[] = {921, 922};
    const LONGLONG sourceSize = kyvod_test::FileSize(kyvod_test::LoopbackFile(L"medium.bin"));
    for (long channelId : channels) {
        SCOPED_TRACE(channelId);
        CComPtr<IDownloadingTask> task = Downloading(channelId);
        ASSERT_TRUE(task) << "the task is lost";
        EXPECT_EQ(kTaskStepPaused, Step(task));
        CComBSTR path;
        task->get_savePath(&path);
        const std::wstring savePath(path, path.Length());
        // Both claims, the row's and the state file's, are held against the length of the same
        // data file: 300000 bytes on disk allow a claim of 300000, not of 300001.
        const LONGLONG onDisk = kyvod_test::FileSize(savePath + L".kyd");
        LONGLONG current = 0;
        task->get_currentSize(&current);
        EXPECT_GT(current, 0) << "the partial size was lost";
        EXPECT_GE(onDisk, current) << "the row claims more than the working file holds";
        const WorkingState state = ReadWorkingState(savePath);
        EXPECT_EQ(sourceSize, state.total) << "the downloader's state is unreadable";
        EXPECT_GT(state.received, 0) << "the downloader would begin again";
        EXPECT_GE(onDisk, state.received) << "the downloader's state claims more than its data file holds";
        Channel(channelId, L"medium.bin");  // the player side knows it here too
        ASSERT_EQ(S_OK, task->BeginDownload());
    }
    // Waiting starts only after both tasks have begun again, so the two resumed downloads are
    // under way together.
    for (long channelId : channels) {
        SCOPED_TRACE(channelId);
        ASSERT_TRUE(WaitForFinish(channelId));
        CComPtr<ITask> done;
        ASSERT_EQ(S_OK, m_finished->GetItemByChannelId(channelId, &done));
        CComBSTR path;
        done->get_savePath(&path);
        ExpectSameBytes(kyvod_test::LoopbackFile(L"medium.bin"), std::wstring(path, path.Length()));
    }
    // Starting at -1 keeps a get_length that writes nothing from passing as an empty folder.
    long downloading = -1, finished = -1;
    m_downloading->get_length(&downloading);
    m_finished->get_length(&finished);
    EXPECT_EQ(0, downloading);
    EXPECT_EQ(2, finished) << "a task was duplicated or lost";
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWhileDownloading, testing::ValuesIn(kQuitWays),
                         [](const testing::TestParamInfo<QuitWay>& info) {
                             std::string name;
                             for (const wchar_t* c = info.param.how; *c; ++c) name += static_cast<char>(*c);
                             return name;
                         });

}  // namespace
