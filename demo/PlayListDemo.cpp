// The side panel as the host shows it, over the stand-ins' catalogue: watch records over
// several weeks, favourites, local files in folders (real files, one missing), live TV
// channels with a day of guide and a cloud tree with a task in every upload state. The host's
// frame embeds the component through IWidget; its script switches and sorts the lists through IPlayListHost; a person uses it with the mouse, and the
// host's page answers its context menus. Every picture is read back from the display.
//
// The playlist host and component are made from this program's own copy of the library (the
// download manager and its windows come from the loaded DLL), so the demo can find rows and
// their parts the way a person finds them on the screen.
#include "demo/PlayListDemo.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/DemoHost.h"
#include "demo/DemoPictures.h"
#include "demo/UiServices.h"
#include "host/ContractId.h"
#include "host/IWidget.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListWnd.h"
#include "standins/common/ClipboardText.h"
#include "standins/host/BatchDialogStandin.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayListCatalogue.h"
#include "standins/host/PlayListMenuStandin.h"
#include "standins/host/PlayerStandin.h"
#include "standins/host/ReminderStandin.h"
#include "standins/host/SidePanelPageStandin.h"
#include "standins/ubex/Ubex.h"

namespace demo {
namespace {

using namespace host_standins;

constexpr int kWidth = 300;
constexpr int kHeight = 520;
constexpr int kFrameX = 840;  // beside the download window, which opens at the screen's corner
constexpr DWORD kStepTimeoutMs = 30000;
constexpr long kCloudFolderId = 7000;  // the catalogue's cloud folder of tasks in every upload state

// Filter types 0 recent, 1 favourites, 2 local files, 3 live TV; sort types 0 by watch date,
// 1 by type, 2 by folder, 3 by date added.
constexpr long kRecent = 0, kFavourites = 1, kLocal = 2, kLiveTv = 3;
constexpr long kByWatchDate = 0, kByType = 1, kByFolder = 2, kByDateAdded = 3;

// Row parts the panel's hit test names.
constexpr int kPartGroupExpander = 48;
constexpr int kPartBooking = 65;

// Menu commands the host's page hands back.
constexpr long kCommandDownload = 4;
constexpr long kCommandCopyPlayLink = 10;

// The rows of the list as the control holds them, for the line under each picture.
int CountRows(CReportModel& model, HRPTITEM parent) {
    int n = 0;
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT))
        n += 1 + CountRows(model, r);
    return n;
}

std::wstring Title(CReportCtrl3* ctrl, HRPTITEM row) {
    const int index = ctrl->Model().GetItemIndex(row);
    return index < 0 ? std::wstring() : ctrl->Model().GetItemText(index, 0);
}

// The first row below parent (at any depth) whose title is title, null none.
HRPTITEM FindTitled(CReportCtrl3* ctrl, HRPTITEM parent, const std::wstring& title) {
    CReportModel& model = ctrl->Model();
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT)) {
        if (Title(ctrl, r) == title) return r;
        if (HRPTITEM below = FindTitled(ctrl, r, title)) return below;
    }
    return nullptr;
}

bool HasLoadingRow(CReportCtrl3* ctrl) {
    for (HRPTITEM r = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); r; r = ctrl->Model().GetNextItem(r, RPTGN_NEXT))
        if (CPlayListUtils::GetNodeType(ctrl, r) == ROW_LIVELOADING) return true;
    return false;
}

// The side panel's frame in the host's main window, with the playlist component embedded
// through IWidget.
class PlayListFrame {
public:
    ~PlayListFrame() { Close(); }

    bool Open() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TamrelDemoSidePanel";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
        m_frame = CreateWindowExW(0, wc.lpszClassName, L"side panel", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kFrameX,
                                  0, kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        if (!m_frame) return false;
        // The component of this program's own copy of the library, beside the playlist host
        // made the same way, so the demo can look inside both; the frame embeds it through
        // IWidget as the host's container does.
        m_wnd.Attach(CPlayListWnd::CreateObject());
        if (m_wnd) m_wnd->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&m_widget));
        if (!m_widget) {
            std::printf("  the playlist component does not answer IWidget\n");
            return false;
        }
        m_window = m_widget->Create(m_frame, 0);
        if (!m_window) return false;
        SetWindowPos(m_window, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
        return m_wnd->GetReportCtrl() != nullptr;
    }
    void Close() {
        if (m_widget && m_window) m_widget->Destroy();
        m_window = nullptr;
        m_widget.Release();
        m_wnd.Release();
        if (m_frame) DestroyWindow(m_frame);
        m_frame = nullptr;
    }

    HWND frame() const { return m_frame; }
    HWND window() const { return m_window; }
    CPlayListWnd* wnd() const { return m_wnd; }
    IUnknown* object() const { return m_widget; }
    CReportCtrl3* ctrl() const { return m_wnd ? m_wnd->GetReportCtrl() : nullptr; }

