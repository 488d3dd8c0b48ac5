#include "demo/DownloadWindowDemo.h"

#include <cstdio>

#include "demo/UiServices.h"
#include "host/ContractId.h"
#include "host/IWidget.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/host/WebBrowserStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/WindowPicture.h"

namespace demo {
namespace {

constexpr DWORD kStepTimeoutMs = 30000;
// Control ids of the window's parts, as its skin and dialog give them.
constexpr int kBeginButton = 4028;
constexpr int kPauseButton = 4029;
constexpr int kDeleteFinishedButton = 4031;
constexpr int kDownloadingList = 4020;
constexpr int kFinishedList = 4021;
constexpr int kDownloadingReport = 5012;
constexpr int kFinishedReport = 5013;
// Where rows lie in a list, from the default skin: the header's height, then rows of 48.
constexpr int kHeaderHeight = 28;
constexpr int kRowHeight = 48;

// A left click in the middle of a window.
void ClickMiddle(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    ClickAt(window, r.right / 2, r.bottom / 2);
}

// The report control of one of the window's lists.
HWND ReportOf(HWND window, int list, int report) { return GetDlgItem(GetDlgItem(window, list), report); }

void ClickRow(HWND report, int row) { ClickAt(report, 200, kHeaderHeight + row * kRowHeight + kRowHeight / 2); }

bool PumpUntil(const std::function<bool()>& done) { return DemoHost::PumpUntil(done, kStepTimeoutMs); }

size_t Count(const std::vector<TaskView>& tasks, bool finished, long step = 0) {
    size_t n = 0;
    for (const TaskView& t : tasks) n += t.finished == finished && (finished || step == 0 || t.step == step) ? 1 : 0;
    return n;
}

bool Picture(HWND window, const std::wstring& path, const char* what) {
    if (FAILED(testing_support::SaveWindowPicture(window, path))) {
        std::printf("  the picture of %s was not saved\n", what);
        return false;
    }
    std::printf("  %s: %ls\n", what, path.c_str());
    return true;
}

// The row of a channel in the downloading list: the newest task is at the top.
int RowOfChannel(const std::vector<TaskView>& tasks, long channelId) {
    int row = 0;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        if (it->finished) continue;
        if (it->channelId == channelId) return row;
        ++row;
    }
    return -1;
}

}  // namespace

bool RunDownloadWindowDemo(DemoHost& host, const std::vector<Programme>& programmes, const std::wstring& port,
                           const std::wstring& pictureFolder) {
    using namespace host_standins;
    UiServices ui;
    if (!ui.Install() || FAILED(RegisterWebBrowserComponent())) return false;

    DownloadWindowFrame frame;
    if (!frame.Open()) return false;
    const HWND window = frame.window();
    IDownloadHost* downloadHost = frame.host();
    const HWND downloading = ReportOf(window, kDownloadingList, kDownloadingReport);
    const HWND finished = ReportOf(window, kFinishedList, kFinishedReport);

    // The advertisement above the toolbar: a page of the local web server, shown once loaded.
    CWebBrowserStandin* browser = LastWebBrowser();
    const CComBSTR adUrl((L"http://127.0.0.1:" + port + L"/ad.html").c_str());
    bool ok = browser && downloadHost->RequestAdUrl(adUrl) == S_OK &&
              PumpUntil([&] { return !browser->StatusEvents().empty(); }) &&
              browser->StatusEvents().back() == kBrowserStatusLoaded;
    std::printf("  advertisement %ls: %s\n", adUrl.m_str,
                ok ? "loaded, the strip opened above the toolbar" : "NOT LOADED");

    ok = ok && host.Queue(programmes, port);
    ok = ok && PumpUntil([&] {
        const std::vector<TaskView> tasks = host.Tasks();
        size_t running = 0;
        for (const TaskView& t : tasks) running += !t.finished && t.step == 6 && t.current * 5 > t.total ? 1 : 0;
        return running == 2 && Count(tasks, false, 10) == 1;
    });
    ok = ok && Picture(window, pictureFolder + L"\\demo-download-window-running.png",
                       "two downloads running, one waiting for a slot");

    // Pause the first programme: a click on its row, then on the pause button.
    const long pausedChannel = programmes.front().channelId;
    ClickRow(downloading, RowOfChannel(host.Tasks(), pausedChannel));
    ClickMiddle(GetDlgItem(window, kPauseButton));
    auto stepOf = [&](long channelId) {
        for (const TaskView& t : host.Tasks())
            if (t.channelId == channelId) return t.finished ? 9L : t.step;
        return 0L;
    };
    ok = ok && PumpUntil([&] { return stepOf(pausedChannel) == 7; });
    DemoHost::Pump(300);
    ok = ok && Picture(window, pictureFolder + L"\\demo-download-window-paused.png", "one paused with the pause button");
    std::printf("  %s\n", ok ? "the paused programme waits; the one that waited for a slot runs" : "pausing FAILED");

    // Resume it with the begin button (its row is still selected), then wait for all three.
    ClickMiddle(GetDlgItem(window, kBeginButton));
    ok = ok && PumpUntil([&] { return stepOf(pausedChannel) != 7; });
    ok = ok && PumpUntil([&] { return Count(host.Tasks(), true) == programmes.size(); });
    downloadHost->SwitchTaskWnd(2);
    DemoHost::Pump(300);
    ok = ok && Picture(window, pictureFolder + L"\\demo-download-window-finished.png", "all finished, the finished list");

    // Delete the top finished task's record with the window's delete button.
    ClickRow(finished, 0);
    ClickMiddle(GetDlgItem(window, kDeleteFinishedButton));
    ok = ok && PumpUntil([&] { return Count(host.Tasks(), true) == programmes.size() - 1; });
    long rows = -1;
    downloadHost->GetTaskCounts(2, &rows);
    std::printf("  deleted one finished record with the delete button: %ld left in the list\n", rows);
    return ok && rows == static_cast<long>(programmes.size() - 1);
}

}  // namespace demo
