#include "ReportCtrl_download/HoverTool3.h"

#include <algorithm>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"

namespace {

constexpr wchar_t kFontFace[] = L"tahoma";
constexpr float kFontSize = 11.0f;
constexpr int kWrappedLineOffset = 4;  // pixels between a wrapped row's first line and its second, besides a row height

RectF ToRectF(const RECT& rect) noexcept {
    RectF out;
    RectToRectF(&out, &rect);
    return out;
}

bool IsRowIndex(int index) noexcept {
    return index >= 0 && index < kHoverToolMaxRows;
}

}  // namespace

size_t HoverToolFitLength(size_t length, int room, const std::function<int(size_t)>& measure) {
    if (room <= 0 || length == 0) return 0;
    size_t low = 0, high = length;  // the first low characters fit (none always do), the first high do not
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (measure(middle) < room) low = middle;
        else high = middle;
    }
    return low;
}

bool CHoverTool3::Create(DWORD style, HWND parent, int left, int top, int right, int bottom, UINT id,
                         CWindow* owner) noexcept {
    using Base = CWindowImpl<CHoverTool3, CWindow, CWinTraits<WS_POPUP, WS_EX_TOOLWINDOW>>;
    m_pOwner = owner;
    const RECT rect{left, top, right, bottom};
    if (!Base::Create(parent, &rect, nullptr, style, WS_EX_TOOLWINDOW, id)) return false;
    m_font.reset(CGfxFont::Create(kFontFace, kGfxFontRegular, kFontSize));
    return true;
}

bool CHoverTool3::ModifyProperty(UINT type, LONG_PTR value) noexcept {
    const int number = static_cast<int>(value);
    switch (type) {
    case kHoverToolBkColor: ColorRefToArgb(&m_bkColor, static_cast<COLORREF>(value)); break;
    case kHoverToolFrameColor: ColorRefToArgb(&m_frameColor, static_cast<COLORREF>(value)); break;
    case kHoverToolTitleColor: ColorRefToArgb(&m_titleColor, static_cast<COLORREF>(value)); break;
    case kHoverToolTextColor: ColorRefToArgb(&m_textColor, static_cast<COLORREF>(value)); break;
    case kHoverToolWidth:
        m_width = number;
        m_rect.right = m_rect.left + m_width;
        break;
    case kHoverToolRowHeight:
        m_rowHeight = number;
        m_rect.bottom = m_rect.top + (m_rowGap + m_rowHeight) * m_rowCount + m_topMargin;
        break;
    case kHoverToolMargins: {
        const int* margins = reinterpret_cast<const int*>(value);
        if (!margins) {
            DebugTrace(L"[Ch_HoverTool]margins refused: null pointer");
            break;
        }
        m_leftMargin = margins[0];
        m_rightMargin = margins[1];
        m_rowGap = margins[2];
        m_topMargin = margins[3];
        break;
    }
    case kHoverToolFrameWidth: m_frameWidth = number; break;
    case kHoverToolMoveThreshold: m_moveThreshold = number; break;
    default: break;
    }
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
    return true;
}

HRESULT CHoverTool3::AddRow(const HoverToolRow& row) {
    if (m_rowCount >= kHoverToolMaxRows) return E_INVALIDARG;
    m_rows[m_rowCount] = row;
    ++m_rowCount;
    Resize(RECT{0, 0, m_width, (m_rowHeight + m_rowGap) * m_rowCount + m_topMargin});
    return S_OK;
}

HRESULT CHoverTool3::GetRow(int index, HoverToolRow** row) noexcept {
    if (!row) return E_POINTER;
    *row = nullptr;
    if (!IsRowIndex(index)) return E_INVALIDARG;
    *row = &m_rows[index];
    return S_OK;
}

