/*
 * Takes a collection of episodes through the batch download dialog and on to finished files. The
 * episode table feeds both the published channels and the tasks added to the manager, and
 * UseDialog then runs as a callback while ShowCollectionDlg has the dialog open. The callback and
 * the outer function share one ok flag: a failed check lowers it and the run goes on, while a
 * failed setup step returns false at once. After the dialog, the download window is opened and
 * messages are pumped until the ticked episodes are finished.
 */
#include "demo/BatchDownloadDemo.h"

#include <cstdio>
#include <vector>

#include "ReportCtrl_download/ReportCtrlTypes.h"
#include "demo/DemoPictures.h"
#include "demo/UiServices.h"
#include "host/ContractId.h"
#include "host/IWidget.h"
#include "platform/ComBSTR.h"
#include "standins/host/BatchDialogStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/ubex/Ubex.h"

namespace demo {
namespace {

constexpr DWORD kStepTimeoutMs = 60000;
constexpr long kCollectionId = 900;
constexpr wchar_t kCollectionName[] = L"Coastlines";
constexpr int kBatchReportId = 4024;
constexpr int kHeaderHeight = 27;  // the batch list's header and rows, as it sets them up
constexpr int kRowHeight = 40;
constexpr int kComboX = 375 + 14 + 40;  // inside the definition combo box of the second column

struct EpisodeSpec {
    long channelId;
    const wchar_t* name;
    const wchar_t* source;  // file on the loopback server
    LONGLONG size;
    // A bit mask with one bit per definition: Coastlines 02 passes 1 | 2 | 4 | 8 = 15, and
    // Coastlines 03 offers a single one.
    long ft;                // offered definitions
};
// Two sources appear twice, with the same size each time. The episodes stay apart through their
// channel ids and names, and the names also become the file names.
const EpisodeSpec kEpisodes[] = {
    {101, L"Coastlines 01 Cliffs", L"prog-a.bin", 2500000, 1 | 2 | 4},
    {102, L"Coastlines 02 Dunes", L"prog-b.bin", 2000000, 1 | 2 | 4 | 8},
    {103, L"Coastlines 03 Estuaries", L"prog-c.bin", 1500000, 2},
    {104, L"Coastlines 04 Fjords", L"prog-d.bin", 3000000, 1 | 2 | 4 | 8 | 16},
    {105, L"Coastlines 05 Lagoons", L"prog-e.bin", 2500000, 1 | 2},
    {106, L"Coastlines 06 Mangroves", L"prog-f.bin", 2000000, 1 | 4},
    {107, L"Coastlines 07 Reefs", L"prog-a.bin", 2500000, 2 | 4},
    {108, L"Coastlines 08 Tides", L"prog-b.bin", 2000000, 1 | 2 | 4},
};
// Zero-based rows. The number of episodes to wait for is computed from this array, but UseDialog
// compares the ticked count with a literal 6, so a change here must be made there too.
constexpr int kUntickedRows[] = {2, 5};  // the third and the sixth episode
constexpr int kComboRow = 3;             // whose drop-down is pictured open

bool PumpUntil(const std::function<bool()>& done) { return DemoHost::PumpUntil(done, kStepTimeoutMs); }

// Client y of a row's centre while the list is not scrolled: row 3 gives 27 + 3 * 40 + 20 = 167.
int RowMiddle(int row) { return kHeaderHeight + row * kRowHeight + kRowHeight / 2; }

// Runs while the dialog is open: the user's clicks, the picture, then the start.
long UseDialog(host_standins::BatchDialogSession& session, const std::wstring& pictureFolder,
               const std::wstring& saveFolder, bool* ok) {
    HWND report = GetDlgItem(session.list, kBatchReportId);
    if (!report) return 0;
    // ClickAt sends its messages synchronously, so both clicks have been handled by the time the
    // ticked rows are counted below.
    for (int row : kUntickedRows) ClickAt(report, 200, RowMiddle(row));
    long checked = 0;
    session.batch->GetSelectedItemCounts(&checked);
    std::printf("  %ld of %u episodes ticked after two clicks on rows\n", checked,
                static_cast<unsigned>(sizeof(kEpisodes) / sizeof(kEpisodes[0])));
    // "高清" for every episode (the dialog's choice for all rows): the better ones need a VIP.
    session.batch->SelectAllAs(1);
    ClickAt(report, kComboX, RowMiddle(kComboRow));
    HWND dropDown = nullptr;
    // The drop-down is a top-level window, so it is searched for on the desktop by class. The
    // owner test drops a window of the same class that belongs to something other than this
    // dialog.
    PumpUntil([&] {
        dropDown = FindWindowExW(nullptr, nullptr, L"TamrelEnhancedList", nullptr);
        if (dropDown && GetWindow(dropDown, GW_OWNER) != session.dialog) dropDown = nullptr;
        return dropDown && IsWindowVisible(dropDown);
    });
    // Visibility is tested again because a timeout can leave dropDown pointing to a window that
    // was found but is still hidden.
    if (!dropDown || !IsWindowVisible(dropDown)) {
        std::printf("  the definition drop-down did NOT open\n");
        *ok = false;
    }
    // What the display shows over the dialog and the drop-down, a pop-up of its own.
    *ok = SaveScreenPicture({session.dialog, dropDown}, pictureFolder + L"\\demo-batch-download.png",
                            "the batch dialog with two rows unticked and a drop-down open") && *ok;
    if (dropDown) ShowWindow(dropDown, SW_HIDE);
    session.settings->SetAutoBuildFolder(true);
    long existing = -1;
    session.batch->TestCoverFiles(CComBSTR(saveFolder.c_str()), &existing);
    session.batch->SkipExistFileTask();
    const HRESULT hr = session.batch->StartDownloadCollection(CComBSTR(saveFolder.c_str()), VARIANT_TRUE, VARIANT_FALSE);
    std::printf("  %ld target files existed; started the ticked episodes into %ls (0x%08lX)\n", existing,
                ShownPath(saveFolder + L"\\" + kCollectionName).c_str(), static_cast<unsigned long>(hr));
    *ok = *ok && checked == 6 && SUCCEEDED(hr);
    return 1;
}

}  // namespace

bool RunBatchDownloadDemo(DemoHost& host, const std::wstring& port, const std::wstring& pictureFolder,
                          const std::wstring& saveFolder) {
    using namespace host_standins;
    UiServices ui;
    if (!ui.Install()) return false;
    ParkMouse();

    std::vector<Programme> programmes;
    for (const EpisodeSpec& e : kEpisodes) programmes.push_back(Programme{e.channelId, e.name, e.source, e.size});
    DemoHost::Publish(programmes, port);
    IDownloadMgr* mgr = host.Manager();
    for (const EpisodeSpec& e : kEpisodes) {
        if (FAILED(mgr->AddHjTask2(e.channelId, 1, kCollectionId, 0, CComBSTR(e.name), CComBSTR(kCollectionName), 0, e.ft,
                                   -1, nullptr, nullptr)))
            return false;
    }
    bool ok = true;
    // The lambda holds references to this function's parameters and to ok, so it must be
    // uninstalled before they go out of scope, as happens right after the dialog closes.
    SetBatchDialogUser([&](BatchDialogSession& session) { return UseDialog(session, pictureFolder, saveFolder, &ok); });
    // The call stands before "&& ok" on purpose. The other way round, ok would be read as true
    // before the dialog ran, and a false stored by UseDialog would be lost.
    ok = SUCCEEDED(mgr->ShowCollectionDlg(-1)) && ok;
    SetBatchDialogUser(nullptr);

    // The download window over the started episodes, until they are all finished.
    DownloadWindowFrame frame;
    if (!frame.Open()) return false;
    const HWND window = frame.window();
    // Eight episodes less the two unticked rows: 6.
    const size_t started = sizeof(kEpisodes) / sizeof(kEpisodes[0]) - sizeof(kUntickedRows) / sizeof(kUntickedRows[0]);
    auto finished = [&] {
        size_t n = 0;
        for (const TaskView& t : host.Tasks()) n += t.finished ? 1 : 0;
        return n;
    };
    ok = PumpUntil([&] { return finished() == started; }) && ok;
    frame.host()->SwitchTaskWnd(2);
    // Gives the window time to handle its pending messages, painting included, before the picture
    // is taken.
    DemoHost::Pump(300);
    std::printf("  %u of them finished\n", static_cast<unsigned>(finished()));
    ok = SaveScreenPicture({window}, pictureFolder + L"\\demo-batch-download-finished.png",
                           "the finished episodes in the download window") && ok;
    // This listing only prints and leaves ok alone, because the two unticked episodes are expected
    // to show as not downloaded.
    for (const EpisodeSpec& e : kEpisodes) {
        const std::wstring file = saveFolder + L"\\" + kCollectionName + L"\\" + e.name + L".MP4";
        const bool there = GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::printf("  %-40ls %s\n", e.name, there ? "saved in the collection's folder" : "not downloaded");
    }
    return ok;
}

}  // namespace demo