private:
    HWND m_frame = nullptr;  // owned
    HWND m_window = nullptr;  // the component's, inside m_frame
    CComPtr<IWidget> m_widget;
    CComPtr<CPlayListWnd> m_wnd;  // the same object, for what the demo looks at inside it
};

class PlayListDemo {
public:
    PlayListDemo(DemoHost& host, const std::wstring& port, const std::wstring& pictures, const std::wstring& data)
        : m_downloads(host), m_port(port), m_pictures(pictures), m_data(data) {}

    bool Run();

private:
    bool Start();
    void Stop();
    // A list through the host's interface, with what the stand-ins answer later delivered.
    void Show(long filterType, long sortType);
    bool Settled();
    bool Picture(const wchar_t* file, const char* what, HWND popup = nullptr);
    void PrintMarks(HRPTITEM parent);
    void OpenFolders(HRPTITEM parent);
    // The folders down to the missing file opened last, so the picture shows it.
    void ShowMissingFile();

    // The point of a row where the panel's hit test finds part, in the control's client
    // coordinates; false when no point of the row's middle line has it.
    bool FindPart(HRPTITEM row, int part, POINT* at);
    RECT RowRect(HRPTITEM row);
    // The mouse on a point of the control, as a person moves it; a person's click there.
    void MouseAt(POINT client);
    void ClickAt(POINT client, bool right = false);

    bool ShowLists();
    // The second programme of the open guide still to come (the first is on air) booked, as
    // its row's button books it.
    void BookComingProgramme();
    void CollectRows(HRPTITEM parent, UINT state, std::vector<HRPTITEM>* rows);
    bool HoverAndClick();
    bool PlayFromList();
    bool DownloadFromMenu();
    bool CollectionThroughBatchDialog();
    bool CopyPlayLink();

    DemoHost& m_downloads;
    std::wstring m_port, m_pictures, m_data;
    UiServices m_ui;
    PlayListCatalogue m_catalogue;
    CRecordServiceStandin* m_records = nullptr;
    CComPtr<CPassportStandin> m_passport;
    std::shared_ptr<SidePanelPageState> m_page;
    CComPtr<CScriptObjectStandin> m_pageObject;
    CComPtr<CPlayerStandin> m_player;
    CComPtr<CPlayListMenuStandin> m_menu;
    CComPtr<IPlayListHost> m_host;
    PlayListFrame m_panel;
    std::unique_ptr<DownloadWindowFrame> m_downloadWindow;
};

bool PlayListDemo::Start() {
    if (!m_ui.Install() || FAILED(RegisterChannelManagerFactory())) return false;
    m_records = InstalledRecordService();
    PlayListCatalogueOptions options;
    options.folder = m_data + L"\\demo-playlist";
    CreateDirectoryW(options.folder.c_str(), nullptr);
    if (!m_records || FAILED(InstallPlayListCatalogue(options, &m_catalogue))) return false;
    // The programmes the download manager fetches from the loopback server: the eight stories
    // and the film, under the catalogue's ids.
    std::vector<Programme> published = {{m_catalogue.film, L"Quiet Harbour", L"prog-c.bin", 1500000}};
    const wchar_t* sources[] = {L"prog-a.bin", L"prog-b.bin", L"prog-d.bin", L"prog-e.bin"};
    for (long n = 1; n <= 8; ++n)
        published.push_back({m_catalogue.shortSeries + n, L"Story " + std::to_wstring(n), sources[n % 4], 2000000});
    DemoHost::Publish(published, m_port);
    // The passport the host listens to, the side panel's page that keeps the local-to-cloud
    // switch and the player; all before the host, which finds them as it starts.
    m_passport = InstallPassport();
    m_pageObject = InstallSidePanelPage(&m_page);
    m_player = InstallPlayer();
    if (!m_passport || !m_pageObject || !m_player) return false;
    CComObjectCached<CPlayListHost>* object = nullptr;
    if (FAILED(CComObjectCached<CPlayListHost>::CreateInstance(&object))) return false;
    object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&m_host));
    if (!m_host || !m_panel.Open()) return false;
    // The host's page listens to the panel's events and answers its menus.
    m_menu.Attach(new CPlayListMenuStandin());
    return SUCCEEDED(m_menu->Connect(m_panel.object()));
}