HRESULT CHoverTool3::SetRowText(int index, const wchar_t* text) {
    if (!IsRowIndex(index)) return E_INVALIDARG;
    HoverToolRow& row = m_rows[index];
    const std::wstring value = text ? text : L"";
    if (value == row.text + row.rest) return S_OK;
    const bool wasWrapped = !row.rest.empty();
    RECT rect = m_rect;
    row.text = value;
    row.rest.clear();
    if (!row.wrap) {
        if (wasWrapped) rect.bottom -= m_rowHeight;
    } else {
        CGfxCanvas scratch;  // the font measures on a canvas; one pixel is enough
        scratch.Create(1, 1);
        const int titleWidth = MeasureWidth(scratch.Handle(), row.title + L" ");
        const int room = rect.right - m_leftMargin - m_rightMargin - titleWidth - rect.left;
        if (MeasureWidth(scratch.Handle(), value) > room) {
            const size_t fits = HoverToolFitLength(value.size(), room, [&](size_t n) {
                return MeasureWidth(scratch.Handle(), value.substr(0, n));
            });
            row.text = value.substr(0, fits);
            row.rest = value.substr(fits);
            if (!wasWrapped) rect.bottom += m_rowHeight;
        } else if (wasWrapped) {
            rect.bottom -= m_rowHeight;
        }
    }
    Resize(rect);
    return S_OK;
}

bool CHoverTool3::SetFont(const wchar_t* face, float size, int style) noexcept {
    if (!face) return false;
    CGfxFont* font = CGfxFont::Create(face, style, size);
    if (!font) return false;
    m_font.reset(font);
    return true;
}

void CHoverTool3::OnOwnerMouseMove(int mode, long item) noexcept {
    if (!m_hWnd) return;
    if (m_mouseOverTool) {
        m_currentItem = item;
        return;
    }
    if (mode != 1) return;
    if (item != m_currentItem) {
        m_currentItem = item;
        KillTimer(kHoverToolShowTimer);
        ShowWindow(SW_HIDE);
        if (item != kHoverToolNoItem) SetTimer(kHoverToolShowTimer, kHoverToolShowDelayMs);
        return;
    }
    if (item == kHoverToolNoItem) {
        ShowWindow(SW_HIDE);
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    const POINT at{cursor.x + m_cursorOffset.x, cursor.y + m_cursorOffset.y};
    const long long dx = at.x - m_lastPos.x, dy = at.y - m_lastPos.y;
    if (dx * dx + dy * dy < static_cast<long long>(m_moveThreshold) * m_moveThreshold) return;
    m_lastPos = at;
    const POINT placed = Placement(cursor);
    SetWindowPos(nullptr, placed.x, placed.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHoverTool3::RemoveTool() noexcept {
    DebugTrace(L"[Ch_HoverTool]attempt to RemoveTool");
    m_currentItem = kHoverToolNoItem;
    if (!m_hWnd) return;
    KillTimer(kHoverToolShowTimer);
    ShowWindow(SW_HIDE);
}

void CHoverTool3::RequestData() noexcept {
    if (!m_hWnd || !m_pOwner || !m_pOwner->m_hWnd) return;
    HWND parent = ::GetParent(m_pOwner->m_hWnd);
    if (!parent) return;
    NMHOVERTOOL request{};
    request.hdr.hwndFrom = m_hWnd;
    request.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    request.hdr.code = HTN_NEEDDATA;
    request.item = m_currentItem;
    request.tool = this;
    ::SendMessageW(parent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
}

LRESULT CHoverTool3::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    if (!paint.dc()) return 0;
    RECT client, clip;
    GetClientRect(&client);
    if (GetClipBox(paint.dc(), &clip) == ERROR) clip = client;
    if (!IntersectRect(&clip, &clip, &client)) return 0;
    // The canvas is the off-screen buffer: it is copied onto the DC when it goes.
    CGfxCanvas canvas(paint.dc(), ToRectF(clip));
    if (canvas.Handle()) Draw(canvas.Handle(), clip);
    return 0;
}

LRESULT CHoverTool3::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    if (!m_mouseOverTool) {
        TRACKMOUSEEVENT leave{sizeof(leave), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&leave);
        m_mouseOverTool = true;
    }
    handled = FALSE;
    return 0;
}

LRESULT CHoverTool3::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    m_mouseOverTool = false;
    SetTimer(kHoverToolLeaveTimer, 0);
    handled = FALSE;
    return 0;
}

LRESULT CHoverTool3::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    m_font.reset();
    KillTimer(kHoverToolLeaveTimer);
    KillTimer(kHoverToolShowTimer);
    for (HoverToolRow& row : m_rows) row = HoverToolRow();
    m_rowCount = 0;
    return 0;
}

