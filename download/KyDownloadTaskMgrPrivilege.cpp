// VIP and privilege checks with their dialogs, and the new-download dialog's updates.
#include "download/KyDownloadTaskMgr.h"

#include <cstdio>

#include "download/TaskStep.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
// Decides whether a download needs a VIP login, asks for one through the main window's script, and
// pauses affected tasks when VIP is not active. CheckTaskPrivilege and CheckPreDownloadPrivilege
// gather channel type, ft and selFt for CheckPrivilege, which looks at m_bVip and then at the
// dialog lock before a dialog is shown. PrivilegeNeed is the one rule behind both that check and
// the pausing in UpdateVipTasks. The rest updates or closes the new-download dialog, which is
// looked up by channel id.
constexpr wchar_t kVipLoginTip[] = L"您需要登录VIP才能下载此视频";

// VipLogin and SuperHd end in the same VasVip script call; they differ only in the trace lines
// written.
enum class Need { None, VipLogin, SuperHd };

// What a download needs by its channel type, ft and selFt.
Need PrivilegeNeed(long channelType, long ft, long selFt) {
    // Bit 0 wins over everything else: channelType 3 gives VipLogin whatever ft and selFt are.
    if (channelType & 1) return Need::VipLogin;
    // A selFt of 2 or more is enough by itself. Otherwise bit 1 counts only with ft 0: channelType
    // 2, selFt -1 and ft 0 give SuperHd, but ft 1 gives None.
    if (selFt >= 2 || (ft == 0 && (channelType & 2))) return Need::SuperHd;
    return Need::None;
}

// The open new-download dialog of a channel, or null.
CComPtr<IDispatch> NewDownloadDialog(long channelId) {
    wchar_t contract[96];
    swprintf(contract, 96, HOST_CONTRACT(L"newDownload;%d"), static_cast<int>(channelId));
    CComPtr<IDispatch> dialog;
    GetHostService(contract, IID_IDispatch, reinterpret_cast<void**>(&dialog));
    return dialog;
}
}  // namespace

// While the lock is set, the first caller passes and marks the dialog as shown, and later callers
// are refused. Without the lock m_bVasDlgShown is not touched, so dialogs are not limited.
bool CKyDownloadTaskMgr::PassVasDialogLock() noexcept {
    if (!m_bVasDlgLocked) return true;
    if (m_bVasDlgShown) {
        DebugTrace(L"[DownloadMgr]vas dlg has showed after it was locked, so it will not show again before it was unlocked.");
        return false;
    }
    m_bVasDlgShown = true;
    return true;
}

// True means the download may go ahead. The lock is asked only once a dialog is really needed,
// because asking it uses up the single showing; a refusal by the lock counts as a missing
// privilege.
bool CKyDownloadTaskMgr::CheckPrivilege(long channelId, long catalogId, long channelType, long ft,
                                        long selFt) noexcept {
    const Need need = PrivilegeNeed(channelType, ft, selFt);
    if (need == Need::None || m_bVip) return true;
    if (!PassVasDialogLock()) return false;
    return need == Need::VipLogin ? ShowVipLoginDialog(channelId, catalogId)
                                  : ShowSuperHdVasDialog(channelId, catalogId);
}

bool CKyDownloadTaskMgr::CheckTaskPrivilege(IDownloadingTask* task) noexcept {
    if (!task) return false;
    // selFt starts at -1, below the limit of 2 in PrivilegeNeed, so a getter that writes nothing
    // does not ask for SuperHd.
    long channelId = 0, catalogId = 0, channelType = 0, ft = 0, selFt = -1;
    task->get_channelId(&channelId);
    task->get_catalogId(&catalogId);
    task->get_channelType(&channelType);
    task->get_ft(&ft);
    task->get_selFt(&selFt);
    return CheckPrivilege(channelId, catalogId, channelType, ft, selFt);
}

bool CKyDownloadTaskMgr::CheckPreDownloadPrivilege(PreDownloadInfo* info) noexcept {
    if (!info) return false;
    return CheckPrivilege(info->channelId, info->catalogId, info->channelType, info->ft, info->selFt);
}