void PlayListDemo::Stop() {
    SetBatchDialogUser(nullptr);
    m_downloadWindow.reset();
    if (m_menu) m_menu->Disconnect();
    // The host goes first, as at the host's shutdown: the window loses its host, then the
    // frame lets go of the component.
    UnregisterHostService(kPlayListHostContract);
    m_host.Release();
    m_panel.Close();
    m_menu.Release();
}

bool PlayListDemo::Settled() {
    CReportCtrl3* ctrl = m_panel.ctrl();
    CChannelManagerStandin* manager = InstalledChannelManager();
    return DemoHost::PumpUntil(
        [&] {
            return ctrl && !HasLoadingRow(ctrl) && m_records->eventsInFlight() == 0 &&
                   (!manager || manager->eventsInFlight() == 0);
        },
        5000);
}

void PlayListDemo::Show(long filterType, long sortType) {
    m_host->ForceFilterList(filterType);
    m_host->SortListEx(filterType, sortType);
    Settled();
}

bool PlayListDemo::Picture(const wchar_t* file, const char* what, HWND popup) {
    DemoHost::Pump(100);
    if (popup) return SaveScreenPicture({m_panel.frame(), popup}, m_pictures + L"\\" + file, what);
    return SaveScreenPicture({m_panel.frame()}, m_pictures + L"\\" + file, what);
}

// The row marks besides what the picture shows (missing files, upload states), as lines.
void PlayListDemo::PrintMarks(HRPTITEM parent) {
    static const struct { UINT bit; const char* name; } kMarks[] = {
        {ROWSTATE_FILEMISSING, "file missing"},        {ROWSTATE_CLOUD_UPLOADING, "uploading"},
        {ROWSTATE_CLOUD_PAUSED, "paused"},             {ROWSTATE_CLOUD_UPLOADFAILED, "upload failed"},
        {ROWSTATE_CLOUD_STATUS8, "status 8"},          {ROWSTATE_CLOUD_IMPORTFAILED, "import failed"},
        {ROWSTATE_CLOUD_STATUS6, "status 6"},
    };
    CReportCtrl3* ctrl = m_panel.ctrl();
    CReportModel& model = ctrl->Model();
    for (HRPTITEM row = model.GetNextItem(parent, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        const UINT state = CPlayListUtils::GetRowState(ctrl, row);
        for (const auto& mark : kMarks)
            if (state & mark.bit) std::printf("    %ls: %s\n", Title(ctrl, row).c_str(), mark.name);
        PrintMarks(row);
    }
}

// Opens every folder under the parent the way a click opens it, nested folders too.
void PlayListDemo::OpenFolders(HRPTITEM parent) {
    CReportCtrl3* ctrl = m_panel.ctrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM row = model.GetNextItem(parent, RPTGN_CHILD); row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        if (!model.ItemHasChildren(row)) continue;
        if (!model.IsItemExpanded(model.GetItemIndex(row))) m_panel.wnd()->ExpandItem(ctrl, row, 1, false);
        if (m_panel.ctrl() != ctrl) return;
        OpenFolders(row);
    }
}

void PlayListDemo::ShowMissingFile() {
    CReportCtrl3* ctrl = m_panel.ctrl();
    const std::wstring name = m_catalogue.missingFile.substr(m_catalogue.missingFile.find_last_of(L'\\') + 1);
    HRPTITEM missing = ctrl ? FindTitled(ctrl, RPTI_ROOT, name) : nullptr;
    if (!missing) return;
    std::vector<HRPTITEM> chain;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM r = model.GetNextItem(missing, RPTGN_PARENT); r && r != RPTI_ROOT; r = model.GetNextItem(r, RPTGN_PARENT))
        chain.insert(chain.begin(), r);
    for (HRPTITEM r : chain) {
        if (!model.IsItemExpanded(model.GetItemIndex(r))) m_panel.wnd()->ExpandItem(ctrl, r, 1, false);
        if (m_panel.ctrl() != ctrl) return;
    }
    model.EnsureVisible(model.GetItemIndex(missing), FALSE);
}

RECT PlayListDemo::RowRect(HRPTITEM row) {
    RECT rect{};
    CReportCtrl3* ctrl = m_panel.ctrl();
    if (!ctrl || !row || !ctrl->Model().GetItemRect(ctrl->Model().GetItemIndex(row), 0, &rect, 0)) SetRectEmpty(&rect);
    return rect;
}

