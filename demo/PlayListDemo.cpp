// The playlist host and window as the host makes them, over a catalogue of the stand-ins:
// watch records over several weeks, favourites, local files in folders (real files, one
// missing) and live TV channels with a day of guide. Each list is shown through the host's
// interface, sorted, and its picture taken from the display.
#include "demo/PlayListDemo.h"

#include <cstdio>
#include <vector>

#include "demo/DemoHost.h"
#include "demo/DemoPictures.h"
#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "testsupport/MessageRecorder.h"

namespace {

using namespace host_standins;

constexpr ULONGLONG kHour = 36000000000ull;
constexpr int kWidth = 300;
constexpr int kHeight = 520;

struct Record {
    const wchar_t* name;
    int hoursAgo;
};
const Record kHistory[] = {
    {L"山海情 第23集", 1},      {L"觉醒年代 第7集", 3},     {L"人世间 第12集", 20},  {L"狂飙 第3集", 30},
    {L"繁花 第1集", 50},        {L"漫长的季节 第5集", 80},  {L"庆余年 第9集", 200},  {L"琅琊榜 第30集", 300},
    {L"大江大河 第2集", 500},   {L"父母爱情 第40集", 700},  {L"长安十二时辰 第4集", 900},
};
const Record kFavourites[] = {
    {L"觉醒年代", 10}, {L"琅琊榜", 100}, {L"人世间", 400}, {L"三体", 800},
};

ULONGLONG NowFileTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

CComPtr<IDispatch> AsDispatch(IUnknown* node) {
    CComPtr<IDispatch> out;
    if (node) node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out));
    return out;
}

void FillCatalogue(CChannelManagerStandin* manager, const std::wstring& folder, ULONGLONG now) {
    long id = 7001;
    for (const Record& r : kHistory) {
        ChannelNodeValues v;
        v.id = id++;
        v.name = r.name;
        v.time = static_cast<LONGLONG>(now - static_cast<ULONGLONG>(r.hoursAgo) * kHour);
        v.playPosition = 600;
        v.duration = 2700;
        manager->History()->Append(MakeChannelNode(v));
    }
    if (CRecordListStandin* favourites = InstalledFavorites()) {
        for (const Record& r : kFavourites) {
            ChannelNodeValues v;
            v.id = id++;
            v.name = r.name;
            v.isCollection = true;
            v.time = static_cast<LONGLONG>(now - static_cast<ULONGLONG>(r.hoursAgo) * kHour);
            favourites->Add(AsDispatch(MakeChannelNode(v)));
        }
    }
    // Two real files and one that was deleted, in a folder of the demo's data.
    const std::wstring local = folder + L"\\demo-playlist-local";
    CreateDirectoryW(local.c_str(), nullptr);
    std::vector<CComPtr<IDispatch>> files;
    const wchar_t* names[] = {L"山海情 01.mp4", L"山海情 02.mp4", L"已删除的节目.mp4"};
    for (int i = 0; i < 3; ++i) {
        LocalFileValues v;
        v.id = 8001 + i;
        v.name = names[i];
        v.path = local + L"\\" + names[i];
        v.time = static_cast<LONGLONG>(now - static_cast<ULONGLONG>(i + 1) * 30 * kHour);
        v.duration = 2600;
        v.playPosition = i == 1 ? 1200 : 0;
        if (i < 2) {
            HANDLE f = CreateFileW(v.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        } else {
            DeleteFileW(v.path.c_str());  // the missing one
        }
        files.push_back(AsDispatch(NewLocalFileNode(v)));
    }
    LocalFileValues dir;
    dir.id = 8000;
    dir.name = L"demo-playlist-local";
    dir.path = local;
    dir.folder = true;
    dir.time = static_cast<LONGLONG>(now);
    manager->SetList(16, 0, 0, {AsDispatch(NewLocalFolderNode(dir, files))});

    // Live TV: two folders of channels, each channel with a day of guide from 06:00.
    SYSTEMTIME today;
    GetLocalTime(&today);
    today.wHour = 6;
    today.wMinute = today.wSecond = today.wMilliseconds = 0;
    DATE six = 0;
    SystemTimeToVariantTime(&today, &six);
    const long date = today.wYear * 10000 + today.wMonth * 100 + today.wDay;
    const wchar_t* channels[][2] = {{L"央视频道", L"CCTV-1 综合"}, {L"央视频道", L"CCTV-6 电影"},
                                    {L"卫视频道", L"东方卫视"},     {L"卫视频道", L"湖南卫视"}};
    std::vector<CComPtr<IDispatch>> first, second;
    long tvId = 9101;
    for (const auto& c : channels) {
        TvChannelValues v;
        v.id = tvId++;
        v.name = c[1];
        v.date = date;
        v.programmes = MakeGuideDay(six, {90, 60, 120, 45, 90, 60}, c[1]);
        CComPtr<CTvChannelStandin> channel = NewTvChannel(v);
        (wcscmp(c[0], L"央视频道") == 0 ? first : second).push_back(AsDispatch(static_cast<ILiveTvEntry*>(channel.p)));
    }
    manager->SetTvFolders({AsDispatch(NewLiveTvFolder(L"央视频道", first)), AsDispatch(NewLiveTvFolder(L"卫视频道", second))});
}

// The rows of the list as the control holds them, for the line under each picture.
int CountRows(CReportModel& model, HRPTITEM parent) {
    int n = 0;
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT))
        n += 1 + CountRows(model, r);
    return n;
}

