// The playlist host and window as the host makes them, over the stand-ins' catalogue: watch
// records over several weeks, favourites, local files in folders (real files, one missing),
// live TV channels with a day of guide and a cloud tree with a task in every upload state.
// Each list is shown through the host's interface, sorted, and its picture taken from the
// display.
#include "demo/PlayListDemo.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "demo/DemoHost.h"
#include "demo/DemoPictures.h"
#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayListCatalogue.h"
#include "standins/host/SidePanelPageStandin.h"
#include "testsupport/MessageRecorder.h"

namespace {

using namespace host_standins;

constexpr int kWidth = 300;
constexpr int kHeight = 520;
constexpr long kCloudFolderId = 7000;  // the catalogue's cloud folder of tasks in every upload state

// The rows of the list as the control holds them, for the line under each picture.
int CountRows(CReportModel& model, HRPTITEM parent) {
    int n = 0;
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT))
        n += 1 + CountRows(model, r);
    return n;
}

// Opens every folder under the parent the way a click opens it, nested folders too.
void OpenFolders(CPlayListWnd* wnd, HRPTITEM parent) {
    CReportCtrl3* ctrl = wnd->GetReportCtrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM row = model.GetNextItem(parent, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        if (!model.ItemHasChildren(row)) continue;
        if (!model.IsItemExpanded(model.GetItemIndex(row))) wnd->ExpandItem(ctrl, row, 1, false);
        if (wnd->GetReportCtrl() != ctrl) return;
        OpenFolders(wnd, row);
    }
}

// The row marks the plain look does not draw yet (missing files, upload states), as lines.
void PrintMarks(CReportCtrl3* ctrl, HRPTITEM parent) {
    static const struct { UINT bit; const char* name; } kMarks[] = {
        {ROWSTATE_FILEMISSING, "file missing"},        {ROWSTATE_CLOUD_UPLOADING, "uploading"},
        {ROWSTATE_CLOUD_PAUSED, "paused"},             {ROWSTATE_CLOUD_UPLOADFAILED, "upload failed"},
        {ROWSTATE_CLOUD_STATUS8, "status 8"},          {ROWSTATE_CLOUD_IMPORTFAILED, "import failed"},
        {ROWSTATE_CLOUD_STATUS6, "status 6"},
    };
    CReportModel& model = ctrl->Model();
    for (HRPTITEM row = model.GetNextItem(parent, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        const UINT state = CPlayListUtils::GetRowState(ctrl, row);
        for (const auto& mark : kMarks)
            if (state & mark.bit) std::printf("    %ls: %s\n", model.GetItemText(model.GetItemIndex(row), 0).c_str(), mark.name);
        PrintMarks(ctrl, row);
    }
}

bool HasLoadingRow(CReportCtrl3* ctrl) {
    for (HRPTITEM r = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); r; r = ctrl->Model().GetNextItem(r, RPTGN_NEXT))
        if (CPlayListUtils::GetNodeType(ctrl, r) == ROW_LIVELOADING) return true;
    return false;
}

}  // namespace

