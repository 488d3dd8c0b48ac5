// Demo host: queues programmes on a local web server through the download manager, shows
// their progress, kills the host in the middle of a second run, starts it again so the
// restored tasks resume, and checks the finished files against their sources; then embeds
// the download window while three more downloads run and drives it with clicks.
//   tamrel-demo.exe                       the whole demo (runs the host phases as children)
//   tamrel-demo.exe --host PHASE DATA PORT one host phase: first, second, resume or window
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo/DemoHost.h"
#include "demo/BatchDownloadDemo.h"
#include "demo/DownloadWindowDemo.h"
#include "demo/DrawingDemo.h"
#include "demo/ListCtrlDemo.h"
#include "demo/RenderDemo.h"
#include "demo/ReportDemo.h"
#include "demo/PlayListDemo.h"
#include "demo/SearchListDemo.h"
#include "demo/DemoPictures.h"
#include "download/DownloadApi.h"
#include "platform/UniqueHandle.h"
#include "standins/host/HostStandins.h"
#include "standins/ubex/Ubex.h"

namespace {

// 716,800 bytes a second, so a 2,500,000-byte programme takes about 3.5 seconds at full speed.
constexpr LONGLONG kBytesPerSecond = 700 * 1024;  // per download, so progress can be watched
// Fewer slots than the three programmes of a run, so that one of them has to wait.
constexpr DWORD kUpLimit = 2;
constexpr DWORD kPhaseTimeoutMs = 30000;

const std::vector<demo::Programme>& FirstRun() {
    static const std::vector<demo::Programme> p = {
        {1, L"Harbour", L"prog-a.bin", 2500000}, {2, L"Glaciers", L"prog-b.bin", 2000000},
        {3, L"Night Train", L"prog-c.bin", 1500000}};
    return p;
}
// These ids continue those of FirstRun because both runs share one data folder, and the resume
// phase handles all six together.
const std::vector<demo::Programme>& SecondRun() {
    static const std::vector<demo::Programme> p = {
        {4, L"Deep Sea", L"prog-d.bin", 3000000}, {5, L"Old Town", L"prog-e.bin", 2500000},
        {6, L"Desert", L"prog-f.bin", 2000000}};
    return p;
}

// An unset variable, an empty one and one that does not fit in MAX_PATH all come back as an empty
// string.
std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? value : L"";
}

bool AnsiWanted() { return Env(L"TAMREL_DEMO_ANSI") == L"1"; }

// Pumps and draws until done() holds; false on timeout.
template <class Done>
bool Watch(demo::DemoHost& host, demo::ProgressView& view, Done done) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kPhaseTimeoutMs) {
        demo::DemoHost::Pump(150);
        const std::vector<demo::TaskView> tasks = host.Tasks();
        // Drawn before the test, so the state that ends the wait is also the last one shown.
        view.Draw(tasks);
        if (done(tasks)) return true;
    }
    return false;
}

// Counts finished tasks and ignores the rest, and the match must be exact. In the resume phase 6
// stands for the three from the first run plus the three that were interrupted.
bool AllFinished(const std::vector<demo::TaskView>& tasks, size_t count) {
    size_t finished = 0;
    for (const demo::TaskView& t : tasks) finished += t.finished ? 1 : 0;
    return finished == count;
}