bool PlayListDemo::FindPart(HRPTITEM row, int part, POINT* at) {
    CReportCtrl3* ctrl = m_panel.ctrl();
    const RECT r = RowRect(row);
    if (!ctrl || IsRectEmpty(&r)) return false;
    for (int y : {(r.top + r.bottom) / 2, r.top + (r.bottom - r.top) / 3, r.bottom - (r.bottom - r.top) / 3}) {
        for (int x = r.right - 1; x >= r.left; --x) {
            RPTHITTESTINFO hit;
            hit.pt = {x, y};
            ctrl->Model().HitTest(&hit);
            if (hit.item == row && hit.part == part) {
                *at = {x, y};
                return true;
            }
        }
    }
    return false;
}

void PlayListDemo::MouseAt(POINT client) {
    ClientToScreen(*m_panel.ctrl(), &client);
    SetCursorPos(client.x, client.y);
    DemoHost::Pump(50);
}

void PlayListDemo::ClickAt(POINT client, bool right) {
    MouseAt(client);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(input));
    DemoHost::Pump(30);
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
    DemoHost::Pump(100);
}

void PlayListDemo::CollectRows(HRPTITEM parent, UINT state, std::vector<HRPTITEM>* rows) {
    CReportCtrl3* ctrl = m_panel.ctrl();
    CReportModel& model = ctrl->Model();
    for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT)) {
        if (CPlayListUtils::GetRowState(ctrl, r) & state) rows->push_back(r);
        CollectRows(r, state, rows);
    }
}

void PlayListDemo::BookComingProgramme() {
    CReportCtrl3* ctrl = m_panel.ctrl();
    HRPTITEM channel = m_panel.wnd()->FindChannelRowById(ctrl, m_catalogue.tvChannels.front());
    std::vector<HRPTITEM> coming;
    if (channel) CollectRows(channel, ROWSTATE_UPCOMING, &coming);
    CReminderStandin* reminders = InstalledReminders();
    if (coming.size() < 2 || !reminders) {
        std::printf("  no coming programme to book\n");
        return;
    }
    // The person scrolls the programme into view, points at it and clicks its booking button.
    const HRPTITEM programme = coming[1];
    ctrl->Model().EnsureVisible(ctrl->Model().GetItemIndex(programme), FALSE);
    UpdateWindow(*ctrl);
    const RECT r = RowRect(programme);
    MouseAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    POINT button{};
    const size_t before = reminders->bookings().size();
    if (FindPart(programme, kPartBooking, &button)) ClickAt(button);
    ParkMouse();
    DemoHost::Pump(100);
    std::printf("  %ls %s\n", Title(ctrl, programme).c_str(),
                reminders->bookings().size() > before ? "booked with its button" : "NOT booked: no booking button");
}

