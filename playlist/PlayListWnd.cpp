#include "playlist/PlayListWnd.h"

#include "graphics/SkinXml.h"
#include "host/IRecordService.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListHost.h"

namespace {

// The control's style: a tree with editing, hover tracking, tall rows and no header.
constexpr DWORD kPlayListReportStyle = 0x5600A050;
// The one column every row keeps its data in.
constexpr int kPlayListColumn = 0;

}  // namespace

CPlayListWnd::CPlayListWnd() {
    // The host and the window point at each other without references; each unlinks itself.
    m_pHost = CPlayListHost::GetInstance();
    if (m_pHost) m_pHost->LinkWindow(this);
    if (m_factory) m_factory->GetChannelManager(&m_channelManager);
    GetLocalManager(&m_localManager);
    GetHostService(kDlnaServiceContract, &m_dlna);
    try {
        LoadMarks(GetPassportUserName());
    } catch (...) {
        DebugTrace(L"PlayList: the marks were not read: out of memory");
    }
}

CPlayListWnd::~CPlayListWnd() {
    // Destroyed here, while this object is still whole, the window and its control report
    // every row to OnDeleteItem; the base's destructor would destroy it detached, and the
    // rows' nodes would never be released.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    ReleaseRemainingNodes();
    if (m_pHost) m_pHost->UnlinkWindow(this);
}

CPlayListWnd* CPlayListWnd::CreateObject() noexcept {
    CComObject<CPlayListWnd>* object = nullptr;
    if (FAILED(CComObject<CPlayListWnd>::CreateInstance(&object)) || !object) {
        DebugTrace(L"PlayList: the window object was not made");
        return nullptr;
    }
    object->AddRef();
    return object;
}

HWND CPlayListWnd::CreatePanel(HWND parent, const RECT& rect, UINT id) noexcept {
    RECT r = rect;
    return Create(parent, &r, nullptr, 0, 0, id);
}

bool CPlayListWnd::CreateReportCtrl(CReportCtrl3& ctrl, UINT id) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (!ctrl.Create(kPlayListReportStyle, kReportListPlain, &client, m_hWnd, id)) return false;
    RPTCOLUMN column;
    column.flags = RPTCF_TEXT;
    column.width = client.right > 0 ? client.right : RPT_DEFAULT_COLUMN_WIDTH;
    column.text = L"";
    if (ctrl.InsertColumn(kPlayListColumn, &column) < 0) return false;
    ctrl.ShowColumn(kPlayListColumn, 0);
    ctrl.SetTipCallback(&CPlayListWnd::OnGetToolTip, this);
    return true;
}