bool HasLoadingRow(CReportCtrl3* ctrl) {
    for (HRPTITEM r = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); r; r = ctrl->Model().GetNextItem(r, RPTGN_NEXT))
        if (CPlayListUtils::GetNodeType(ctrl, r) == ROW_LIVELOADING) return true;
    return false;
}

}  // namespace

bool RunPlayListDemo(const std::wstring& folder) {
    if (FAILED(RegisterChannelManagerFactory())) return false;
    CChannelManagerStandin* manager = InstalledChannelManager();
    if (!manager) return false;
    FillCatalogue(manager, folder, NowFileTime());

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

    struct Shown {
        long filterType, sortType;
        const wchar_t* file;
        const char* what;
    };
    // Filter types 0 recent, 1 favourites, 2 local files, 3 live TV; sort types 0 by watch
    // date, 1 by type, 2 by folder, 3 by date added.
    const Shown lists[] = {
        {0, 1, L"demo-playlist-recent.png", "playlist: recent list by type"},
        {1, 3, L"demo-playlist-favourites.png", "playlist: favourites by date added"},
        {2, 0, L"demo-playlist-local.png", "playlist: local files"},
        {3, 2, L"demo-playlist-livetv.png", "playlist: live TV by channel folder"},
    };
    for (const Shown& list : lists) {
        if (!ok) break;
        host->ForceFilterList(list.filterType);
        host->SortListEx(list.filterType, list.sortType);
        CReportCtrl3* ctrl = wnd->GetReportCtrl();
        // The live TV channels arrive later, as the host answers.
        demo::DemoHost::PumpUntil([&] { return ctrl && !HasLoadingRow(ctrl); }, 5000);
        // The local folders open, so their files show.
        if (ctrl && list.filterType == 2) {
            CReportModel& model = ctrl->Model();
            for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = model.GetNextItem(top, RPTGN_NEXT))
                for (HRPTITEM row = model.GetNextItem(top, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT))
                    if (model.ItemHasChildren(row)) model.Expand(row, 1, FALSE);
        }
        demo::DemoHost::Pump(100);
        long rows = 0;
        host->GetItemCounts(&rows);
        std::printf("%s: %ld top-level rows, %d in all\n", list.what, rows, ctrl ? CountRows(ctrl->Model(), RPTI_ROOT) : 0);
        ok = demo::SaveScreenPicture({frame.hwnd()}, folder + L"\\" + list.file, list.what);
    }

    // The host goes first, as at the host's shutdown: the window loses its host and its window
    // handle, and its holder lets go of it.
    UnregisterHostService(kPlayListHostContract);
    host.Release();
    wnd.Release();
    return ok;
}
