// IDownloadHost: what the host's frame and scripts ask of the download window.
#include "downloadui/DownloadHost.h"

#include <string>

#include "download/DownloadApi.h"
#include "downloadui/AdBrowserWnd.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "module/HostServices.h"
#include "module/Profile.h"
#include "platform/Barrier.h"

namespace {

// The host menu's command numbers to list commands; 0 none.
struct MenuCommand {
    // Compared with the lCmdId given to OnCommandHandler. The table holds each number once, so at
    // most one row applies to a call.
    long menuId;
    UINT downloading;
    UINT finished;
};
// One number can mean different things in the two lists: 4 is kCmdDelete for the downloading list
// and kCmdRedownload for the finished one. When adding a row, fill both columns and put 0 where
// that list has no such command.
const MenuCommand kMenuCommands[] = {
    {0, kCmdStart, kCmdPlay},
    {1, kCmdPause, kCmdOpenFolder},
    {2, kCmdPlay, kCmdRemoveRecord},
    {3, kCmdOpenFolder, kCmdRemoveRecordAndFile},
    {4, kCmdDelete, kCmdRedownload},
    {5, kCmdDeleteWithFiles, kCmdMoveFile},
    {6, kCmdStartAll, kCmdAttributes},
    {7, kCmdPauseAll, 0},
    {8, kCmdAttributes, 0},
    {20, kCmdStartSelected, kCmdDeleteSelected},
    {21, kCmdPauseSelected, kCmdDeleteSelectedWithFiles},
    {22, kCmdDeleteSelected, 0},
    {23, kCmdDeleteSelectedWithFiles, 0},
    {40, kCmdStartAll, kCmdDeleteAll},
    {41, kCmdPauseAll, kCmdDeleteAllWithFiles},
    {42, kCmdDeleteAll, 0},
    {43, kCmdDeleteAllWithFiles, 0},
};

}  // namespace

// The figures are counted once and kept in m_allInfo, so a script that asks for several flags in a
// row reads them from one set. EndGetAllDownloadingInfo ends that set.
STDMETHODIMP CDownloadHost::GetAllDownloadingInfo(long lFlag, long* pVal) {
    if (!pVal) return E_POINTER;
    if (!m_pDownloadingWnd) return E_FAIL;
    if (!m_allInfo.valid) m_pDownloadingWnd->GetAllCounts(&m_allInfo);
    m_allInfo.Get(lFlag, pVal);
    return S_OK;
}

STDMETHODIMP CDownloadHost::GetMultiSelectDownloadingInfo(long lFlag, long* pVal) {
    if (!pVal) return E_POINTER;
    if (!m_pDownloadingWnd) return E_FAIL;
    // Works as the cache above does, but for the selected rows. While the set is valid, a change
    // of selection does not show in the figures.
    if (!m_selInfo.valid) m_pDownloadingWnd->GetSelectedCounts(&m_selInfo);
    m_selInfo.Get(lFlag, pVal);
    return S_OK;
}

STDMETHODIMP CDownloadHost::get_CurrentSelectedTask(long lWndType, IDispatch** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Both lists must exist, even though only one of them is asked. The result is already null by
    // then, so the caller gets no stale pointer.
    if (!m_pDownloadingWnd || !m_pFinishWnd) return S_FALSE;
    CBaseTaskWnd* list = ListOfType(lWndType);
    // E_FAIL stands for two cases: a type number that ListOfType does not know, and a list that
    // has no selected task to give.
    return list && list->GetSelectedTaskDispatch(pVal) ? S_OK : E_FAIL;
}

STDMETHODIMP CDownloadHost::put_CurrentSelectedTask(long, IDispatch*) { return E_NOTIMPL; }

STDMETHODIMP CDownloadHost::EndGetAllDownloadingInfo() {
    m_allInfo = TaskCountInfo();
    return S_OK;
}

STDMETHODIMP CDownloadHost::EndGetMultiSelectDownloadingInfo() {
    m_selInfo = TaskCountInfo();
    return S_OK;
}