void CPlayListWnd::ApplyStyle(const TiXmlElement* element) noexcept {
    CPlayListUtils::ApplyStyle(element);
    if (CReportCtrl3* ctrl = GetReportCtrl()) {
        ctrl->Model().SetProperty(RPTP_CLICKONDOWN, 1);
        ctrl->Model().SetProperty(RPTP_PINGROUP, 1);
        ctrl->Model().SetProperty(RPTP_ROWEXTRAAREA, 0);
        // The rows are as wide as the panel: a horizontal bar would only scroll the part
        // the vertical bar covers.
        if (ctrl->Model().SetProperty(RPTP_HSCROLL, 0)) {
            ::SetWindowPos(ctrl->m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }
    // A narrower toolbar of a new skin ends a slide where the new toolbar ends.
    if (m_slideOffset > Style().itemToolBar_width()) m_slideOffset = Style().itemToolBar_width();
    InvalidateList();
}

void CPlayListWnd::InvalidateList() noexcept {
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

RenderObject* CPlayListWnd::CreateObject(const TiXmlElement* element, BOOL* handled) {
    if (element && SkinElementIs(element, "playlist")) {
        LoadAttributes(element, handled);
        return nullptr;
    }
    return m_render.CreateDefaultObject(element, handled);
}

bool CPlayListWnd::LoadSkinElement() noexcept {
    std::string text;
    if (!ReadPlayListSkinFile(&text)) return false;
    try {
        TiXmlDocument doc;
        if (!SkinXmlParse(doc, text.c_str(), kPlayListSkinFile)) return false;
        const TiXmlElement* root = doc.RootElement();
        const TiXmlElement* element = nullptr;
        if (root) element = SkinElementIs(root, "playlist") ? root : root->FirstChildElement("playlist");
        if (!element) {
            DebugTrace(L"[PlayList]skin file %ls has no playlist element: defaults kept", kPlayListSkinFile);
            return false;
        }
        m_render.Attach(element, CreateObject(element, nullptr));
        return true;
    } catch (...) {
        DebugTrace(L"[PlayList]skin file %ls not read: out of memory", kPlayListSkinFile);
        return false;
    }
}

void CPlayListWnd::ReloadSkin() noexcept {
    // Without a skin the control still gets the style's own values.
    if (!LoadSkinElement()) ApplyStyle(nullptr);
}

int CPlayListWnd::GetServerDay() noexcept {
    DATE now = 0;
    SYSTEMTIME time{};
    if (!m_channelManager || FAILED(m_channelManager->GetServerTime(&now)) || !VariantTimeToSystemTime(now, &time))
        return -1;
    return time.wDay;
}

bool CPlayListWnd::OnDayTimer(UINT_PTR id) noexcept {
    if (id != kTimerDayCheck) return false;
    if (!m_channelManager) return true;
    const int today = GetServerDay();
    // Only the live TV list shows days; the others keep their date groups until they are
    // shown again. Its guides are fetched anew, so "today" moves to the new day.
    if (today != m_serverDay && m_listType == LISTTYPE_LIVETV) {
        m_serverDay = today;
        m_liveReload = 1;
        FilterList(LISTTYPE_LIVETV, true);
    }
    return true;
}

LRESULT CPlayListWnd::OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const LRESULT created = OnBaseCreate(msg, wParam, lParam, handled);
    if (created != 0) return created;
    ReloadSkin();
    AliveGuard alive(*this);
    FilterList(LISTTYPE_RECENT, true);
    if (!alive) return 0;
    m_serverDay = GetServerDay();
    SetTimer(kTimerDayCheck, kDayCheckPeriod);
    return 0;
}

LRESULT CPlayListWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    KillTimer(kTimerDayCheck);
    try {
        SaveMarks();
    } catch (...) {
        DebugTrace(L"PlayList: the marks were not saved: out of memory");
    }
    // The rows go now, while this window still hears of each one and releases its node; the
    // control's own WM_DESTROY comes after and may find the parent deaf.
    if (m_report && m_report->m_hWnd) {
        m_report->Model().DeleteAllItems();
        m_report->DestroyWindow();
    }
    ReleaseRemainingNodes();
    return 0;
}

LRESULT CPlayListWnd::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    OnBaseSize(msg, wParam, lParam, handled);
    // The one column is the row: it follows the window's width.
    if (CReportCtrl3* ctrl = GetReportCtrl()) ctrl->SetColumnWidth(kPlayListColumn, static_cast<short>(LOWORD(lParam)));
    return 0;
}

HRPTITEM CPlayListWnd::InsertRow(CReportCtrl3* ctrl, RPTITEM& item, IDispatch* node, HRPTITEM parent,
                                 HRPTITEM after) noexcept {
    if (!ctrl) return nullptr;
    item.subitem = 0;
    item.mask |= RPTIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(node);
    HRPTITEM row = ctrl->Model().InsertItem(&item, parent, after, -1);
    // The reference is the row's only once the row exists.
    if (row && node) node->AddRef();
    return row;
}

void CPlayListWnd::ReleaseRemainingNodes() noexcept {
    if (!m_report) return;
    CReportModel& model = m_report->Model();
    int released = 0;
    for (int index = 0; index < model.GetItemCount(); ++index) {
        RPTITEM item;
        item.mask = RPTIF_PARAM;
        item.row = index;
        item.subitem = 0;
        if (!model.GetItem(&item) || !item.lParam) continue;
        auto* node = reinterpret_cast<IDispatch*>(item.lParam);
        item.lParam = 0;
        model.SetItem(&item);
        node->Release();
        ++released;
    }
    if (released) DebugTrace(L"PlayList: %d rows went without a deletion report; their nodes were released", released);
}
