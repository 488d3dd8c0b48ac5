/*
 * Decides when finished downloads should switch the computer off, and runs the countdown that
 * comes first. NeedShutDown turns the folder's counts into a yes or no and remembers the busy
 * state between calls. PopShutDown shows the modal dialog and acts on its answer. Both work on
 * plain members without a lock, and shutDownType can change while the dialog is open.
 */
#include "download/ShutdownAfterDownloads.h"

#include "host/ISystemManager.h"
#include "module/HostLog.h"
#include "platform/DebugTrace.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "module/ZoraLibImports.h"
#include "platform/ComPtr.h"
#include "platform/ComVariant.h"

namespace {
constexpr wchar_t kCountdownDialog[] = L"timingshutdown.xml";
constexpr long kCountdownRanOut = 1;

// window covers the whole monitor it is on.
bool CoversItsMonitor(HWND window) {
    RECT rect;
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    MONITORINFO monitor = {sizeof(monitor)};
    if (!GetWindowRect(window, &rect) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    // rcMonitor includes the taskbar area. On a 1920x1080 monitor a maximised window that ends at
    // 1048 is therefore not full-screen, since 1048 < 1080.
    const RECT& m = monitor.rcMonitor;
    return rect.left <= m.left && rect.top <= m.top && rect.right >= m.right && rect.bottom >= m.bottom;
}
}  // namespace

bool ShutdownAfterDownloads::NeedShutDown(long running, long waiting) noexcept {
    // During a batch, counts of 0 and 0 are treated as 1 and 0, which marks the folder busy
    // instead of finished.
    if (lockShutDown == 1 && running == 0) running = 1;
    if (running == 0 && waiting == 0) {
        // Counts 1,0 and then 0,0 with the option on give false, then true. A further 0,0 gives
        // false, because hasItemDown was cleared.
        const bool due = clkShutDown != 0 && hasItemDown != 0;
        hasItemDown = 0;
        return due;
    }
    hasItemDown = 1;
    return false;
}

HRESULT ShutdownAfterDownloads::PopShutDown(FindDownloadHostFn findDownloadHost) noexcept {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return S_OK;
    if (shutDownType & kHostCountdownShown) {
        VYRO_LOG(2, L"shutdown:定时关机倒计时正在显示");
        shutDownType |= kAskedDuringHostCountdown;
        return S_FALSE;
    }
    HasFullScreenQuit();
    // Set before the modal call, so that code running while the dialog is open can see it.
    shutDownType |= kCountdownShown;
    CComVariant arg(kCountdownDialog);
    CComVariant result;
    // Modal: the host's messages, put_ShutDownType among them, arrive while it shows.
    InvokeScriptMember(window, kScriptShowModalDialog, DISPATCH_METHOD, &arg, 1, &result);
    const long answer = ScriptResultToLong(result, 0);

    CComPtr<IDownloadHost> host;
    if (findDownloadHost && findDownloadHost(&host) && host) host->SetCheckShutDown(0);

    if (answer == kCountdownRanOut) {
        shutDownType = 0;
        CComPtr<ISystemManager> system;
        if (SUCCEEDED(GetHostService(kSystemManagerContract, &system)) && system) {
            VYRO_LOG(2, L"shutdown:30秒计时结束,关机");
            system->ShutDown();
        }
        return S_OK;
    }
    VYRO_LOG(2, L"shutdown:用户取消了自动关机");
    // Read only after the dialog has closed, since the bit may arrive meanwhile, and before the
    // next line clears it.
    const bool hostWaiting = (shutDownType & kHostShutdownWaiting) != 0;
    shutDownType = 0;
    if (hostWaiting) {
        VYRO_LOG(2, L"shutdown:有定时关机在等待,立即弹出定时关机");
        CComPtr<IDispatch> timed;
        if (SUCCEEDED(GetHostService(kAutoShutdownContract, IID_IDispatch, reinterpret_cast<void**>(&timed))) && timed) {
            CComVariant ignored;
            InvokeScriptMember(timed, L"showTimingDialog", DISPATCH_METHOD, nullptr, 0, &ignored);
        }
    }
    return S_OK;
}

void ShutdownAfterDownloads::HasFullScreenQuit() noexcept {
    if (!zoralib::GetFullScreenWindow()) return;
    // The window at the screen's origin may belong to another program: only a full-screen
    // window of this process (the host's player) is asked to get out of the way.
    const POINT origin = {0, 0};
    HWND hit = WindowFromPoint(origin);
    // The hit may be a child control, while the process and size checks need its top-level window.
    HWND window = hit ? GetAncestor(hit, GA_ROOT) : nullptr;
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    if (!window || process != GetCurrentProcessId() || !CoversItsMonitor(window)) {
        DebugTrace(L"[DownloadMgr]shutdown: the full-screen window is not the client's, left as it is");
        return;
    }
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}
