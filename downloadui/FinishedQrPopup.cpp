/*
 * Turns a mouse resting on a row's icon into a small host window beside it, and takes that window
 * away again. OnHover does the hit test and the once-per-stay check; Open then goes from the row's
 * path to a shared address, a picture and a script call that yields the window. The control's
 * window carries the timer, whose static callback finds the owning object through a list kept by
 * the constructor and destructor. Window() guards the shared state: once the popup has gone, it
 * drops handle, script object and picture together.
 */
#include "downloadui/FinishedQrPopup.h"

#include <tamrel.h>

#include <algorithm>
#include <vector>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "host/IDlnaService.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kPlayListHostContract[] = HOST_CONTRACT(L"playlisthost;1");
constexpr int kIconOffset = 136;   // from the left of the text area of subitem 3
constexpr int kIconSize = 15;
constexpr int kIconSubitem = 3;
constexpr int kPopupWidth = 306;
constexpr int kPopupHeight = 105;
constexpr int kPopupLeftOfIcon = 289;

bool IsDlnaEnabled() noexcept {
    CComPtr<IPlayListHost> host;
    if (FAILED(GetHostService(kPlayListHostContract, __uuidof(IPlayListHost), reinterpret_cast<void**>(&host))) ||
        !host) {
        return false;
    }
    long enabled = 0;
    return SUCCEEDED(host->IsDLNAEnabled(&enabled)) && enabled == 1;
}

// The saved file of a finished task's row; empty for any other row.
std::wstring FinishedTaskPath(LPARAM data) noexcept {
    auto* unknown = reinterpret_cast<IUnknown*>(data);
    if (!unknown) return std::wstring();
    CComPtr<IFinishTask> task;
    if (FAILED(unknown->QueryInterface(__uuidof(IFinishTask), reinterpret_cast<void**>(&task))) || !task) {
        return std::wstring();
    }
    CComBSTR path;
    if (FAILED(task->get_savePath(&path)) || !path.m_str) return std::wstring();
    try {
        return std::wstring(path.m_str, SysStringLen(path.m_str));
    } catch (...) {
        return std::wstring();
    }
}

std::wstring FromBstr(BSTR text) {
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The address the DLNA server offers the file under, sharing it first when it offers none.
std::wstring DlnaAddress(const std::wstring& path) noexcept {
    CComPtr<IDlnaService> dlna;
    if (FAILED(GetHostService(kDlnaServiceContract, __uuidof(IDlnaService), reinterpret_cast<void**>(&dlna))) ||
        !dlna) {
        return std::wstring();
    }
    try {
        VARIANT_BOOL running = VARIANT_FALSE;
        // Start is called only when the service clearly answers that it is not running; a failed
        // query starts nothing.
        if (SUCCEEDED(dlna->IsRunning(&running)) && running == VARIANT_FALSE) dlna->Start();
        CComBSTR file(path.c_str());
        CComBSTR address;
        dlna->GetFileAddress(file, &address);
        // SysStringLen gives 0 for a null string too, so a missing address and an empty one both
        // lead to sharing the file and asking again.
        if (SysStringLen(address.m_str) == 0) {
            dlna->ShareFile(file);
            address.Empty();
            dlna->GetFileAddress(file, &address);
        }
        return FromBstr(address.m_str);
    } catch (...) {
        return std::wstring();
    }
}


HRESULT GetMainWindowFromComManager(IDispatch** window) noexcept {
    *window = nullptr;
    CComPtr<IDispatch> manager;
    HRESULT hr = zoralib::GetComManager(&manager);
    // A success code without an object becomes E_NOINTERFACE, so the dereference below has an
    // object to work on.
    if (FAILED(hr) || !manager) return FAILED(hr) ? hr : E_NOINTERFACE;
    CComPtr<IHostComManager> services;
    hr = manager->QueryInterface(__uuidof(IHostComManager), reinterpret_cast<void**>(&services));
    if (FAILED(hr)) return hr;
    CComBSTR contract(L"ui/mainwindow;1");
    if (!contract.m_str) return E_OUTOFMEMORY;
    return services->GetService(contract, IID_IDispatch, reinterpret_cast<void**>(window));
}

long ReadLongProperty(IDispatch* object, const wchar_t* name, long fallback) noexcept {
    CComVariant value;
    if (FAILED(InvokeScriptMember(object, name, DISPATCH_PROPERTYGET, nullptr, 0, &value))) return fallback;
    return ScriptResultToLong(value, fallback);
}

// The popups of this thread's finished lists: a timer tick names only the control's window.
std::vector<CFinishedQrPopup*>& LivePopups() noexcept {
    static std::vector<CFinishedQrPopup*> popups;
    return popups;
}
}  // namespace

// The timer callback receives no object pointer, hence the registration. Should it fail, the popup
// can still open, but TimerProc finds no owner for the control and stops the timer.
CFinishedQrPopup::CFinishedQrPopup() noexcept {
    try {
        LivePopups().push_back(this);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] QR-code popup without timer: out of memory");
    }
}