// Body of a child process. It returns 0 when the phase succeeded, 1 when it failed and 2 when the
// host could not start, and Orchestrate reads this as the exit code.
int HostPhase(const std::wstring& phase, const std::wstring& data, const std::wstring& port) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    demo::DemoHost host;
    if (!host.Start(data, kUpLimit, kBytesPerSecond)) {
        std::printf("  the host could not start\n");
        return 2;
    }
    demo::ProgressView view(AnsiWanted());
    bool ok = true;
    if (phase == L"first") {
        ok = host.Queue(FirstRun(), port);
        bool someoneWaited = false;
        ok = ok && Watch(host, view, [&](const std::vector<demo::TaskView>& tasks) {
            // Waiting is a passing state, so it is collected over all the snapshots; the last one
            // would no longer show it.
            for (const demo::TaskView& t : tasks) someoneWaited |= t.step == kTaskStepWaiting;
            return AllFinished(tasks, 3);
        });
        std::printf("  %s\n", someoneWaited ? "the third programme waited for a free slot, then ran"
                                           : "no programme had to wait for a slot");
    } else if (phase == L"second") {
        ok = host.Queue(SecondRun(), port);
        const std::wstring marker = data + L"\\halfway";
        ok = ok && Watch(host, view, [&](const std::vector<demo::TaskView>& tasks) {
            LONGLONG current = 0, total = 0;
            for (const demo::TaskView& t : tasks) {
                // Finished tasks are left out of both sums, so half refers to the work still open
                // and the kill lands on unfinished downloads.
                if (t.finished) continue;
                current += t.current;
                total += t.total;
            }
            // Doubling current avoids fractions: with all three programmes open at 7,500,000
            // bytes, this holds from 3,750,000 on. The test of total keeps 0 of 0 from counting as
            // half.
            if (total > 0 && current * 2 >= total) {
                // Past half: the rows were written within the last second; the parent kills us.
                platform::UniqueFile f(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                                   nullptr));
            }
            // The phase does not end by itself on success. It runs until the parent kills it or
            // Watch times out.
            return false;
        });
    } else if (phase == L"resume") {
        // Taken before BeginAll, so the list shows what came out of the store and not what the
        // resumed tasks have done since.
        const std::vector<demo::TaskView> restored = host.Tasks();
        std::printf("  restored from the task store:\n");
        // A separate plain view prints this block. Drawn through view in ANSI mode, it would be
        // overwritten by the first progress update.
        demo::ProgressView(false).Draw(restored);
        std::printf("  resuming every downloading task:\n");
        // This is a new process, so the addresses of both runs are published again before BeginAll
        // starts the tasks that need them.
        host.Publish(FirstRun(), port);
        host.Publish(SecondRun(), port);
        host.BeginAll();
        ok = Watch(host, view, [&](const std::vector<demo::TaskView>& tasks) { return AllFinished(tasks, 6); });
    } else if (phase == L"window") {
        ok = demo::RunDownloadWindowDemo(host, FirstRun(), port, host_standins::HostFolder());
    } else if (phase == L"batch") {
        ok = demo::RunBatchDownloadDemo(host, port, host_standins::HostFolder(), data + L"\\Downloads");
    } else if (phase == L"playlist") {
        ok = demo::RunPlayListDemo(host, port, host_standins::HostFolder(), data);
    }
    // The host's interface pointers must be released while COM is still initialised on this
    // thread.
    host.Stop();
    CoUninitialize();
    return ok ? 0 : 1;
}

// Starts this same executable with other arguments. On success the caller owns both handles in pi
// and must close them.
bool Spawn(const std::wstring& args, PROCESS_INFORMATION* pi) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(exe) + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
    // constant. Handle inheritance is on, which lets a redirected output carry over to the child.
    return CreateProcessW(exe, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, pi) != FALSE;
}