bool RunPlayListDemo(const std::wstring& folder) {
    if (FAILED(RegisterChannelManagerFactory())) return false;
    CRecordServiceStandin* records = InstalledRecordService();
    PlayListCatalogueOptions options;
    options.folder = folder + L"\\demo-playlist";
    CreateDirectoryW(options.folder.c_str(), nullptr);
    PlayListCatalogue catalogue;
    if (!records || FAILED(InstallPlayListCatalogue(options, &catalogue))) return false;
    // The passport the host listens to, and the side panel's page that keeps the local-to-cloud
    // switch; both before the host, which finds them as it starts.
    CComPtr<CPassportStandin> passport = InstallPassport();
    std::shared_ptr<SidePanelPageState> page;
    CComPtr<CScriptObjectStandin> pageObject = InstallSidePanelPage(&page);
    if (!passport || !pageObject) return false;

    // The host first, as the host's frame makes it; the window links itself to it.
    CComObjectCached<CPlayListHost>* object = nullptr;
    if (FAILED(CComObjectCached<CPlayListHost>::CreateInstance(&object))) return false;
    CComPtr<IPlayListHost> host;
    object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&host));
    testing_support::TestParentWindow frame(kWidth, kHeight);
    CComPtr<CPlayListWnd> wnd;
    wnd.Attach(CPlayListWnd::CreateObject());
    if (!wnd) return false;
    const RECT rect{0, 0, kWidth, kHeight};
    bool ok = wnd->CreatePanel(frame.hwnd(), rect) != nullptr;
    // The panel's own colours come with its skin; until then the control's plain look on white.
    if (CReportCtrl3* ctrl = ok ? wnd->GetReportCtrl() : nullptr) {
        ctrl->Model().SetProperty(RPTP_BKCOLOR, RGB(0xFF, 0xFF, 0xFF));
        ctrl->Model().SetProperty(RPTP_ITEMBKCOLOR, RGB(0xFF, 0xFF, 0xFF));
        ctrl->Model().SetProperty(RPTP_ITEMHEIGHT, 22);
    }

    enum Open { kNothing, kLocalFolders, kFirstChannel, kCloudLogin };
    struct Shown {
        long filterType, sortType;
        Open open;
        const wchar_t* file;
        const char* what;
    };
    // Filter types 0 recent, 1 favourites, 2 local files, 3 live TV; sort types 0 by watch
    // date, 1 by type, 2 by folder, 3 by date added.
    const Shown lists[] = {
        {0, 1, kNothing, L"demo-playlist-recent.png", "playlist: recent list by type"},
        {0, 0, kNothing, L"demo-playlist-recent-dates.png", "playlist: recent list grouped by watch date"},
        {1, 3, kNothing, L"demo-playlist-favourites.png", "playlist: favourites by date added"},
        {2, 0, kLocalFolders, L"demo-playlist-local.png", "playlist: local files, one missing on disk"},
        {3, 2, kNothing, L"demo-playlist-livetv.png", "playlist: live TV by channel folder"},
        {3, 2, kFirstChannel, L"demo-playlist-guide.png", "playlist: live TV channel with its day of guide"},
        {2, 0, kCloudLogin, L"demo-playlist-cloud.png", "playlist: cloud list, a task in every upload state"},
    };
    for (const Shown& list : lists) {
        if (!ok) break;
        // A login with the local-to-cloud view ready turns the local list into the cloud list.
        if (list.open == kCloudLogin) {
            records->SetLocalToCloud(true, true);
            passport->Login(L"demo", false);
            if (!page->localToCloud) std::printf("playlist: the login did not turn the cloud view on\n");
        }
        host->ForceFilterList(list.filterType);
        host->SortListEx(list.filterType, list.sortType);
        CReportCtrl3* ctrl = wnd->GetReportCtrl();
        // The live TV channels and the cloud listings arrive later, as the host answers.
        auto settled = [&] { return ctrl && !HasLoadingRow(ctrl) && records->eventsInFlight() == 0; };
        demo::DemoHost::PumpUntil(settled, 5000);
        if (ctrl) {
            if (list.open == kLocalFolders) {
                // The folders open, so their files show.
                OpenFolders(wnd, RPTI_ROOT);
            } else if (list.open == kCloudLogin) {
                // The cloud folder is listed as it opens: its tasks come with the service's answer.
                if (HRPTITEM cloudFolder = wnd->FindCloudFolderRow(RPTI_ROOT, kCloudFolderId, true))
                    wnd->ExpandItem(ctrl, cloudFolder, 1, false);
            } else if (list.open == kFirstChannel && !catalogue.tvChannels.empty()) {
                // The first channel opens as a click opens it: its guide rows come under it.
                if (HRPTITEM channel = wnd->FindChannelRowById(ctrl, catalogue.tvChannels.front()))
                    wnd->ExpandItem(ctrl, channel, 1, false);
            }
            if (!(ctrl = wnd->GetReportCtrl())) break;
            demo::DemoHost::PumpUntil(settled, 5000);
        }
        demo::DemoHost::Pump(100);
        long rows = 0;
        host->GetItemCounts(&rows);
        std::printf("%s: %ld top-level rows, %d in all\n", list.what, rows, ctrl ? CountRows(ctrl->Model(), RPTI_ROOT) : 0);
        if (ctrl && (list.open == kLocalFolders || list.open == kCloudLogin)) PrintMarks(ctrl, RPTI_ROOT);
        ok = demo::SaveScreenPicture({frame.hwnd()}, folder + L"\\" + list.file, list.what);
    }

    // The host goes first, as at the host's shutdown: the window loses its host and its window
    // handle, and its holder lets go of it.
    UnregisterHostService(kPlayListHostContract);
    host.Release();
    wnd.Release();
    return ok;
}
