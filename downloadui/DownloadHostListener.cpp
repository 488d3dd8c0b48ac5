// The download window as a listener of the download manager: the lists follow every task
// change, a failed download is told in a tip, a finished one is announced to the main window,
// the observers of the download folder and the host's local list.
#include "downloadui/DownloadHost.h"

#include "download/DownloadApi.h"
#include "downloadui/DownloadPaths.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "downloadui/TaskTexts.h"
#include "host/IBalloonTip.h"
#include "host/IChannelManagerFactory.h"
#include "module/HostLog.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "module/Profile.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {

// The topic under which observers hear of finished files. The data sent with it is "add" or
// "remove".
constexpr char kDownloadFolderTopic[] = "downloadfolder.change";
// Six seconds, handed to ShowTip.
constexpr long kFailureTipMs = 6000;
// Compared with the error code that OnStopBinding receives; it selects the text of the failure
// tip.
constexpr long kErrorDiskFull = -15;
constexpr long kErrorDownloadForbidden = 1;
// The host logger's source name of the download window's lines.
constexpr char kLogSource[] = "DownloadHost";

// The type starts at 0, so a call that writes nothing gives a defined value for the switches
// below.
long TaskTypeOf(ITask* task) {
    long type = 0;
    task->get_taskType(&type);
    return type;
}

}  // namespace

// The progress figures in the arguments are not used. The list is given the task itself, and a
// dispatch object that is not a downloading task is passed over with S_OK.
STDMETHODIMP CDownloadHost::OnProgress(LONGLONG, LONGLONG, long, long, long, IDispatch* pDisp) {
    if (!pDisp) return S_FALSE;
    CComQIPtr<IDownloadingTask> task(pDisp);
    if (task && m_pDownloadingWnd) m_pDownloadingWnd->OnTaskProgress(task);
    return S_OK;
}

STDMETHODIMP CDownloadHost::OnStopBinding(VARIANT_BOOL vbOk, long aErrorCode, IDispatch* pDisp) {
    CComQIPtr<ITask> task(pDisp);
    if (!task) return S_FALSE;
    // Only a failed stop brings a tip. The row and the buttons below are updated for success and
    // failure alike.
    if (vbOk == VARIANT_FALSE) ShowFailureTip(task, aErrorCode);
    if (m_pDownloadingWnd) {
        m_pDownloadingWnd->OnTaskStopped(pDisp);
        // Comes after the list has handled the stop, since the button states are worked out from
        // the list's selection and counts.
        UpdateButtonStates(pDisp);
    }
    return S_OK;
}

void CDownloadHost::ShowFailureTip(ITask* task, long errorCode) noexcept {
    CComPtr<IBalloonTip> tip;
    // The tip is optional: without the service the failure still shows in the list through
    // OnTaskStopped.
    if (FAILED(GetHostService(kSkinFormServiceName, &tip)) || !tip) return;
    try {
        CComBSTR name;
        task->get_origName(&name);
        const std::wstring title = BstrText(name) + L" 下载失败!";
        std::wstring message = L"文件下载失败!";
        // A full disk replaces the general message, while a forbidden download adds its reason to
        // it. Any other code leaves the general text alone.
        if (errorCode == kErrorDiskFull) message = L"文件超过磁盘可用空间,请重新建立任务更换目标磁盘!";
        else if (errorCode == kErrorDownloadForbidden) message += L"该节目禁止下载";
        tip->ShowTip(CComBSTR(title.c_str()), CComBSTR(message.c_str()), kFailureTipMs);
    } catch (...) {
        DebugTrace(L"[DownloadHost]failure tip not shown: out of memory");
    }
}

STDMETHODIMP CDownloadHost::OnItemAdd(IDispatch* pDisp) {
    DebugTrace(L"[DownloadHost]_EVENT_ITEM_ADD");
    CComQIPtr<ITask> task(pDisp);
    if (!task) return S_OK;
    switch (TaskTypeOf(task)) {
    case kTaskTypeDownloading:
        DebugTrace(L"[DownloadHost]OnItemAdd::add downloading item");
        if (m_pDownloadingWnd) m_pDownloadingWnd->InsertTask(task);
        DebugTrace(L"[UUU]ItemAdd");
        // The row is inserted first, so the list already holds the new task when it is shown and
        // when the manager is told of active downloads. The host's sinks are told last.
        ShowDownloadingList();
        Fire_OnChangeWnd(kListTypeDownloading);
        break;
    case kTaskTypeFinished: {
        // The announcements below run script and observers outside this class, which may close the
        // window. The guard tells afterwards whether this object can still be used.
        AliveGuard alive(*this);
        AnnounceFinished(task);
        NotifyHostObservers(task, kDownloadFolderTopic, L"add");
        // The guard must be tested before the member: if the object is gone, even reading
        // m_pFinishWnd would be invalid.
        if (alive && m_pFinishWnd) m_pFinishWnd->InsertTask(task);
        HandToLocalList(task);
        break;
    }
    default:
        break;
    }
    return S_OK;
}

