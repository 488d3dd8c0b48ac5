// downloadmgr-host.exe, the other processes the download manager tests need:
//   DATA PORT MARKER          a host that queues three programmes from the loopback server,
//                             lets them run, creates MARKER once every one has received data
//                             and its row was written since, and goes on downloading until it
//                             is killed.
//   --complete DATA PORT KEY  downloads two programmes whose addresses carry KEY as their
//                             download key, to the end; exit code 0 when both finished.
//   --quit HOW DATA PORT MARKER  quits while two downloads run (see QuitWhileDownloading)
//   --fullscreen MARKER STOP  another program's full-screen window: creates MARKER once it
//                             shows, ends when STOP exists, with exit code 1 when it was
//                             minimised meanwhile.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoHost.h"
#include "demo/UiServices.h"
#include "standins/host/WebBrowserStandin.h"
#include "platform/UniqueHandle.h"
#include "tests/download/taskmgr/FullScreenWindow.h"

namespace {

void Touch(const wchar_t* path) {
    platform::UniqueFile marker(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

int FullScreenWindow(const wchar_t* marker, const wchar_t* stop) {
    HWND window = MakeFullScreenWindow();
    if (!window) return 3;
    Touch(marker);
    bool minimised = false;
    const DWORD start = GetTickCount();
    while (GetFileAttributesW(stop) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 30000) {
        demo::DemoHost::Pump(20);
        minimised |= IsIconic(window) != FALSE;
    }
    DestroyWindow(window);
    return minimised ? 1 : 0;
}

int DownloadToTheEnd(const wchar_t* data, const wchar_t* port, const std::wstring& key) {
    demo::DemoHost host;
    if (!host.Start(data, 3, 0)) return 3;
    const std::vector<demo::Programme> programmes = {{911, L"Keyed", L"small.bin", 65659},
                                                     {912, L"Keyed again", L"small.bin", 65659}};
    if (!host.Queue(programmes, port, L"?key=" + key)) return 4;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
        demo::DemoHost::Pump(50);
        size_t finished = 0;
        for (const demo::TaskView& t : host.Tasks()) finished += t.finished;
        if (finished == programmes.size()) {
            host.Stop();
            return 0;
        }
    }
    return 5;
}

// Two downloads run; once both have received data for a while the host creates MARKER and
// quits as HOW says:
//   return   releases what it holds and returns from main, the library still loaded
//   unload   the object manager's shutdown, which frees the component libraries
//   release  ReleaseDownloadMgr first, then the shutdown
//   exit     ExitProcess at once
//   window   the download window open over the downloads; its frame is destroyed, then the
//            shutdown
int QuitWhileDownloading(const std::wstring& how, const wchar_t* data, const wchar_t* port, const wchar_t* marker) {
    demo::DemoHost host;
    if (!host.Start(data, 2, 96 * 1024)) return 3;
    demo::UiServices ui;
    std::unique_ptr<demo::DownloadWindowFrame> frame;
    if (how == L"window") {
        if (!ui.Install() || FAILED(host_standins::RegisterWebBrowserComponent())) return 6;
        frame.reset(new demo::DownloadWindowFrame());
        if (!frame->Open()) return 6;
    }
    const std::vector<demo::Programme> programmes = {{921, L"Quit one", L"medium.bin", 786439},
                                                     {922, L"Quit two", L"medium.bin", 786439}};
    if (!host.Queue(programmes, port)) return 4;
    DWORD allReceiving = 0;  // tick when both had data, 0 not yet
    const bool ready = demo::DemoHost::PumpUntil(
        [&] {
            size_t n = 0;
            for (const demo::TaskView& t : host.Tasks()) n += !t.finished && t.current > 0 ? 1 : 0;
            if (n != programmes.size()) return false;
            if (!allReceiving) allReceiving = GetTickCount();
            // Rows and the downloader's progress are written at least once a second.
            return GetTickCount() - allReceiving > 1500;
        },
        30000);
    if (!ready) return 5;
    Touch(marker);
    frame.reset();
    if (how == L"exit") ExitProcess(0);
    if (how == L"release") host.Manager()->ReleaseDownloadMgr();
    if (how != L"return") host.Stop();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--fullscreen") return FullScreenWindow(argv[2], argv[3]);
    if (argc == 5 && std::wstring(argv[1]) == L"--complete") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return DownloadToTheEnd(argv[2], argv[3], argv[4]);
    }
    if (argc == 6 && std::wstring(argv[1]) == L"--quit") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return QuitWhileDownloading(argv[2], argv[3], argv[4], argv[5]);
    }
    if (argc != 4) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    demo::DemoHost host;
    if (!host.Start(argv[1], 3, 160 * 1024)) return 3;
    const std::vector<demo::Programme> programmes = {
        {901, L"First", L"medium.bin", 786439}, {902, L"Second", L"medium.bin", 786439},
        {903, L"Third", L"small.bin", 65659}};
    if (!host.Queue(programmes, argv[2])) return 4;
    DWORD allReceiving = 0;  // tick when every unfinished task had data, 0 not yet
    for (;;) {
        demo::DemoHost::Pump(50);
        bool receiving = true;
        for (const demo::TaskView& t : host.Tasks()) receiving &= t.finished || t.current > 0;
        if (!receiving) continue;
        if (!allReceiving) allReceiving = GetTickCount();
        // Rows are written at least once a second while data arrives.
        if (GetTickCount() - allReceiving > 1500) Touch(argv[3]);
    }
}