LRESULT CHoverTool3::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    if (wParam == kHoverToolShowTimer) {
        KillTimer(kHoverToolShowTimer);
        AliveGuard alive(*this);
        RequestData();
        if (!alive) return 0;  // the receiver destroyed the tool
        DebugTrace(L"[Ch_HoverTool]hover timer elapsed, update data and ShowWindow");
        POINT cursor;
        GetCursorPos(&cursor);
        const POINT placed = Placement(cursor);
        SetWindowPos(HWND_TOPMOST, placed.x, placed.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(SW_SHOWNOACTIVATE);
    } else if (wParam == kHoverToolLeaveTimer) {
        KillTimer(kHoverToolLeaveTimer);
        if (m_currentItem == kHoverToolNoItem) RemoveTool();
    } else {
        handled = FALSE;
    }
    return 0;
}

void CHoverTool3::Draw(GfxHandle canvas, const RECT& clip) noexcept {
    RECT client;
    GetClientRect(&client);
    RECT inside = client;
    InflateRect(&inside, -m_frameWidth, -m_frameWidth);
    const RectF fill = ToRectF(inside);
    CanvasFillRect(canvas, &fill, &m_bkColor, 1);
    // The drawing library takes line colours as ARGB, like every other colour.
    const float left = static_cast<float>(client.left), top = static_cast<float>(client.top);
    const float right = static_cast<float>(client.right), bottom = static_cast<float>(client.bottom);
    GfxDrawLine(canvas, left, top, right, top, &m_frameColor, 1.0f);
    GfxDrawLine(canvas, left, top, left, bottom, &m_frameColor, 1.0f);
    GfxDrawLine(canvas, left, bottom - 1, right, bottom - 1, &m_frameColor, 1.0f);
    GfxDrawLine(canvas, right - 1, top, right - 1, bottom, &m_frameColor, 1.0f);

    if (!m_font) return;
    for (int i = 0; i < m_rowCount; ++i) {
        RECT rect = RowRect(i), visible;
        if (!IntersectRect(&visible, &rect, &clip)) continue;
        const HoverToolRow& row = m_rows[i];
        const std::wstring title = row.title + L" ";
        SIZE titleSize{};
        CanvasDrawText(canvas, title.c_str(), &rect, m_font.get(), &m_titleColor, DT_SINGLELINE | DT_END_ELLIPSIS,
                       &titleSize, 0);
        rect.left += titleSize.cx;
        if (!row.wrap) {
            CanvasDrawText(canvas, row.text.c_str(), &rect, m_font.get(), &m_textColor,
                           DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, nullptr, 0);
            continue;
        }
        CanvasDrawText(canvas, row.text.c_str(), &rect, m_font.get(), &m_textColor, DT_SINGLELINE, nullptr, 0);
        rect.top += kWrappedLineOffset + m_rowHeight;
        CanvasDrawText(canvas, row.rest.c_str(), &rect, m_font.get(), &m_textColor, DT_SINGLELINE | DT_END_ELLIPSIS,
                       nullptr, 0);
    }
}

RECT CHoverTool3::RowRect(int index) const noexcept {
    auto height = [&](int i) { return m_rows[i].rest.empty() ? m_rowHeight : 2 * m_rowHeight; };
    int top = m_topMargin;
    for (int i = 0; i < index; ++i) top += height(i) + m_rowGap;
    return RECT{m_leftMargin, top, m_width - m_rightMargin, top + height(index)};
}

POINT CHoverTool3::Placement(POINT cursor) const noexcept {
    POINT at{cursor.x + m_cursorOffset.x, cursor.y + m_cursorOffset.y};
    RECT window;
    if (!::GetWindowRect(m_hWnd, &window)) return at;
    const int width = window.right - window.left, height = window.bottom - window.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) return at;
    const RECT& work = monitor.rcWork;
    // Turned to the cursor's other side first, so the tool does not come to lie under it.
    if (at.x + width > work.right) at.x = cursor.x - m_cursorOffset.x - width;
    if (at.y + height > work.bottom) at.y = cursor.y - m_cursorOffset.y - height;
    at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - width));
    at.y = std::max<LONG>(work.top, std::min<LONG>(at.y, work.bottom - height));
    return at;
}

void CHoverTool3::Resize(const RECT& rect) noexcept {
    m_rect = rect;
    if (m_hWnd) {
        SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int CHoverTool3::MeasureWidth(GfxHandle canvas, const std::wstring& text) const noexcept {
    SIZE size{};
    if (!CanvasMeasureText(canvas, text.c_str(), m_font.get(), &size)) return 0;
    return size.cx;
}
