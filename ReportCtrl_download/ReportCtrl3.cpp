#include "ReportCtrl_download/ReportCtrl3.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "ReportCtrl_download/CoolSB.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"
#include "platform/UniqueHandle.h"

namespace {
// Child, not yet visible; buttons, drag and drop, full drag.
constexpr DWORD kHeaderStyle = WS_CHILD | 0x1 | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG;
constexpr int kHeaderSortMarkProperty = 13;
constexpr int kVertBarArrow = 9;
constexpr int kVertBarThickness = 10;
constexpr int kCoolSBHotTracked = 2;
// An update region of more pieces than this is painted as its bounding rectangle.
constexpr DWORD kMaxPaintPieces = 4;

// The frame alone (the bars drawn in it) for the next paint: the window rectangle less the
// client area, in client coordinates as RedrawWindow takes them.
void InvalidateFrame(HWND hwnd) noexcept {
    RECT window, client;
    if (!::GetWindowRect(hwnd, &window) || !::GetClientRect(hwnd, &client)) return;
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&window), 2);
    platform::UniqueGdiObject frame(::CreateRectRgnIndirect(&window));
    platform::UniqueGdiObject inside(::CreateRectRgnIndirect(&client));
    if (!frame || !inside) {
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    HRGN region = static_cast<HRGN>(frame.get());
    if (::CombineRgn(region, region, static_cast<HRGN>(inside.get()), RGN_DIFF) == NULLREGION) return;
    ::RedrawWindow(hwnd, nullptr, region, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// The rectangles of the window's update region, at most kMaxPaintPieces of them; else its
// bounding rectangle alone.
std::vector<RECT> UpdatePieces(HWND hwnd, const RECT& bounds) {
    std::vector<RECT> pieces;
    platform::UniqueGdiObject region(::CreateRectRgn(0, 0, 0, 0));
    HRGN rgn = static_cast<HRGN>(region.get());
    if (rgn && ::GetUpdateRgn(hwnd, rgn, FALSE) == COMPLEXREGION) {
        const DWORD size = ::GetRegionData(rgn, 0, nullptr);
        std::vector<BYTE> data(size);
        auto* header = reinterpret_cast<RGNDATA*>(data.data());
        if (size >= sizeof(RGNDATAHEADER) && ::GetRegionData(rgn, size, header) == size &&
            header->rdh.nCount <= kMaxPaintPieces) {
            const RECT* rects = reinterpret_cast<const RECT*>(header->Buffer);
            pieces.assign(rects, rects + header->rdh.nCount);
        }
    }
    if (pieces.empty()) pieces.push_back(bounds);
    return pieces;
}
}  // namespace

CReportCtrl3* GetReportCtrlFromWindow(HWND hwnd) noexcept {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    // Only a window of our own class answers RPTM_GETCONTROL with a control: a foreign class
    // may use the message number for anything.
    const ATOM atom = CReportCtrl3::GetWndClassInfo().m_atom;
    if (!atom || static_cast<ATOM>(GetClassLongPtrW(hwnd, GCW_ATOM)) != atom ||
        reinterpret_cast<HINSTANCE>(GetClassLongPtrW(hwnd, GCLP_HMODULE)) != platform::ModuleInstance()) {
        return nullptr;
    }
    return reinterpret_cast<CReportCtrl3*>(SendMessageW(hwnd, RPTM_GETCONTROL, 0, 0));
}

CReportCtrl3::CReportCtrl3(bool noCustomScrollbars)
    : m_sink(*this), m_model(&m_sink), m_noCustomScrollbars(noCustomScrollbars) {
    CreateFonts(L"tahoma", 12);
}

CReportCtrl3::~CReportCtrl3() {
    if (m_wndHeader.m_hWnd && ::IsWindow(m_wndHeader.m_hWnd)) ::DestroyWindow(m_wndHeader.m_hWnd);
    m_wndHeader.m_hWnd = nullptr;
    // The window, when it outlived its owner's WM_DESTROY, goes before the model it paints.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    m_model.SetSink(nullptr);
    DestroyFonts();
}

BOOL CReportCtrl3::Create(DWORD style, UINT listKind, const RECT* rect, HWND parent, UINT id, LPVOID param) noexcept {
    if (!CWindowImpl::Create(parent, rect, nullptr, style, 0, id, param)) return FALSE;
    m_wndHeader.SetProperty(kHeaderSortMarkProperty, (CWindow::GetStyle() & RPTS_NOHEADERSORT) ? 0 : 1);
    if (!m_noCustomScrollbars) {
        CoolSB_Init(m_hWnd);
        CoolSB_SetStyle(m_hWnd, SB_BOTH, kCoolSBHotTracked);
        CoolSB_SetSize(m_hWnd, SB_VERT, kVertBarArrow, kVertBarThickness);
    }
    m_listKind = listKind;
    return OnCreated();
}

BOOL CReportCtrl3::OnCreated() {
    m_wndHeader.SetReportModel(&m_model);
    const RECT empty{0, 0, 0, 0};
    if (!m_wndHeader.Create(m_hWnd, &empty, nullptr, kHeaderStyle, 0, 0)) return FALSE;
    if (m_pFont) m_wndHeader.CopyFont(m_pFont);
    m_model.SetStyle(CWindow::GetStyle());
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    m_model.Layout(client.right, client.bottom);
    LayoutHeader(true);
    SysColorChange();
    return TRUE;
}

void CReportCtrl3::LayoutHeader(bool sized) noexcept {
    if (!m_wndHeader.m_hWnd) return;
    const RECT& header = m_model.GetHeaderRect();
    const int height = header.bottom - header.top;
    if (height <= 0) {
        m_wndHeader.ShowWindow(SW_HIDE);
        return;
    }
    if (sized) {
        RECT area = header;
        WINDOWPOS placed{};
        HDLAYOUT layout{&area, &placed};
        m_wndHeader.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // Scrolled with the rows: the header starts left of the client area by the scroll position.
    const int offset = m_model.GetScrollPixelPos(SB_HORZ);
    const RECT target{header.left - offset, header.top, header.right, header.top + height};
    // Every layout and horizontal scroll state comes here, mostly with the header where it
    // is: placing a window costs a round of messages even when it does not move.
    // (MapWindowPoints answers 0 also for a window at the screen's origin: not a failure.)
    RECT placed{};
    if ((m_wndHeader.GetStyle() & WS_VISIBLE) && ::GetWindowRect(m_wndHeader.m_hWnd, &placed)) {
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        if (EqualRect(&placed, &target)) return;
    }
    m_wndHeader.SetWindowPos(nullptr, target.left, target.top, target.right - target.left, height,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// --- What the model asks of the window -----------------------------------------------------

LRESULT CReportCtrl3::Sink::SendNotify(NMHDR* record) {
    HWND hwnd = m_control.m_hWnd;
    HWND parent = hwnd ? ::GetParent(hwnd) : nullptr;
    if (!record || !parent) return 0;
    record->hwndFrom = hwnd;
    record->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd));
    return ::SendMessageW(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

void CReportCtrl3::Sink::Invalidate(const RECT* rect, bool erase) {
    // Nothing shows while the window, a parent or its drawing is off: showing it, or drawing
    // switched on again, paints it whole.
    if (m_control.IsDrawn()) ::InvalidateRect(m_control.m_hWnd, rect, erase);
}

void CReportCtrl3::Sink::InvalidateHeader() {
    if (m_control.m_wndHeader.m_hWnd) ::InvalidateRect(m_control.m_wndHeader.m_hWnd, nullptr, TRUE);
}

void CReportCtrl3::Sink::RowCountChanged() {
    // Only an item showing the count depends on the rows: a list filled row by row would
    // otherwise pay for a header repaint request with every row.
    if (m_control.m_wndHeader.ShowsOwnerCount()) InvalidateHeader();
}

void CReportCtrl3::Sink::UpdateNow() {
    if (!m_control.m_hWnd) return;
    m_control.PayBarsPaint();
    // Asking a window that shows nothing for its paints is a round trip for nothing.
    if (m_control.IsDrawn()) ::UpdateWindow(m_control.m_hWnd);
}

void CReportCtrl3::Sink::SetRedraw(bool on) {
    if (!m_control.m_hWnd) return;
    // Turning drawing on again repaints the header with the rest (OnSetRedraw).
    ::SendMessageW(m_control.m_hWnd, WM_SETREDRAW, on, 0);
}

void CReportCtrl3::Sink::ScrollStateChanged(int bar, int position, int page, int maximum) {
    HWND hwnd = m_control.m_hWnd;
    if (!hwnd) return;
    // The bar's range ends on the last pixel, so a list that just fits shows no bar.
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, std::max(maximum - 1, 0), static_cast<UINT>(std::max(page, 0)), position, 0};
    CoolSBWindow* bars = m_control.m_noCustomScrollbars ? nullptr : CoolSB_GetWindowState(hwnd);
    if (!bars) {
        ::SetScrollInfo(hwnd, bar, &info, TRUE);
    } else if (bar == SB_HORZ && !m_control.m_model.GetProperties().hScroll && !(bars->horz.flags & kCoolSBWanted)) {
        // A list that allows no horizontal bar keeps its record without showing it: shown, it
        // would be hidden again at once (OnWindowPosChanging), three changes of the frame and
        // three layouts for nothing, each time the columns outgrow the rows area.
        CoolSB_StoreScrollInfo(bars->horz, info);
    } else {
        // The record the bars paint from is always current; their frame is painted once for
        // all the changes a message-loop turn makes (a list filled row by row changes the
        // vertical bar with every row), and only the frame, so that a scroll repaints no more
        // of the rows than it uncovers.
        SCROLLINFO before{sizeof(before), SIF_ALL};
        const bool known = CoolSB_GetScrollInfo(hwnd, bar, &before) != FALSE;
        CoolSB_SetScrollInfo(hwnd, bar, &info, FALSE);
        SCROLLINFO after{sizeof(after), SIF_ALL};
        CoolSB_GetScrollInfo(hwnd, bar, &after);
        if (!known || before.nMin != after.nMin || before.nMax != after.nMax || before.nPage != after.nPage ||
            before.nPos != after.nPos) {
            m_control.OweBarsPaint();
        }
    }
    if (bar == SB_HORZ) m_control.LayoutHeader(false);
}

void CReportCtrl3::Sink::RowsMoved() {
    m_control.ScheduleHoverCheck();
}

bool CReportCtrl3::Sink::MoveRows(const RECT& area, int dx, int dy) {
    return m_control.ScrollPixels(area, dx, dy);
}

bool CReportCtrl3::Sink::ForwardProperty(ReportPropertyTarget target, int id, LONG_PTR value) {
    if (target == ReportPropertyTarget::Header) return m_control.m_wndHeader.SetProperty(id, static_cast<DWORD>(value)) != FALSE;
    if (m_control.m_pHoverTool) return m_control.m_pHoverTool->ModifyProperty(static_cast<UINT>(id), value);
    return true;
}

void CReportCtrl3::Sink::ShowSortMark(int column, bool ascending) {
    m_control.m_wndHeader.SetSortColumn(m_control.FindHeaderItem(column), ascending ? TRUE : FALSE);
}

int CReportCtrl3::Sink::MeasureText(const wchar_t* text, int length, bool bold) {
    const CGfxFont* font = bold ? m_control.m_pBoldFont : m_control.m_pFont;
    if (!font || !text || length <= 0) return 0;
    RectF bounds{0, 0, 0, 0};
    // No canvas: the library measures on a scratch surface of its own.
    GfxMeasureString(nullptr, text, length, &bounds, nullptr, font->m_hFont, static_cast<int>(font->m_size));
    return static_cast<int>(bounds.width + 0.5f);
}

// --- Messages ------------------------------------------------------------------------------

LRESULT CReportCtrl3::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_noCustomScrollbars) CoolSB_Uninit(m_hWnd);
    m_toolTip.Destroy();
    DestroyHoverTool();
    m_model.DeleteAllItems();
    return DefWindowProc();
}

LRESULT CReportCtrl3::OnSetRedraw(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The control keeps the switch itself, as the system's list view does: the default
    // procedure would hide the window and show it again, each a change of its state in the
    // window server, for every update an owner makes.
    m_drawingOn = wParam != 0;
    if (!m_drawingOn) return 0;
    const bool shown = ::IsWindowVisible(m_hWnd) != FALSE;
    // What changed while drawing was off asked for no repaint: all of it is painted again.
    if (shown) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // Rows that moved meanwhile may have put another one under the mouse; a hidden window is
    // under none.
    if (m_hoverCheckAfterRedraw) {
        m_hoverCheckAfterRedraw = false;
        if (shown) ScheduleHoverCheck();
    }
    return 0;
}

LRESULT CReportCtrl3::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    DefWindowProc();
    const int width = LOWORD(lParam);
    // Narrower, the header's items fit the new width first (the flexible item takes what the
    // others leave): rows laid out before them would measure the columns at the old width, and
    // a client narrowed by the vertical bar would show the horizontal bar until the header
    // followed, a change of the frame and a layout more each way. Wider, the rows go first for
    // the same reason: the header's wider items would not fit the old width.
    const RECT& header = m_model.GetHeaderRect();
    if (m_wndHeader.m_hWnd && header.bottom > header.top && width < header.right - header.left) {
        RECT area{header.left, header.top, header.left + width, header.bottom};
        WINDOWPOS placed{};
        HDLAYOUT layout{&area, &placed};
        m_wndHeader.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    m_model.Layout(width, HIWORD(lParam));
    LayoutHeader(true);
    return 0;
}

LRESULT CReportCtrl3::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (HDC given = reinterpret_cast<HDC>(wParam)) {
        // A paint into a given DC (a picture of the window) covers what its clipping lets through.
        RECT clip;
        const int kind = GetClipBox(given, &clip);
        RECT update;
        if (kind != NULLREGION && kind != ERROR && IntersectRect(&update, &clip, &client)) PaintInto(given, update);
        return 0;
    }
    if (!m_drawingOn) {
        // Drawing is off: what shows stays until it is turned on again, which paints it all.
        ValidateRect(m_hWnd, nullptr);
        return 0;
    }
    // The bars' frame joins this paint: the window's paint brings the frame's with it.
    PayBarsPaint();
    RECT update;
    if (!::GetUpdateRect(m_hWnd, &update, FALSE)) {
        ValidateRect(m_hWnd, nullptr);
        return 0;
    }
    // A scroll leaves a strip at one edge and the pinned row at the top: painted one by one,
    // the rows between them are not drawn again.
    std::vector<RECT> pieces;
    try {
        pieces = UpdatePieces(m_hWnd, update);
    } catch (...) {
        pieces.clear();  // painted as one rectangle below
    }
    {
        // Validates the window; the drawing goes through a DC of its own with its own clipping.
        platform::PaintScope validate(m_hWnd, nullptr);
    }
    platform::WindowDc dc(m_hWnd);
    if (!dc) return 0;
    if (pieces.empty()) PaintInto(dc.dc(), update);
    for (const RECT& piece : pieces) PaintInto(dc.dc(), piece);
    const RECT& rows = m_model.GetRowsArea();
    RECT covered;
    if (pieces.size() <= 1 && UnionRect(&covered, &rows, &update) && EqualRect(&covered, &update)) m_model.NoteRowsAreaShown();
    return 0;
}