STDMETHODIMP CDownloadHost::CheckFileValidate(BSTR bstrFilePath, VARIANT_BOOL* vbValidate) {
    if (!vbValidate) return E_POINTER;
    *vbValidate = VARIANT_FALSE;
    return platform::ComBarrier([&]() -> HRESULT {
        // SysStringLen returns 0 for a null BSTR, so a null path becomes an empty string instead
        // of being read.
        const std::wstring path(bstrFilePath ? bstrFilePath : L"", SysStringLen(bstrFilePath));
        *vbValidate = IsDownloadFileValid(path) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

STDMETHODIMP CDownloadHost::OnCommandHandler(long wndType, long lCmdId) {
    // An unknown list type is ignored with S_OK. E_FAIL is kept for a known type whose list was
    // not created.
    if (wndType != kListTypeDownloading && wndType != kListTypeFinished) return S_OK;
    CBaseTaskWnd* list = ListOfType(wndType);
    if (!list) return E_FAIL;
    for (const MenuCommand& c : kMenuCommands) {
        if (c.menuId != lCmdId) continue;
        const UINT command = wndType == kListTypeDownloading ? c.downloading : c.finished;
        // Menu number 7 on the finished list finds 0 here, so nothing runs and the call still
        // succeeds.
        if (command) list->RunCommand(command);
    }
    return S_OK;
}

STDMETHODIMP CDownloadHost::GetDownloadBtnHandle(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The button object can exist without a window, and AddCurrentPlaying hides the window when
    // nothing plays. In those cases the caller gets 0 and S_FALSE.
    if (!m_pPlayingBtn || !m_pPlayingBtn->m_hWnd || !m_pPlayingBtn->IsWindowVisible()) return S_FALSE;
    *pVal = static_cast<long>(reinterpret_cast<INT_PTR>(m_pPlayingBtn->m_hWnd));
    return S_OK;
}

STDMETHODIMP CDownloadHost::RequestAdUrl(BSTR bstrUrl) {
    if (m_bVip || !HasAdPaneWindow()) return S_FALSE;
    // An empty address loads the last one again.
    std::wstring url;
    try {
        url.assign(bstrUrl ? bstrUrl : L"", SysStringLen(bstrUrl));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return m_pAdWnd->RequestAgain(url.empty() ? nullptr : url.c_str()) ? S_OK : S_FALSE;
}

STDMETHODIMP CDownloadHost::GetTaskCounts(long lWndType, long* pVal) {
    if (!pVal) return S_FALSE;
    if (CBaseTaskWnd* list = ListOfType(lWndType)) *pVal = list->GetItemCount();
    return S_OK;
}

STDMETHODIMP CDownloadHost::SetCheckShutDown(long nVal) {
    CComPtr<IDownloadMgr> mgr;
    if (SUCCEEDED(GetHostService(kDownloadMgrContract, &mgr)) && mgr) mgr->SetClkShutDown(nVal);
    // Fired even when the manager could not be reached, so the event's sinks hear of the choice
    // either way.
    Fire_OnSetShutDownState(nVal);
    return S_OK;
}

STDMETHODIMP CDownloadHost::SwitchTaskWnd(long nVal) {
    if (nVal == kListTypeDownloading) ShowDownloadingList();
    else if (nVal == kListTypeFinished) ShowFinishedList();
    return S_OK;
}

STDMETHODIMP CDownloadHost::OpenKyDownloadFolder() {
    return platform::ComBarrier([&]() -> HRESULT {
        CProfile profile;
        profile.SetRegistryKey(L"Tesavo\\");
        const std::wstring folder = profile.GetProfileString(L"Download", L"Path", L"");
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // A plain file with the folder's name does not count as the folder. CreateDirectoryW then
        // fails too, and no window is opened.
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        // CreateDirectoryW makes only the last level of the path, so a folder whose parent is
        // missing is neither made nor opened.
        if (!folder.empty() && (exists || CreateDirectoryW(folder.c_str(), nullptr)))
            m_shell->shellExecute(nullptr, L"explore", folder.c_str(), nullptr, folder.c_str(), SW_SHOW);
        return S_OK;
    });
}

STDMETHODIMP CDownloadHost::TransferFileToAndroidDevice(long, BSTR) { return E_NOTIMPL; }

STDMETHODIMP CDownloadHost::TransferFileToUsbStorDevice(long, BSTR) { return E_NOTIMPL; }
