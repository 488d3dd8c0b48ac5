/*
 * Ties the download window's object to its host: it follows the passport's login state, creates
 * and destroys the window on request, and filters messages before they are dispatched. The login
 * and VIP flags read at construction are kept current by the passport events, and they decide
 * whether the advertisement strip may show. The window comes and goes separately, so the message
 * filter checks for it first.
 */
#include "downloadui/DownloadHost.h"

#include "downloadui/AdBrowserWnd.h"
#include "downloadui/BaseTaskWnd.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "platform/DebugTrace.h"

CDownloadHost::CDownloadHost() noexcept {
    for (CSkinButton& button : m_buttons) button.SetBitmapButtonExtendedStyle(BMPBTN_HOVER | BMPBTN_AUTOSIZE);
}

CDownloadHost::~CDownloadHost() {
    // The dialog is the tree's root: its nodes go while the whole object still stands.
    Render::Destroy();
}

HRESULT CDownloadHost::FinalConstruct() noexcept {
    // Without a passport the object is still made, and both flags stay false.
    if (FAILED(GetHostService(kPassportContract, &m_spPassport)) || !m_spPassport) return S_OK;
    DebugTrace(L"[DownloadMgr]Passport::Advise");
    DispEventAdvise(m_spPassport);
    long state = -1;
    if (SUCCEEDED(m_spPassport->GetLoginState(&state)) && state == 0) {
        m_bLoggedIn = true;
        VARIANT_BOOL vip = VARIANT_FALSE;
        m_bVip = SUCCEEDED(m_spPassport->GetVipState(&vip)) && vip == VARIANT_TRUE;
    }
    return S_OK;
}

void CDownloadHost::FinalRelease() noexcept {
    // Set before DestroyWindow, because WM_DESTROY runs inside that call and must already know
    // that no self-reference can be taken.
    m_bReleasing = true;
    // A host that let go without destroying the window: its registrations go with it.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    DispEventUnadvise();
    m_spPassport.Release();
}

HRESULT CDownloadHost::OnLogin(VARIANT_BOOL) {
    m_bLoggedIn = true;
    if (!m_spPassport) GetHostService(kPassportContract, &m_spPassport);
    VARIANT_BOOL vip = VARIANT_FALSE;
    // A failed query counts as not VIP, so the strip stays allowed.
    m_bVip = m_spPassport && SUCCEEDED(m_spPassport->GetVipState(&vip)) && vip == VARIANT_TRUE;
    if (m_pAdWnd) {
        m_bAdAllowed = !m_bVip;
        if (m_bVip) HideAdStrip(false);
    }
    return S_OK;
}

HRESULT CDownloadHost::OnLogout(long) {
    // Allowed before the page is requested, since ShowAdStrip refuses while this is false; m_bVip
    // is cleared only after the test below has read it.
    m_bAdAllowed = true;
    // The advertisement comes back once its page has loaded again.
    if (m_pAdWnd && m_bVip) m_pAdWnd->RequestAgain(nullptr);
    m_bLoggedIn = m_bVip = false;
    return S_OK;
}

HWND CDownloadHost::WidgetCreate(HWND parent, long) noexcept {
    if (!parent) return nullptr;
    // A repeated call returns the existing window and ignores the new parent.
    if (m_hWnd && ::IsWindow(m_hWnd)) return m_hWnd;
    return CDialogImpl<CDownloadHost>::Create(parent);
}

BOOL CDownloadHost::WidgetDestroy() noexcept {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

STDMETHODIMP CDownloadHost::PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) {
    if (!msg || !consumed || !m_hWnd) return S_OK;
    if (msg->message == WM_MOUSEWHEEL) {
        // The wheel scrolls the list under the mouse, not the one with the focus.
        POINT at;
        HWND under = ::GetCursorPos(&at) ? ::WindowFromPoint(at) : nullptr;
        // A message already addressed to the window under the mouse passes through, so the posted
        // copy is not forwarded again.
        if (under && under != msg->hwnd && ::IsChild(m_hWnd, under)) {
            ::PostMessageW(under, WM_MOUSEWHEEL, msg->wParam, msg->lParam);
            *consumed = VARIANT_TRUE;
        }
    } else if (msg->message == WM_KEYDOWN && m_pCurrentWnd && msg->hwnd &&
               (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // The high bit of GetKeyState means Ctrl is held down.
        if (msg->wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            m_pCurrentWnd->SelectAll();
            *consumed = VARIANT_TRUE;
        }
    }
    return S_OK;
}