void CReportCtrl3::OweBarsPaint() noexcept {
    // Drawing switched on again paints the frame too.
    if (!m_drawingOn) return;
    m_barsOwed = true;
    // Without the message the frame is invalidated now, as for every change.
    if (!PostDeferredWork()) PayBarsPaint();
}

bool CReportCtrl3::PostDeferredWork() noexcept {
    if (!m_hWnd) return false;
    if (!m_deferredPosted) m_deferredPosted = ::PostMessageW(m_hWnd, kReportDeferredWorkMessage, 0, 0) != FALSE;
    return m_deferredPosted;
}

void CReportCtrl3::PayBarsPaint() noexcept {
    if (!m_barsOwed || !m_hWnd) return;
    m_barsOwed = false;
    // Hidden or not drawn, nothing shows; showing it or drawing it again paints the frame too.
    if (IsDrawn()) InvalidateFrame(m_hWnd);
}

bool CReportCtrl3::IsDrawn() const noexcept {
    return m_hWnd && m_drawingOn && ::IsWindowVisible(m_hWnd);
}

LRESULT CReportCtrl3::OnDeferredWork(UINT, WPARAM, LPARAM, BOOL&) {
    m_deferredPosted = false;
    PayBarsPaint();
    if (m_hoverCheckOwed) {
        m_hoverCheckOwed = false;
        CheckHover();
    }
    return 0;
}