void CDownloadHost::AnnounceFinished(ITask* task) noexcept {
    CComPtr<IDispatch> window;
    // Without a main window only this announcement is dropped; OnItemAdd goes on with the
    // observers and the lists.
    if (FAILED(GetMainWindow(&window)) || !window) return;
    CComBSTR name, path;
    task->get_origName(&name);
    task->get_savePath(&path);
    // A missing name or path is passed as an empty string, so the script receives two strings in
    // any case.
    CComVariant args[2] = {CComVariant(name ? name.m_str : L""), CComVariant(path ? path.m_str : L"")};
    CComVariant result;
    InvokeScriptMember(window, kScriptDownloadFinishTip, DISPATCH_METHOD, args, 2, &result);
}

// Passes a finished file to the channel manager's local list, but only if it lies close enough to
// the download folder. The folder is read from the profile each time, so a changed setting applies
// to the next file.
void CDownloadHost::HandToLocalList(ITask* task) noexcept {
    try {
        CProfile profile;
        profile.SetRegistryKey(L"Tesavo\\");
        const std::wstring folder = profile.GetProfileString(L"Download", L"Path", L"");
        CComBSTR path;
        task->get_savePath(&path);
        const std::wstring savePath(path ? path.m_str : L"", path.Length());
        const int depth = DownloadFolderDepth(savePath, folder);
        // A negative depth ends the work without a log line. Depths 0, 1 and 2 are handed over,
        // while 3 and more are logged and left out.
        if (depth < 0) return;
        VyroLogOut(2, kLogSource, __LINE__, L"[DownloadHost]OnItemAdd::下载成功，通知右侧栏本地列表添加");
        if (depth > 2) {
            VyroLogOut(2, kLogSource, __LINE__, L"[DownloadHost]OnItemAdd:: 下载的文件的层级超过两层，不添加到右侧栏");
            return;
        }
        CComPtr<IChannelManagerFactory> factory;
        CComPtr<IChannelManager> channels;
        if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory ||
            FAILED(factory->GetChannelManager(&channels)) || !channels)
            return;
        channels->AddLocalFile(path, 0);
    } catch (...) {
        DebugTrace(L"[DownloadHost]finished file not handed to the local list: out of memory");
    }
}

STDMETHODIMP CDownloadHost::OnItemRemove(IDispatch* pDisp) {
    DebugTrace(L"[DownloadHost]_EVENT_ITEM_REMOVE");
    CComQIPtr<ITask> task(pDisp);
    if (!task) return S_OK;
    switch (TaskTypeOf(task)) {
    case kTaskTypeDownloading:
        if (m_pDownloadingWnd) {
            m_pDownloadingWnd->RemoveTaskRow(task);
            // Must follow the removal of the row, so that a multiple selection is counted without
            // the task that has gone.
            UpdateButtonStates(pDisp);
        }
        break;
    case kTaskTypeFinished:
        NotifyHostObservers(task, kDownloadFolderTopic, L"remove");
        if (m_pFinishWnd) m_pFinishWnd->RemoveTaskRow(task);
        break;
    default:
        break;
    }
    return S_OK;
}

STDMETHODIMP CDownloadHost::OnAttributeChange(long, IDispatch* pDisp) {
    CComQIPtr<ITask> task(pDisp);
    // The query serves only as a filter: an object that is no task changes nothing. The list then
    // gets the dispatch pointer as it came.
    if (task && m_pDownloadingWnd) {
        m_pDownloadingWnd->OnTaskAttributeChange(pDisp);
        UpdateButtonStates(pDisp);
    }
    return S_OK;
}

STDMETHODIMP CDownloadHost::playingChannelChanged(long aChannelId, long aCatalogId, long aChannelType, BSTR bstrName,
                                                  BSTR bstrHjName) {
    DebugTrace(L"[DownloadMgr]Current PlayingChanged, channelId=%d, catalogId=%d, channelType=%d, name=%s",
               static_cast<int>(aChannelId), static_cast<int>(aCatalogId), static_cast<int>(aChannelType),
               bstrName ? bstrName : L"");
    // Other skin versions do not even store the programme, so DownloadPlayingChannel has nothing
    // to act on under them.
    if (m_nSkinVersion == kSkinVersion30) AddCurrentPlaying(aChannelId, aCatalogId, aChannelType, bstrName, bstrHjName);
    return S_OK;
}