CFinishedQrPopup::~CFinishedQrPopup() noexcept {
    // The timer belongs to the control's window, which may outlive this object, so it is stopped
    // here.
    if (m_control && IsWindow(m_control)) KillTimer(m_control, kQrPopupTimer);
    Forget();
    auto& popups = LivePopups();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

bool CFinishedQrPopup::IconRect(const CReportCtrl3& control, int row, RECT* icon) noexcept {
    RECT text;
    if (!control.Model().GetItemRect(row, kIconSubitem, &text, 3)) return false;
    icon->left = text.left + kIconOffset;
    icon->right = icon->left + kIconSize;
    // Centres the icon in the text area's height: with top 40 and bottom 70 the offset is (30 -
    // 15) / 2 = 7, so the icon runs from 47 to 62.
    icon->top = text.top + (text.bottom - text.top - kIconSize) / 2;
    icon->bottom = icon->top + kIconSize;
    return true;
}

HWND CFinishedQrPopup::Window() noexcept {
    if (m_hWnd && !IsWindow(m_hWnd)) {
        // The host closed it: its handle may name another window by now.
        DebugTrace(L"[ReportCtrl] QR-code popup %p is gone", m_hWnd);
        Forget();
    }
    return m_hWnd;
}

// m_triedRow is left alone, so a popup that went while the mouse stayed on its icon does not
// reopen until the mouse leaves that icon and returns.
void CFinishedQrPopup::Forget() noexcept {
    m_hWnd = nullptr;
    m_script.Release();
    m_file.Delete();
}

void CFinishedQrPopup::ArmOrKillTimer(HWND control) noexcept {
    m_control = control;
    // Setting a timer again under the same id restarts its period, so the popup's first tick comes
    // 150 ms after the last such call.
    if (Window()) SetTimer(control, kQrPopupTimer, kQrPopupPeriodMs, TimerProc);
    else KillTimer(control, kQrPopupTimer);
}

void CFinishedQrPopup::OnHover(CReportCtrl3& control, int row, POINT point) noexcept {
    m_control = control;
    RECT icon;
    if (!IconRect(control, row, &icon) || !PtInRect(&icon, point)) {
        // Leaving the icon clears the mark, so coming back to the same row counts as a new stay
        // and may open the popup again.
        m_triedRow = -2;
        ArmOrKillTimer(control);
        return;
    }
    // An open popup is kept whichever row's icon the mouse is on now; stopping the timer keeps it
    // from being closed meanwhile.
    if (Window()) {
        KillTimer(control, kQrPopupTimer);
        return;
    }
    // Sharing and the picture are made once per stay on an icon, not on every move over it.
    if (m_triedRow == row) return;
    m_triedRow = row;
    if (!IsDlnaEnabled() || !Open(control, row, icon)) ArmOrKillTimer(control);
}

bool CFinishedQrPopup::MakePicture(const wchar_t* address) noexcept { return m_file.Make(address); }

bool CFinishedQrPopup::Open(CReportCtrl3& control, int row, const RECT& icon) noexcept {
    const std::wstring path = FinishedTaskPath(control.Model().GetItemData(row));
    if (path.empty()) return false;
    const std::wstring address = DlnaAddress(path);
    if (address.empty()) return false;
    CComPtr<IDispatch> window;
    // From here on a picture file may exist, so the failure paths call Forget to delete it; the
    // returns above have nothing to clean up.
    if (!MakePicture(address.c_str()) || FAILED(GetMainWindowFromComManager(&window)) || !window) {
        Forget();
        return false;
    }
    try {
        CComVariant script(MakeQrcodeDownloadScript(control, m_file.Path().c_str()).c_str());
        CComVariant result;
        if (script.vt != VT_BSTR ||
            FAILED(InvokeScriptMember(window, kScriptExecScript, DISPATCH_METHOD, &script, 1, &result)) ||
            result.vt != VT_DISPATCH || !result.pdispVal) {
            Forget();
            return false;
        }
        m_script = result.pdispVal;
    } catch (...) {
        Forget();
        return false;
    }
    // Window handles carry 32 significant bits, so a long holds one; going through INT_PTR
    // sign-extends it to pointer size in a 64-bit build.
    m_hWnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(ReadLongProperty(m_script, L"hwnd", 0)));
    if (!Window()) {
        DebugTrace(L"[ReportCtrl] QR-code popup gave no window");
        Forget();
        return false;
    }
    KillTimer(control, kQrPopupTimer);
    // The popup's bottom edge meets the icon's top. For an icon at screen position 900, 500 it
    // covers x 611 to 917 and y 395 to 500, two pixels past the icon's right edge.
    POINT origin{icon.left, icon.top};
    ClientToScreen(control, &origin);
    SetWindowPos(m_hWnd, HWND_TOPMOST, origin.x - kPopupLeftOfIcon, origin.y - kPopupHeight, kPopupWidth,
                 kPopupHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return true;
}

bool CFinishedQrPopup::IsKeptOpen() noexcept {
    // A property that cannot be read counts as 0, so a popup that no longer answers is closed
    // rather than kept.
    return m_script && ReadLongProperty(m_script, L"returnValue", 0) == 2;
}

void CFinishedQrPopup::OnTimer(HWND control) noexcept {
    // While the popup asks to stay, the timer runs on and the next tick asks again.
    if (!Window() || IsKeptOpen()) return;
    // SendMessageW returns only after the popup has handled the close, so its picture file is not
    // deleted before that.
    SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    Forget();
    KillTimer(control, kQrPopupTimer);
}

void CALLBACK CFinishedQrPopup::TimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) noexcept {
    for (CFinishedQrPopup* popup : LivePopups()) {
        // Several lists can share this callback; the control's window tells whose tick it is.
        if (popup->m_control == hwnd) {
            popup->OnTimer(hwnd);
            return;
        }
    }
    KillTimer(hwnd, kQrPopupTimer);
}