bool CKyDownloadTaskMgr::ShowVasVipDialog(long channelId, bool superHd) noexcept {
    DebugTrace(superHd ? L"[DownloadMgr]Superhd channelid need VIP privilege, Show vas dlg."
                       : L"[DownloadMgr]the channel need vip privilege,show vip login dialog");
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return false;
    // The new-download dialog is closed before the VIP dialog opens. The main window is checked
    // first, so without one the new-download dialog stays open.
    if (CComPtr<IDispatch> dialog = NewDownloadDialog(channelId)) {
        CComVariant ignored;
        InvokeScriptMember(dialog, L"Close", DISPATCH_METHOD, nullptr, 0, &ignored);
    }
    wchar_t param[96];
    swprintf(param, 96, L"{parm1:'download',parm2:%d,parm3:3}", static_cast<int>(channelId));
    // The passport service is fetched on first use and kept. Without it the dialog still opens,
    // only the tip is not set.
    if (!m_pPassport) GetHostService(kPassportContract, &m_pPassport);
    if (m_pPassport) m_pPassport->SetLoginTip(CComBSTR(kVipLoginTip));
    CComVariant args[3] = {CComVariant(L"VipPrivilegeFlow.xml"), CComVariant(L"signin2.xml"), CComVariant(param)};
    CComVariant result;
    const HRESULT hr = InvokeScriptMember(window, L"VasVip", DISPATCH_METHOD, args, 3, &result);
    // Only a real boolean true grants the privilege; a failed call, an empty result or a number
    // counts as a refusal.
    const bool granted = SUCCEEDED(hr) && result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE;
    if (superHd) DebugTrace(granted ? L"[DownloadMgr]superhd, vip login succeed." : L"[DownloadMgr]superhd, vip login fail.");
    else DebugTrace(granted ? L"[Ch_Download]vip login succeed on vas dialog." : L"[Ch_Download]vip login failed on vas dialog");
    return granted;
}

bool CKyDownloadTaskMgr::ShowVipLoginDialog(long channelId, long) noexcept { return ShowVasVipDialog(channelId, false); }
bool CKyDownloadTaskMgr::ShowSuperHdVasDialog(long channelId, long) noexcept { return ShowVasVipDialog(channelId, true); }

// Reads m_bLogin and m_bVip as they stand, so both must be up to date before the call.
void CKyDownloadTaskMgr::UpdateVipTasks() noexcept {
    if (!m_pDownloadingFolder) return;
    if (!m_bLogin) PauseAllDownloadingTasks();
    if (m_bVip) {
        DebugTrace(L"[DownloadMgr]vip login, try to begin tasks which need VIP privilege and its current state is WAIT.");
        DebugTrace(L"[DownloadMgr]when vip is not login, no task which need vip privilege can't be wait state, so skip it.");
        return;
    }
    DebugTrace(L"[DownloadMgr]vip logout, try to stop task which need VIP privilege and its current state is downloading!");
    long paused = 0;
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) {
        long step = 0, channelType = 0, selFt = -1, ft = 0;
        task->get_curState(&step);
        task->get_channelType(&channelType);
        task->get_selFt(&selFt);
        task->get_ft(&ft);
        if (PrivilegeNeed(channelType, ft, selFt) == Need::None) continue;
        // The step was read before the pause, so only tasks that held a running slot are counted.
        // With two running and one waiting task in need of VIP, all three are paused and paused is
        // 2.
        if (TaskStepIsRunning(step)) ++paused;
        task->PauseDownload(VARIANT_FALSE);
    }
    if (paused > 0) {
        DebugTrace(L"[DownloadMgr]vip loginout, %d downloading tasks was paused, the same count of wait tasks can be begin",
                   static_cast<int>(paused));
        // Slots are refilled only after the loop, when waiting tasks that need VIP have been told
        // to pause too and should not be picked.
        for (long i = 0; i < paused; ++i) BeginNextWaitTask();
    }
}

// True means the script was called, not that it succeeded, as its result is dropped.
bool CKyDownloadTaskMgr::UpdateNewDownloadDialog(long channelId, double fileSize) noexcept {
    if (channelId < 1) return false;
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return false;
    DebugTrace(L"[DownloadMgr]add more information about the task to new dialog,taskId=%d, filesize=%f",
               static_cast<int>(channelId), fileSize);
    wchar_t size[64], id[16];
    swprintf(size, 64, L"%f", fileSize);
    swprintf(id, 16, L"%d", static_cast<int>(channelId));
    CComVariant args[2] = {CComVariant(size), CComVariant(id)};
    CComVariant ignored;
    InvokeScriptMember(window, L"OnDragDownloadTask", DISPATCH_METHOD, args, 2, &ignored);
    return true;
}

// Does nothing if the channel has no open dialog, so callers need not check first.
void CKyDownloadTaskMgr::CloseNewDownloadDialog(long channelId) noexcept {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return;
    if (CComPtr<IDispatch> dialog = NewDownloadDialog(channelId)) {
        CComVariant ignored;
        InvokeScriptMember(dialog, L"Close", DISPATCH_METHOD, nullptr, 0, &ignored);
    }
}