bool PlayListDemo::ShowLists() {
    enum Open { kNothing, kPlaying, kLocalFolders, kFirstChannel, kCloudLogin };
    struct Shown {
        long filterType, sortType;
        Open open;
        const wchar_t* file;
        const char* what;
    };
    const Shown lists[] = {
        {kRecent, kByType, kNothing, L"demo-playlist-recent.png", "playlist: recent list by type"},
        {kRecent, kByWatchDate, kPlaying, L"demo-playlist-recent-dates.png",
         "playlist: recent list grouped by watch date, the film playing"},
        {kFavourites, kByDateAdded, kNothing, L"demo-playlist-favourites.png", "playlist: favourites by date added"},
        {kLocal, kByWatchDate, kLocalFolders, L"demo-playlist-local.png", "playlist: local files, one missing on disk"},
        {kLiveTv, kByFolder, kNothing, L"demo-playlist-livetv.png", "playlist: live TV by channel folder"},
        {kLiveTv, kByFolder, kFirstChannel, L"demo-playlist-guide.png",
         "playlist: a live TV channel with its day of guide, a coming programme booked"},
        {kLocal, kByWatchDate, kCloudLogin, L"demo-playlist-cloud.png", "playlist: cloud list, a task in every upload state"},
    };
    bool ok = true;
    for (const Shown& list : lists) {
        // A login with the local-to-cloud view ready turns the local list into the cloud list.
        if (list.open == kCloudLogin) {
            m_records->SetLocalToCloud(true, true);
            m_passport->Login(L"demo", false);
            if (!m_page->localToCloud) std::printf("  the login did not turn the cloud view on\n");
        }
        Show(list.filterType, list.sortType);
        CReportCtrl3* ctrl = m_panel.ctrl();
        if (!ctrl) return false;
        CPlayListWnd* wnd = m_panel.wnd();
        if (list.open == kPlaying) {
            // The player plays the film; the host's frame tells the panel, which marks its row.
            m_player->SetPlaying(m_catalogue.film, 2, L"Quiet Harbour");
            m_host->playingChannelEx(0, m_catalogue.film);
        } else if (list.open == kLocalFolders) {
            OpenFolders(RPTI_ROOT);
            ShowMissingFile();
        } else if (list.open == kCloudLogin) {
            // The cloud folder is listed as it opens: its tasks come with the service's answer.
            if (HRPTITEM cloudFolder = wnd->FindCloudFolderRow(RPTI_ROOT, kCloudFolderId, true))
                wnd->ExpandItem(ctrl, cloudFolder, 1, false);
        } else if (list.open == kFirstChannel && !m_catalogue.tvChannels.empty()) {
            // The first channel opens as a click opens it: its guide rows come under it.
            if (HRPTITEM channel = wnd->FindChannelRowById(ctrl, m_catalogue.tvChannels.front()))
                wnd->ExpandItem(ctrl, channel, 1, false);
        }
        if (!(ctrl = m_panel.ctrl())) return false;
        Settled();
        if (list.open == kFirstChannel) BookComingProgramme();
        DemoHost::Pump(100);
        long rows = 0;
        m_host->GetItemCounts(&rows);
        std::printf("%s: %ld top-level rows, %d in all\n", list.what, rows, CountRows(ctrl->Model(), RPTI_ROOT));
        if (list.open == kLocalFolders || list.open == kCloudLogin) PrintMarks(RPTI_ROOT);
        ok = Picture(list.file, list.what) && ok;
    }
    // Back to the local view for the rest.
    m_passport->Logout();
    m_records->SetLocalToCloud(false, false);
    return ok;
}


// The mouse rests on an opened programme's row: its toolbar slides in; a click on a group's
// expander closes the group, a second opens it again.
bool PlayListDemo::HoverAndClick() {
    Show(kRecent, kByWatchDate);
    CReportCtrl3* ctrl = m_panel.ctrl();
    CPlayListWnd* wnd = m_panel.wnd();
    HRPTITEM row = ctrl ? FindTitled(ctrl, RPTI_ROOT, L"Eight Little Stories") : nullptr;
    if (!row) {
        std::printf("  the short series' row is not in the recent list\n");
        return false;
    }
    if (!ctrl->Model().ItemHasChildren(row)) wnd->ExpandItem(ctrl, row, 1, false);
    Settled();
    if (!(ctrl = m_panel.ctrl())) return false;
    ctrl->Model().EnsureVisible(ctrl->Model().GetItemIndex(row), FALSE);
    UpdateWindow(*ctrl);
    const RECT r = RowRect(row);
    MouseAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const int width = wnd->Style().itemToolBar_width();
    const bool slid = DemoHost::PumpUntil(
        [&] { return wnd->GetHoverRow() == row && wnd->GetSlideOffset() >= width; }, 3000);
    std::printf("  the mouse on \"Eight Little Stories\", opened: %s\n",
                slid ? "its toolbar slid in" : "its toolbar did NOT slide in");
    bool ok = Picture(L"demo-playlist-hovered.png", "playlist: a hovered row with its toolbar slid in") && slid;

    // The first group closes and opens again under the person's clicks on its expander.
    HRPTITEM group = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD);
    POINT expander{};
    if (!group || !FindPart(group, kPartGroupExpander, &expander)) {
        std::printf("  no group expander found\n");
        ParkMouse();
        return false;
    }
    CReportModel& model = ctrl->Model();
    const bool open = model.IsItemExpanded(model.GetItemIndex(group)) != FALSE;
    ClickAt(expander);
    ParkMouse();
    const bool toggled = DemoHost::PumpUntil(
        [&] { return (model.IsItemExpanded(model.GetItemIndex(group)) != FALSE) != open; }, 3000);
    std::printf("  a click on the first group's expander %s it\n", toggled ? (open ? "closed" : "opened") : "did NOT toggle");
    ok = Picture(L"demo-playlist-group-clicked.png", "playlist: the first group after a click on its expander") && ok &&
         toggled;
    // A person's second click, after the double-click time, puts it back.
    DemoHost::Pump(GetDoubleClickTime() + 50);
    ClickAt(expander);
    ParkMouse();
    DemoHost::PumpUntil([&] { return (model.IsItemExpanded(model.GetItemIndex(group)) != FALSE) == open; }, 3000);
    return ok;
}