bool CReportCtrl3::ScrollPixels(const RECT& area, int dx, int dy) noexcept {
    // Hidden, or drawing switched off (WM_SETREDRAW): there is no picture to move.
    if (!IsDrawn()) return false;
    if (std::abs(dx) >= area.right - area.left || std::abs(dy) >= area.bottom - area.top) return false;
    // The separator image is stretched over a row's width: moved sideways it is not the
    // picture a paint makes.
    if (dx != 0 && m_separator.IsValid() && m_separatorHeight > 0) return false;
    if (::ScrollWindowEx(m_hWnd, dx, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) == ERROR) return false;
    // The rubber band stays where the mouse holds it: its moved pixels and its place are drawn again.
    if (!IsRectEmpty(&m_sliderRect)) {
        RECT moved = m_sliderRect;
        OffsetRect(&moved, dx, dy);
        ::InvalidateRect(m_hWnd, &moved, TRUE);
        ::InvalidateRect(m_hWnd, &m_sliderRect, TRUE);
    }
    return true;
}

void CReportCtrl3::PaintInto(HDC dc, const RECT& update) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The canvas is the off-screen buffer of every paint, kept while the client size stays.
    if (m_canvas.Width() != client.right || m_canvas.Height() != client.bottom) {
        if (!m_canvas.Create(client.right, client.bottom)) return;
    }
    const int saved = SaveDC(dc);
    const RECT& header = m_model.GetHeaderRect();
    if (header.bottom > header.top) ExcludeClipRect(dc, header.left, header.top, header.right, header.bottom);
    RectF clip;
    RectToRectF(&clip, &update);
    GfxSetClipRect(m_canvas.Handle(), &clip, kGfxCombineReplace);
    DrawControl(&m_canvas);
    // One block transfer of the finished picture: the screen never sees a half-drawn list.
    GfxDrawCanvasToDC(m_canvas.Handle(), dc, update.left, update.top, &update);
    RestoreDC(dc, saved);
}