// One window phase of the demo in a host process of its own, its data in folder; code gets
// the process's exit code. False when the process could not start.
bool RunPhase(const wchar_t* phase, const std::wstring& folder, const std::wstring& port, DWORD* code) {
    PROCESS_INFORMATION pi = {};
    // The quotes keep a folder with spaces in one argument; wmain recognises a host phase by an
    // exact argument count.
    if (!Spawn(L"--host " + std::wstring(phase) + L" \"" + folder + L"\" " + port, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Compares two files block by block. size stays -1 unless both files open and report their sizes,
// and then holds the size of a even if the contents differ.
bool SameBytes(const std::wstring& a, const std::wstring& b, LONGLONG* size) {
    platform::UniqueFile fa(CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    platform::UniqueFile fb(CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER sa = {}, sb = {};
    *size = -1;
    if (!fa || !fb || !GetFileSizeEx(fa.get(), &sa) || !GetFileSizeEx(fb.get(), &sb)) return false;
    *size = sa.QuadPart;
    if (sa.QuadPart != sb.QuadPart) return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        DWORD ra = 0, rb = 0;
        if (!ReadFile(fa.get(), ba.data(), 1 << 16, &ra, nullptr) || !ReadFile(fb.get(), bb.data(), 1 << 16, &rb, nullptr))
            return false;
        if (ra != rb || std::memcmp(ba.data(), bb.data(), ra) != 0) return false;
        // Both counts are equal here, so one zero means both files have ended. A 2,500,000-byte
        // file takes 39 reads with data and a 40th that returns nothing.
        if (ra == 0) return true;
    }
}

// Parent side of the demo: each phase that uses the download manager runs in a child process, one
// after another. It returns 2 when the environment is incomplete or a child cannot be started, 1
// when a phase or comparison failed, and 0 otherwise.
int Orchestrate() {
    const std::wstring data = Env(L"TAMREL_DEMO_DATA"), www = Env(L"TAMREL_DEMO_WWW"), port = Env(L"TAMREL_DEMO_PORT");
    if (data.empty() || www.empty() || port.empty()) {
        std::printf("run the demo through ./dev demo (it starts the local web server)\n");
        return 2;
    }
    const std::wstring common = L"\"" + data + L"\" " + port;
    std::printf("== First run: three programmes from http://127.0.0.1:%ls, %lu download slots\n", port.c_str(),
                static_cast<unsigned long>(kUpLimit));
    // Flushed before the child starts, because both may write to the same output and buffered text
    // would otherwise appear after the child's.
    std::fflush(stdout);
    PROCESS_INFORMATION pi = {};
    if (!Spawn(L"--host first " + common, &pi)) return 2;
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Starting at 1 makes an exit code that cannot be read count as a failure.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The later phases expect the first three programmes to be finished in the same data folder,
    // so there is no point in going on without them.
    if (code != 0) return 1;

    std::printf("\n== Second run: three more programmes; the host is killed halfway\n");
    std::fflush(stdout);
    const std::wstring marker = data + L"\\halfway";
    // A marker left by an earlier run would end the wait below at once and kill the host before it
    // had downloaded anything.
    DeleteFileW(marker.c_str());
    if (!Spawn(L"--host second " + common, &pi)) return 2;
    const DWORD start = GetTickCount();
    // Ends when the marker appears, after 30 seconds, or when the child exits by itself. The 100
    // ms wait on the process also serves as the pause between checks.
    while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kPhaseTimeoutMs &&
           WaitForSingleObject(pi.hProcess, 100) == WAIT_TIMEOUT) {
    }
    // The child gets no chance to run Stop or any destructor, so the next run has only what had
    // already reached the disk.
    TerminateProcess(pi.hProcess, 9);
    // TerminateProcess returns before the process is gone. The wait makes sure its files are
    // closed before the next host opens them.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::printf("  host process killed in the middle of its downloads\n");

    std::printf("\n== Third run: the host starts again\n");
    std::fflush(stdout);
    if (!Spawn(L"--host resume " + common, &pi)) return 2;
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    std::printf("\n== Finished files\n");
    // The files are compared even after a failed resume, so the listing shows which of them are
    // wrong.
    bool allSame = code == 0;
    for (const auto* run : {&FirstRun(), &SecondRun()}) {
        for (const demo::Programme& p : *run) {
            // The folder must match the answer that DemoHost::Start gives to the new-download
            // dialog.
            const std::wstring file = data + L"\\Downloads\\" + p.name + L".MP4";
            LONGLONG size = -1;
            const bool same = SameBytes(file, www + L"\\" + p.source, &size);
            allSame &= same;
            std::printf("  %-44ls %9lld bytes  %s\n", (p.name + L".MP4").c_str(), size,
                        same ? "same as its source" : "DIFFERS FROM ITS SOURCE");
        }
    }
    std::printf("%s\n", allSame ? "every file is byte-identical to its source" : "the demo FAILED");

    std::printf("\n== The download window: three programmes, two slots, driven with its own buttons and list\n");
    std::fflush(stdout);
    // A folder of its own: this phase queues the programmes of FirstRun again, with the same ids,
    // and must not meet the tasks already finished in data.
    const std::wstring windowData = data + L"\\window";
    CreateDirectoryW(windowData.c_str(), nullptr);
    if (!RunPhase(L"window", windowData, port, &code)) return 2;
    allSame &= code == 0;
    if (code != 0) std::printf("the download window demo FAILED\n");

    std::printf("\n== The batch download dialog: a collection of eight episodes, six of them ticked\n");
    std::fflush(stdout);
    const std::wstring batchData = data + L"\\batch";
    CreateDirectoryW(batchData.c_str(), nullptr);
    if (!RunPhase(L"batch", batchData, port, &code)) return 2;
    allSame &= code == 0;
    if (code != 0) std::printf("the batch download demo FAILED\n");

    std::wstring folder = host_standins::HostFolder();
    // The skins lie beside the host folder: for C:\demo\host the result is C:\demo\skins\default.
    std::wstring skin = folder.substr(0, folder.find_last_of(L'\\')) + L"\\skins\\default";
    std::wstring picture = folder + L"\\demo-drawing.png";
    std::wstring tree = folder + L"\\demo-render-tree.png";
    std::wstring report = folder + L"\\demo-report-control.png";
    std::wstring searchList = folder + L"\\demo-search-list.png";
    std::wstring listControl = folder + L"\\demo-list-control.png";
    demo::ParkMouse();
    // The pictures are drawn in this process. One that fails only loses its "saved as" line and
    // does not affect the exit code.
    if (SUCCEEDED(UbexStartup())) {
        if (SUCCEEDED(UbexLoadComponentLibrary(L"tamrel.dll")) && SUCCEEDED(DrawDemoPicture(skin.c_str(), picture.c_str())))
            std::printf("drawing sample saved as %ls\n", demo::ShownPath(picture).c_str());
        if (SUCCEEDED(DrawRenderTreePicture(skin.c_str(), tree.c_str())))
            std::printf("render-tree window saved as %ls\n", demo::ShownPath(tree).c_str());
        if (SUCCEEDED(DrawReportControlPicture(skin.c_str(), report.c_str())))
            std::printf("report control saved as %ls\n", demo::ShownPath(report).c_str());
        if (SUCCEEDED(DrawSearchListPicture(searchList.c_str())))
            std::printf("search list saved as %ls\n", demo::ShownPath(searchList).c_str());
        if (SUCCEEDED(DrawListControlPicture(skin.c_str(), listControl.c_str())))
            std::printf("list control saved as %ls\n", demo::ShownPath(listControl).c_str());
        UbexShutdown();
    }

    std::printf("\n== The side panel: the lists, the mouse, playing, downloading and a copied link\n");
    std::fflush(stdout);
    const std::wstring playListData = data + L"\\playlist";
    CreateDirectoryW(playListData.c_str(), nullptr);
    if (!RunPhase(L"playlist", playListData, port, &code)) return 2;
    allSame &= code == 0;
    if (code != 0) std::printf("the playlist demo FAILED\n");
    return allSame ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The program name, --host and three values make five arguments. Any other command line runs
    // the whole demo.
    if (argc == 5 && std::wstring(argv[1]) == L"--host") return HostPhase(argv[2], argv[3], argv[4]);
    return Orchestrate();
}