// A person plays an episode the way the panel offers it, with a double click on its row:
// the player is handed the episode and those after it; once the host's frame reports what
// plays, the row carries the playing mark.
bool PlayListDemo::PlayFromList() {
    Show(kRecent, kByWatchDate);
    CReportCtrl3* ctrl = m_panel.ctrl();
    CPlayListWnd* wnd = m_panel.wnd();
    HRPTITEM programme = ctrl ? FindTitled(ctrl, RPTI_ROOT, L"Eight Little Stories") : nullptr;
    if (!programme) return false;
    if (!ctrl->Model().ItemHasChildren(programme)) wnd->ExpandItem(ctrl, programme, 1, false);
    Settled();
    if (!(ctrl = m_panel.ctrl())) return false;
    HRPTITEM row = FindTitled(ctrl, programme, L"Story 4");
    if (!row) {
        std::printf("  the episodes of \"Eight Little Stories\" did not come\n");
        return false;
    }
    ctrl->Model().EnsureVisible(ctrl->Model().GetItemIndex(row), FALSE);
    UpdateWindow(*ctrl);
    const RECT r = RowRect(row);
    const POINT at{(r.left + r.right) / 3, (r.top + r.bottom) / 2};
    m_player->ClearCalls();
    ClickAt(at);
    ClickAt(at);
    ParkMouse();
    const bool played = DemoHost::PumpUntil(
        [&] {
            for (const std::wstring& line : m_player->calls())
                if (line.compare(0, 4, L"Play") == 0) return true;
            return false;
        },
        5000);
    std::printf("  a double click on \"Story 4\": the player was handed\n");
    for (const std::wstring& line : m_player->calls()) std::printf("    %ls\n", line.c_str());
    if (!played) std::printf("  NOTHING was played\n");
    // What the player plays now, as the host's frame reports it.
    const long episode = m_catalogue.shortSeries + 4;
    m_player->SetPlaying(episode, 2, L"Story 4");
    m_player->entry().present = true;
    m_player->entry().channelId = episode;
    m_player->entry().programmeId = m_catalogue.shortSeries;
    m_host->playingChannel(0, episode, m_catalogue.shortSeries, 0, 0);
    DemoHost::Pump(200);
    HRPTITEM playing = wnd->FindPlayingRow(RPTI_ROOT, false);
    std::printf("  playing mark on \"%ls\"\n", playing ? Title(ctrl, playing).c_str() : L"(none)");
    return Picture(L"demo-playlist-played.png", "playlist: an episode played with a double click, marked playing") &&
           played && playing;
}

