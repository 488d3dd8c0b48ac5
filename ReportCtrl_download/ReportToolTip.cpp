/*
 * Drives a system tooltip from a window's mouse messages, asking the owner's callback which tool
 * lies under the pointer. Relay creates the window on demand, compares the answered id with
 * m_toolId and, when it differs, registers the new tool before removing the old one. m_toolId also
 * remembers a tool that had no text, while m_active tells whether one was registered.
 * HitCellForTool and FillCellTool are the two halves of a cell callback: the first finds the cell,
 * the second fills in the answer.
 */
#include "ReportCtrl_download/ReportToolTip.h"

#include <cstdlib>

#include "ReportCtrl_download/PopupPlacement.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "platform/DebugTrace.h"
#include "platform/WindowClass.h"

namespace {
constexpr int kMaxTipWidth = 800;
// The record the owners' callbacks are written against.
static_assert(sizeof(void*) != 4 || sizeof(TOOLINFOW) == 48, "TOOLINFOW of 48 bytes");

bool IsReleaseOrMove(UINT message) noexcept {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return true;
    }
    return false;
}

bool AnyButtonHeld() noexcept {
    // GetKeyState sets the top bit of its SHORT while a key is down, so the combined value is
    // negative as soon as one of the three is held.
    return (GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON) | GetKeyState(VK_MBUTTON)) < 0;
}
}  // namespace

bool CReportToolTip::EnsureWindow(HWND owner) noexcept {
    if (m_hWnd) return true;
    m_hWnd = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, owner, nullptr, platform::ModuleInstance(), nullptr);
    if (!m_hWnd) {
        DebugTrace(L"[ReportCtrl] tooltip window not created: error %lu", GetLastError());
        return false;
    }
    // The tip stays deactivated until Relay has a tool with text. Setting a maximum width also
    // lets the text break into several lines.
    SendMessageW(m_hWnd, TTM_ACTIVATE, FALSE, 0);
    SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return true;
}

void CReportToolTip::RelayToWindow(const MSG& msg) noexcept {
    MSG copy = msg;
    SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

void CReportToolTip::Relay(CReportCtrl3* control, const MSG& msg, UINT_PTR proposedId, ReportTipCallback callback,
                           void* context) noexcept {
    // Other messages, and moves with a button held, never reach the callback; an active tip still
    // sees them so that it can hide.
    if (!IsReleaseOrMove(msg.message) || AnyButtonHeld()) {
        if (m_hWnd && m_active) RelayToWindow(msg);
        return;
    }
    if (!EnsureWindow(msg.hwnd)) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof(TOOLINFOW);
    tool.hwnd = msg.hwnd;
    tool.uId = proposedId;
    // The casts keep the sign: a low word of 0xFFFB is -5, as happens when a captured mouse leaves
    // the window to the left.
    const int x = static_cast<short>(LOWORD(msg.lParam));
    const int y = static_cast<short>(HIWORD(msg.lParam));
    const int answer = callback ? callback(control, context, x, y, &tool) : -1;
    // The id is unchanged, so the registered tool stays and the text just fetched is merely freed
    // below. A proposedId of 0 also rules out any change of tool.
    if (tool.uId == m_toolId || proposedId == 0) {
        if (m_active) RelayToWindow(msg);
    } else {
        const UINT_PTR oldTool = m_toolId;
        const bool wasActive = m_active;
        bool active = false;
        // LPSTR_TEXTCALLBACKW is a marker and not a readable address, so it must be tested before
        // the first character is looked at.
        if (answer != -1 && tool.lpszText && (tool.lpszText == LPSTR_TEXTCALLBACKW || tool.lpszText[0])) {
            SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            SendMessageW(m_hWnd, TTM_ACTIVATE, TRUE, 0);
            SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            RelayToWindow(msg);
            active = true;
        } else {
            SendMessageW(m_hWnd, TTM_ACTIVATE, FALSE, 0);
        }
        // A tool is known to the tooltip by hwnd and uId together, and the old one was added only
        // if the tip was active for it.
        if (oldTool != 0 && wasActive) {
            TOOLINFOW old{};
            old.cbSize = sizeof(TOOLINFOW);
            old.hwnd = msg.hwnd;
            old.uId = oldTool;
            SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&old));
        }
        // Stored even when the tool has no text, so that further moves over it take the short
        // branch above.
        m_toolId = tool.uId;
        m_active = active;
    }
    // Reached by both branches, since the callback allocates a text for each message and not just
    // for a new tool.
    if (tool.lpszText && tool.lpszText != LPSTR_TEXTCALLBACKW && !tool.hinst) free(tool.lpszText);
}

void CReportToolTip::Destroy() noexcept {
    if (m_hWnd) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // Cleared along with the window, so that a later Relay starts afresh and does not take an old
    // id for a registered tool.
    m_toolId = 0;
    m_active = false;
}

bool CReportToolTip::PlaceOutside(const RECT& band) noexcept {
    RECT tip;
    POINT cursor;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &tip) || !GetCursorPos(&cursor)) return false;
    RECT keep = band;
    // Without a band the pointer's own pixel is kept clear: a cursor at (300, 200) gives the
    // rectangle 300, 200, 301, 201.
    if (IsRectEmpty(&keep)) keep = RECT{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
    const POINT at = PlacePopupOutsideBand(SIZE{tip.right - tip.left, tip.bottom - tip.top}, cursor, keep,
                                           PopupWorkArea(cursor));
    return SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool HitCellForTool(CReportCtrl3* control, const void* context, int x, int y, const TOOLINFOW* tool,
                    RPTHITTESTINFO* hit) noexcept {
    // `context` is only checked for presence here; the hit test works on the control's model.
    if (!control || !context || !tool) return false;
    hit->pt = POINT{x, y};
    control->Model().HitTest(hit);
    return hit->row >= 0 && control->IsCellToolTipEnabled();
}

int FillCellTool(CReportCtrl3* control, const RPTHITTESTINFO& hit, const wchar_t* text, TOOLINFOW* tool) noexcept {
    wchar_t* copy = text ? _wcsdup(text) : nullptr;
    // Returns before *tool is touched, so the caller still finds the proposed id and no text to
    // free.
    if (!copy) return -1;
    // Row 2, subitem 3 gives 3 * 100 + 4 * 10 = 340. Counting from one keeps the first cell at
    // 110, away from 0, which stands for no tool.
    const int id = (hit.row + 1) * 100 + (hit.subitem + 1) * 10;
    tool->hwnd = control->m_hWnd;
    tool->rect = hit.rect;
    tool->hinst = nullptr;
    tool->lpszText = copy;  // freed by the control's tooltip
    tool->uId = static_cast<UINT_PTR>(id);
    return id;
}
