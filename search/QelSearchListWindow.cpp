// The search list's window: creation, keys, clicks, the carousel's timer, its rows and how
// they are drawn.
#include "search/QelSearchList.h"

#include <commctrl.h>

#include "host/IMainWindowEx.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"
#include "platform/WindowClass.h"

namespace {

constexpr int kRowHeight = 27;
constexpr int kListWidth = 182;
constexpr int kMaxTipWidth = 500;
constexpr COLORREF kArrowColor = 0x878787;
constexpr COLORREF kHotArrowColor = 0xF0F0F0;
constexpr int kArrowLeft = 18;  // pixels from a row's right edge to its arrow
constexpr int kArrowOffsets[] = {0, 1, 2, 3, 2, 1, 0};  // x of each of the arrow's pixel lines
constexpr int kArrowLineWidth = 2;
constexpr wchar_t kListFontFace[] = L"宋体";
constexpr wchar_t kClickStatistics[] = L"searchRekey";

}  // namespace

bool CQelSearchList::CreateListWindow(HWND parent) noexcept {
    if (!CEnHancedList::Create(WS_CHILD | WS_VISIBLE, CRect(), parent, kSearchListId)) return false;
    ModifyProperty(kElpRowHeight, kRowHeight);
    ModifyProperty(kElpWidth, kListWidth);

    m_hToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, m_hWnd, nullptr, platform::ModuleInstance(), nullptr);
    if (m_hToolTip) {
        ::SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
        ::SendMessageW(m_hToolTip, TTM_ACTIVATE, TRUE, 0);
        // The list view hands back the tooltip it made for itself; it is no longer its own.
        HWND replaced = reinterpret_cast<HWND>(SendMessage(LVM_SETTOOLTIPS, reinterpret_cast<WPARAM>(m_hToolTip), 0));
        if (replaced && replaced != m_hToolTip) ::DestroyWindow(replaced);
    } else {
        DebugTrace(L"[SearchList] no tooltip control: error %lu", GetLastError());
    }

    LOGFONTW font = {};
    HFONT current = GetFont();
    GetObjectW(current ? static_cast<HGDIOBJ>(current) : GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, kListFontFace, LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    m_font.reset(CreateFontIndirectW(&font));
    if (m_font) SetFont(m_font.get(), TRUE);

    if (IChannelManager* manager = ChannelManager()) {
        const HRESULT hr = DispEventAdvise(manager);
        if (FAILED(hr)) DebugTrace(L"[SearchList] channel manager events not advised: 0x%08lx", hr);
    }
    return IsWindow() != FALSE;
}

LRESULT CQelSearchList::OnCreate(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    RequestHotKeys();
    return DefWindowProc();
}

LRESULT CQelSearchList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    KillTimer(kHotKeyTimer);
    // The system gives a child's pop-up to the top-level window, which outlives the list. The
    // list view lets go of the tooltip first (asking it for its tooltip could make one).
    HWND held = reinterpret_cast<HWND>(SendMessage(LVM_SETTOOLTIPS, 0, 0));
    if (held && held != m_hToolTip) ::DestroyWindow(held);
    if (m_hToolTip) ::DestroyWindow(m_hToolTip);
    m_hToolTip = nullptr;
    handled = FALSE;  // the rows go with CEnHancedList's handling
    return 0;
}

LRESULT CQelSearchList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    platform::ComBarrier([&] {
        HandleKey(static_cast<UINT>(wParam));
        return S_OK;
    });
    return 0;
}

void CQelSearchList::OnLButtonDown(UINT, CPoint) noexcept {
    if (MainWindow()) {
        // Each script call may close the list: what follows it is for a list that still stands.
        AliveGuard alive(*this);
        platform::ComBarrier([&] {
            SendStatistics(kClickStatistics);
            SetSearchEditText(GetItemText(m_nHotItem), true);
            if (!alive) return S_OK;
            CComVariant args[2] = {CComVariant(L"searchbox.tips"), CComVariant(L"clk")};
            CallMainWindow(kScriptSkipSearchResult, args, 2);
            if (alive) ShowWindowSL(VARIANT_FALSE);
            return S_OK;
        });
        if (!alive) return;
    }
    DefWindowProc();
}

LRESULT CQelSearchList::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    if (wParam != kHotKeyTimer) {
        handled = FALSE;  // the list view's own timers
        return 0;
    }
    platform::ComBarrier([&] {
        SetSearchEditText(m_hotKeys.Advance(), false);
        return S_OK;
    });
    return 0;
}

CRect CQelSearchList::RowRect(int row, int) const noexcept {
    const CRect inner = RowsArea();
    const int pitch = m_nRowHeight + m_nSpacing;
    return CRect(inner.left + m_nSpacing, inner.top + m_nSpacing + row * pitch, inner.right,
                 inner.top + (row + 1) * pitch);
}

void CQelSearchList::DrawRow(HDC dc, int row, const CRect& rect, bool hot) noexcept {
    FillColor(dc, rect, hot ? m_crHotBk : m_crRowBk);
    std::wstring text;
    try {
        text = GetItemText(row);
    } catch (...) {
        DebugTrace(L"[SearchList] row %d not drawn: out of memory", row);
        return;
    }
    if (!text.empty()) {
        SetTextColor(dc, hot ? m_crHotText : m_crText);
        RECT textRect = {rect.left + m_nTextPadding, rect.top, rect.right - m_nTextRightMargin, rect.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    FillColor(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, m_crFrame);
    if (m_results.IsDroppable(row)) DrawArrow(dc, rect, hot ? kHotArrowColor : kArrowColor);
}

void CQelSearchList::DrawArrow(HDC dc, const CRect& row, COLORREF color) const noexcept {
    platform::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, color));
    platform::SelectScope select(dc, pen.get());
    const int left = row.right - kArrowLeft, top = row.top + m_nArrowTop;
    for (int line = 0; line < static_cast<int>(sizeof(kArrowOffsets) / sizeof(kArrowOffsets[0])); ++line) {
        MoveToEx(dc, left + kArrowOffsets[line], top + line, nullptr);
        LineTo(dc, left + kArrowOffsets[line] + kArrowLineWidth, top + line);
    }
}

void CQelSearchList::OnHotItemChanged() noexcept { ShowSearchDetail(m_results.IsDroppable(m_nHotItem)); }

void CQelSearchList::HandleKey(UINT key) {
    if (!MainWindow()) return;
    AliveGuard alive(*this);
    if (MoveHotItem(key)) {
        // The position past the rows is the search box: the user's own text goes back.
        SetSearchEditText(m_nHotItem == GetItemCount() ? m_strTypedText : GetItemText(m_nHotItem), true);
    }
    if (alive) ShowSearchDetail(m_results.IsDroppable(m_nHotItem));
}

void CQelSearchList::ShowResultRows() {
    if (!m_hWnd) return;
    DeleteAllItems();
    for (size_t i = 0; i < m_results.size(); ++i) {
        const SearchResultItem* result = m_results.At(static_cast<long>(i));
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(result->name ? static_cast<const wchar_t*>(result->name) : L"");
        SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    AdjustSize();
}

void CQelSearchList::StartCarousel() {
    if (!m_hWnd) return;
    KillTimer(kHotKeyTimer);
    AliveGuard alive(*this);
    SetSearchEditText(m_hotKeys.Current(), false);
    // A window that is gone gets no timer: one without a window would tick on the thread.
    if (alive) SetTimer(kHotKeyTimer, kHotKeyPeriod);
}