// An episode's context menu, with "Download" picked: the collection dialog shows it alone, the
// person starts it, and the download window shows it running.
bool PlayListDemo::DownloadFromMenu() {
    // Downloads are for signed-in users: the person signs in first (the panel reloads its lists).
    m_passport->Login(L"demo", false);
    Settled();
    Show(kRecent, kByWatchDate);
    CReportCtrl3* ctrl = m_panel.ctrl();
    HRPTITEM programme = ctrl ? FindTitled(ctrl, RPTI_ROOT, L"Eight Little Stories") : nullptr;
    if (!programme) return false;
    if (!ctrl->Model().ItemHasChildren(programme)) m_panel.wnd()->ExpandItem(ctrl, programme, 1, false);
    Settled();
    if (!(ctrl = m_panel.ctrl())) return false;
    const long episode = m_catalogue.shortSeries + 5;
    HRPTITEM row = FindTitled(ctrl, programme, L"Story 5");
    if (!row) return false;
    ctrl->Model().EnsureVisible(ctrl->Model().GetItemIndex(row), FALSE);
    UpdateWindow(*ctrl);
    bool pictured = false, dialog = false;
    m_menu->SetPerson([&](const PlayListMenuShown& menu) {
        pictured = Picture(L"demo-playlist-menu.png", "playlist: an episode's context menu", menu.popup);
        return menu.Entry(kCommandDownload) ? kCommandDownload : -1L;
    });
    // The collection dialog opens over the one episode; the person starts it there.
    SetBatchDialogUser([&](BatchDialogSession& session) {
        dialog = true;
        SaveScreenPicture({session.dialog}, m_pictures + L"\\demo-playlist-download-dialog.png",
                          "playlist: the collection dialog over the one episode");
        session.batch->StartDownloadCollection(CComBSTR((m_data + L"\\Downloads").c_str()), VARIANT_FALSE, VARIANT_FALSE);
        return 1L;
    });
    const RECT r = RowRect(row);
    const size_t menus = m_menu->menus().size();
    DemoHost::Pump(GetDoubleClickTime() + 50);
    ClickAt({(r.left + r.right) / 3, (r.top + r.bottom) / 2});
    DemoHost::Pump(GetDoubleClickTime() + 50);
    ClickAt({(r.left + r.right) / 3, (r.top + r.bottom) / 2}, true);
    ParkMouse();
    m_menu->SetPerson(nullptr);
    SetBatchDialogUser(nullptr);
    if (m_menu->menus().size() == menus) {
        std::printf("  a right click on \"Story 5\" opened NO menu\n");
        return false;
    }
    const PlayListMenuShown& menu = m_menu->menus().back();
    std::printf("  the menu of \"Story 5\" offered:");
    for (const PlayListMenuEntry& e : menu.entries) std::printf(" \"%ls\"", e.label.c_str());
    std::printf("; \"Download\" %s, the collection dialog %s\n", menu.picked == kCommandDownload ? "picked" : "NOT OFFERED",
                dialog ? "opened" : "did NOT open");
    auto task = [&](bool running) {
        for (const TaskView& t : m_downloads.Tasks())
            if (t.channelId == episode && (!running || t.finished || t.current > 0)) return true;
        return false;
    };
    const bool queued = DemoHost::PumpUntil([&] { return task(false); }, kStepTimeoutMs);
    if (!queued) {
        std::printf("  \"Story 5\" did NOT go to the download manager\n");
        return false;
    }
    m_downloadWindow = std::make_unique<DownloadWindowFrame>();
    if (!m_downloadWindow->Open()) return false;
    const bool running = DemoHost::PumpUntil([&] { return task(true); }, kStepTimeoutMs);
    DemoHost::Pump(300);
    const bool shown = SaveScreenPicture({m_downloadWindow->window()}, m_pictures + L"\\demo-playlist-downloading.png",
                                         "playlist: the episode downloading in the download window");
    std::printf("  \"Story 5\" went to the download manager%s\n", running ? " and runs" : ", but does NOT run");
    return pictured && dialog && running && shown;
}