LRESULT CReportCtrl3::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    const LRESULT result = DefWindowProc();
    if (CWindow::GetStyle() & WS_BORDER) {
        platform::WindowDc dc(m_hWnd, platform::WindowDc::Area::Window);
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        OffsetRect(&window, -window.left, -window.top);
        if (dc) DrawEdge(dc.dc(), &window, EDGE_SUNKEN, BF_RECT);
    }
    return result;
}

LRESULT CReportCtrl3::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_tracking = false;
    m_buttonDown = false;
    if (m_model.GetProperties().sliderSelect) {
        if (m_sliderStart.x != m_sliderEnd.x) ::InvalidateRect(m_hWnd, nullptr, FALSE);
        m_sliderStartRow = RPT_NOROW;
        m_sliderStart = m_sliderEnd = POINT{0, 0};
        const RECT old = m_sliderRect;
        SetRectEmpty(&m_sliderRect);
        ::InvalidateRect(m_hWnd, &old, TRUE);
    }
    NotifyHit(RPTN_MOUSELEAVE, 0, RPTHITTESTINFO());
    if (m_model.GetHotRow() != RPT_NOROW) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        m_model.SetHotRow(RPT_NOROW);
    }
    FeedHoverTool(RPT_NOROW);
    return 0;
}

LRESULT CReportCtrl3::OnSetCursor(UINT, WPARAM, LPARAM, BOOL&) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return DefWindowProc();
}

