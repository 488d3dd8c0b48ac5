#include "demo/DownloadWindowDemo.h"

#include <algorithm>
#include <cstdio>

#include "demo/DemoPictures.h"
#include "demo/UiServices.h"
#include "download/DownloadApi.h"
#include "host/ContractId.h"
#include "host/IWidget.h"
#include "platform/ComBSTR.h"
#include "standins/host/HostStandins.h"
#include "standins/host/WebBrowserStandin.h"
#include "standins/ubex/Ubex.h"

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
// Inside the name column of the downloading list.
constexpr int kNameX = 120;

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

// What the display shows over the window, with whatever pop-up lies over it.
bool Picture(HWND window, const std::wstring& path, const char* what) { return SaveScreenPicture({window}, path, what); }

// The hover card of a list, when one is shown.
HWND ShownHoverCard() {
    for (HWND card = FindWindowExW(nullptr, nullptr, L"TamrelHoverTool3", nullptr); card;
         card = FindWindowExW(nullptr, card, L"TamrelHoverTool3", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(card, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(card)) return card;
    }
    return nullptr;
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

    ParkMouse();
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
        for (const TaskView& t : tasks) running += !t.finished && t.step == kTaskStepReceiving && t.current * 5 > t.total ? 1 : 0;
        return running == 2 && Count(tasks, false, kTaskStepWaiting) == 1;
    });
    ok = ok && Picture(window, pictureFolder + L"\\demo-download-window-running.png",
                       "two downloads running, one waiting for a slot");

    // The mouse rests on a running programme's name (the first queued has a slot): the list
    // opens its hover card.
    const int runningRow = std::max(0, RowOfChannel(host.Tasks(), programmes.front().channelId));
    POINT name = {kNameX, kHeaderHeight + runningRow * kRowHeight + kRowHeight / 2};
    ClientToScreen(downloading, &name);
    SetCursorPos(name.x, name.y);
    HWND card = nullptr;
    const bool carded = ok && PumpUntil([&] { return (card = ShownHoverCard()) != nullptr; });
    ok = ok && carded && SaveScreenPicture({window, card}, pictureFolder + L"\\demo-download-window-hover.png",
                                           "the mouse resting on a running programme, its hover card open");
    if (!carded) std::printf("  the hover card did NOT open\n");
    ParkMouse();
    PumpUntil([] { return ShownHoverCard() == nullptr; });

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