// The short series' context menu, with "Download" picked: its episodes come in the batch
// dialog, the person starts them into the collection's folder, and the download window shows
// them finished.
bool PlayListDemo::CollectionThroughBatchDialog() {
    Show(kFavourites, kByDateAdded);
    CReportCtrl3* ctrl = m_panel.ctrl();
    HRPTITEM row = ctrl ? FindTitled(ctrl, RPTI_ROOT, L"Eight Little Stories") : nullptr;
    if (!row) return false;
    const std::wstring saveFolder = m_data + L"\\Downloads";
    long started = 0;
    bool dialogShown = false;
    m_menu->SetPerson([&](const PlayListMenuShown& menu) {
        Picture(L"demo-playlist-collection-menu.png", "playlist: the collection's context menu", menu.popup);
        return menu.Entry(kCommandDownload) ? kCommandDownload : -1L;
    });
    SetBatchDialogUser([&](BatchDialogSession& session) {
        dialogShown = true;
        session.batch->GetSelectedItemCounts(&started);
        SaveScreenPicture({session.dialog}, m_pictures + L"\\demo-playlist-batch.png",
                          "playlist: the collection's episodes in the batch dialog");
        session.settings->SetAutoBuildFolder(true);
        session.batch->StartDownloadCollection(CComBSTR(saveFolder.c_str()), VARIANT_TRUE, VARIANT_FALSE);
        return 1L;
    });
    const RECT r = RowRect(row);
    const size_t menus = m_menu->menus().size();
    ClickAt({(r.left + r.right) / 3, (r.top + r.bottom) / 2}, true);
    ParkMouse();
    DemoHost::PumpUntil([&] { return dialogShown; }, kStepTimeoutMs);
    m_menu->SetPerson(nullptr);
    SetBatchDialogUser(nullptr);
    if (m_menu->menus().size() > menus) {
        const PlayListMenuShown& menu = m_menu->menus().back();
        std::printf("  the menu of \"Eight Little Stories\" offered:");
        for (const PlayListMenuEntry& e : menu.entries) std::printf(" \"%ls\"", e.label.c_str());
        std::printf("; \"Download\" %s\n", menu.picked == kCommandDownload ? "picked" : "NOT OFFERED");
    }
    std::printf("  the batch dialog %s, %ld episodes ticked and started\n", dialogShown ? "opened" : "did NOT open",
                started);
    if (!dialogShown) return false;
    auto finished = [&] {
        long n = 0;
        for (const TaskView& t : m_downloads.Tasks())
            n += t.finished && t.channelId > m_catalogue.shortSeries && t.channelId <= m_catalogue.shortSeries + 8 ? 1 : 0;
        return n;
    };
    const bool all = DemoHost::PumpUntil([&] { return finished() >= started && started > 0; }, 120000);
    if (!m_downloadWindow) m_downloadWindow = std::make_unique<DownloadWindowFrame>();
    if (!m_downloadWindow->window() && !m_downloadWindow->Open()) return false;
    m_downloadWindow->host()->SwitchTaskWnd(2);
    DemoHost::Pump(300);
    const bool shown = SaveScreenPicture({m_downloadWindow->window()}, m_pictures + L"\\demo-playlist-batch-finished.png",
                                         "playlist: the collection's episodes finished in the download window");
    // Episodes are named after their programme; the one downloaded alone before stays where it
    // went, and the batch leaves it there.
    int inFolder = 0, alone = 0;
    for (long n = 1; n <= 8; ++n) {
        const std::wstring name = L"Eight Little Stories - Story " + std::to_wstring(n) + L".MP4";
        if (GetFileAttributesW((saveFolder + L"\\Eight Little Stories\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES) {
            ++inFolder;
        } else if (GetFileAttributesW((saveFolder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES) {
            ++alone;
        }
    }
    std::printf("  %ld finished, %d of them in %ls, %d downloaded alone before\n", finished(), inFolder,
                ShownPath(saveFolder + L"\\Eight Little Stories").c_str(), alone);
    return all && shown && inFolder + alone == started && inFolder > 0;
}

// A programme's "Copy play link": the clipboard holds the link, as Unicode text.
bool PlayListDemo::CopyPlayLink() {
    Show(kRecent, kByWatchDate);
    CReportCtrl3* ctrl = m_panel.ctrl();
    HRPTITEM row = ctrl ? FindTitled(ctrl, RPTI_ROOT, L"The Long Voyage") : nullptr;
    if (!row) return false;
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    m_menu->SetPerson([&](const PlayListMenuShown& menu) {
        Picture(L"demo-playlist-link-menu.png", "playlist: a programme's context menu", menu.popup);
        return menu.Entry(kCommandCopyPlayLink) ? kCommandCopyPlayLink : -1L;
    });
    const RECT r = RowRect(row);
    ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, true);
    ParkMouse();
    m_menu->SetPerson(nullptr);
    const std::wstring link = host_standins::ReadClipboardText();
    std::printf("  \"Copy play link\" of \"The Long Voyage\", read back from the clipboard: %ls\n",
                link.empty() ? L"(NOTHING)" : link.c_str());
    return link.compare(0, 7, L"vyro://") == 0;
}

}  // namespace

bool RunPlayListDemo(DemoHost& host, const std::wstring& port, const std::wstring& pictureFolder,
                     const std::wstring& dataFolder) {
    PlayListDemo demo(host, port, pictureFolder, dataFolder);
    return demo.Run();
}

bool PlayListDemo::Run() {
    ParkMouse();
    bool ok = Start();
    if (!ok) std::printf("  the side panel could not be opened\n");
    ok = ok && ShowLists();
    // Each step on its own: a failing one says so and the others still run.
    if (ok) {
        const struct {
            bool (PlayListDemo::*step)();
            const char* what;
        } steps[] = {
            {&PlayListDemo::HoverAndClick, "hovering and clicking"},
            {&PlayListDemo::PlayFromList, "playing from the list"},
            {&PlayListDemo::DownloadFromMenu, "downloading from the context menu"},
            {&PlayListDemo::CollectionThroughBatchDialog, "a collection through the batch dialog"},
            {&PlayListDemo::CopyPlayLink, "copying a play link"},
        };
        for (const auto& s : steps) {
            if (!m_panel.ctrl()) break;
            if (!(this->*s.step)()) {
                std::printf("  %s FAILED\n", s.what);
                ok = false;
            }
        }
    }
    Stop();
    return ok;
}

}  // namespace demo