LRESULT CReportCtrl3::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    DefWindowProc();
    m_model.SetHasFocus(true);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CReportCtrl3::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL&) {
    DefWindowProc();
    HWND gaining = reinterpret_cast<HWND>(wParam);
    if (!gaining || !::IsChild(m_hWnd, gaining)) m_model.SetHasFocus(false);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CReportCtrl3::OnWindowPosChanging(UINT, WPARAM, LPARAM, BOOL&) {
    const LRESULT result = DefWindowProc();
    if (m_model.GetProperties().hScroll || m_hidingHScroll) return result;
    const CoolSBWindow* bars = m_noCustomScrollbars ? nullptr : CoolSB_GetWindowState(m_hWnd);
    const bool barShown = bars ? (bars->horz.flags & kCoolSBWanted) != 0 : false;
    // Hiding the bar changes the frame, which comes back here: act only while there is
    // something to hide, and never from inside the change itself.
    if (!barShown && !(CWindow::GetStyle() & WS_HSCROLL)) return result;
    m_hidingHScroll = true;
    if (m_noCustomScrollbars) ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
    else CoolSB_ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
    CWindow::ModifyStyle(WS_HSCROLL, 0, SWP_FRAMECHANGED);
    m_model.ModifyStyle(WS_HSCROLL, 0);
    m_hidingHScroll = false;
    return result;
}

LRESULT CReportCtrl3::OnSysColorChange(UINT, WPARAM, LPARAM, BOOL&) {
    DefWindowProc();
    SysColorChange();
    return 0;
}

LRESULT CReportCtrl3::OnSettingChange(UINT, WPARAM, LPARAM, BOOL&) {
    DefWindowProc();
    m_model.SetWheelScrollLines(ReadWheelScrollLines());
    return 0;
}

LRESULT CReportCtrl3::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) {
        handled = FALSE;
        return 0;
    }
    if (m_wndHeader.m_hWnd && header->hwndFrom == m_wndHeader.m_hWnd) {
        const auto* item = reinterpret_cast<const NMHEADERW*>(lParam);
        switch (header->code) {
        case HDN_ITEMCHANGEDW: return OnHeaderItemChanged(item);
        case HDN_ITEMCLICKW: return OnHeaderItemClick(item);
        case HDN_BEGINDRAG: return 0;
        case HDN_ENDDRAG: return OnHeaderEndDrag();
        case HDN_DIVIDERDBLCLICKW: return OnHeaderDividerDblClick(item);
        }
    }
    if (header->code == TTN_SHOW && m_toolTip.Window() && header->hwndFrom == m_toolTip.Window()) {
        // Beside the pointer, not under it: below it the tip would hide the next row's boxes.
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(m_hWnd, &cursor);
        const RPTHITTESTINFO hit = HitTestAt(cursor.x, cursor.y);
        return m_toolTip.PlaceOutside(HoverBand(hit.row)) ? TRUE : FALSE;
    }
    if (header->code == RPTN_CHILDNOTIFY && header->hwndFrom && ::IsChild(m_hWnd, header->hwndFrom)) {
        return OnChildNotify(header);
    }
    handled = FALSE;
    return 0;
}

