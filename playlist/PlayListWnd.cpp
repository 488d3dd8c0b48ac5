#include "playlist/PlayListWnd.h"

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
    return true;
}

LRESULT CPlayListWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_report.reset(new (std::nothrow) CReportCtrl3());
    if (!m_report || !CreateReportCtrl(*m_report, kPlayListReportId)) {
        DebugTrace(L"PlayList: the row control was not created");
        m_report.reset();
        return -1;
    }
    return 0;
}

LRESULT CPlayListWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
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

LRESULT CPlayListWnd::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (CReportCtrl3* ctrl = GetReportCtrl()) {
        const int width = LOWORD(lParam);
        ctrl->MoveWindow(0, 0, width, HIWORD(lParam), TRUE);
        ctrl->SetColumnWidth(kPlayListColumn, width);
    }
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