LRESULT CReportCtrl3::OnChildNotify(const NMHDR* child) {
    if (!::GetParent(m_hWnd)) return 0;
    NMREPORT record{};
    record.hdr.code = RPTN_CHILDNOTIFY;
    record.row = RPT_NOROW;
    record.subitem = -1;
    // The four 32-bit values after the child's header; the record the child sent is an NMREPORT too.
    const auto* values = reinterpret_cast<const UINT*>(child + 1);
    record.keyFlags = values[0];
    record.pt.x = static_cast<LONG>(values[1]);
    record.pt.y = static_cast<LONG>(values[2]);
    record.hitFlags = values[3];
    m_model.Notify(&record.hdr);
    return 0;
}

void CReportCtrl3::RelayToolTipEvent(const MSG& msg, UINT_PTR proposedId) noexcept {
    m_toolTip.Relay(this, msg, proposedId, m_tipCallback, m_tipContext);
}

bool CReportCtrl3::CompareHotCell(const RPTHITTESTINFO* hit, bool* sameRow, bool* sameSubitem,
                                  bool* samePart) const noexcept {
    if (!hit || !sameRow || !sameSubitem || !samePart) return false;
    *sameRow = hit->row == m_hoverHit.row;
    *sameSubitem = hit->subitem == m_hoverHit.subitem;
    *samePart = hit->part == m_hoverHit.part;
    return true;
}

void CReportCtrl3::OnHoverItemText(const RPTITEM&) {}

bool CReportCtrl3::CreateHoverTool(const RECT* rect, UINT id) noexcept {
    DestroyHoverTool();
    auto tool = platform::WindowPtr<CHoverTool3>(new (std::nothrow) CHoverTool3());
    if (!tool) return false;
    const RECT area = rect ? *rect : RECT{0, 0, 0, 0};
    if (!tool->Create(WS_POPUP, nullptr, area.left, area.top, area.right, area.bottom, id, this)) return false;
    m_pHoverTool = std::move(tool);
    return true;
}

void CReportCtrl3::DestroyHoverTool() noexcept {
    if (m_pHoverTool && m_pHoverTool->m_hWnd) m_pHoverTool->DestroyWindow();
    m_pHoverTool.reset();
}

HRESULT CReportCtrl3::AddHoverToolRow(const wchar_t* title, const wchar_t* text, BYTE wrap) noexcept {
    if (!m_pHoverTool) return E_UNEXPECTED;
    try {
        HoverToolRow row;
        row.title = title ? title : L"";
        row.text = text ? text : L"";
        row.wrap = wrap;
        return m_pHoverTool->AddRow(row);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void CReportCtrl3::RefreshHoverTool() noexcept {
    if (m_pHoverTool && m_model.GetHotRow() != RPT_NOROW && m_pHoverTool->GetCurrentItem() == m_model.GetHotRow()) {
        m_pHoverTool->RequestData();
    }
}
