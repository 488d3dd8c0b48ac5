// Removing tasks through the interface, and downloading a finished task again.
#include "download/KyDownloadTaskMgr.h"

#include <shlwapi.h>

#include "download/TaskStep.h"
#include "host/IFilePath.h"
#include "platform/DebugTrace.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComVariant.h"

namespace {
// Removes tasks by object or by channel, and turns a finished task back into a new-download
// request. Both removal entry points lead to RemoveTaskFromFolder, which picks the folder by task
// type. DownloadAgain copies the finished task into a PreDownloadInfo, keeps it in
// m_mapPreDownloadInfo and opens the dialog by script; DropReplacedFinishedTask later removes the
// old task, recognised by the id noted in that record. m_setDownloading and m_setFinish tell which
// folder to search for a channel.
constexpr wchar_t kReplaceDownloadingQuestion[] = L"任务队列中已存在,您要重新开始下载这个节目吗？";
constexpr wchar_t kFileExtension[] = L".MP4";
// Both the size of the argument array and the count passed to the script, so it must change with
// the list in DownloadAgainBody.
constexpr UINT kAddDownloadTaskArgs = 11;

// Copies by stored length, so embedded null characters survive; a null BSTR becomes an empty
// string.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// The collection's folder name as the host's file-name service makes it, else hjName itself.
std::wstring CollectionFolderName(BSTR hjName) {
    // An empty name skips the service and comes back empty, which also switches off the folder
    // comparison in DownloadAgainBody.
    if (!SysStringLen(hjName)) return Text(hjName);
    CComPtr<IFilePath> files;
    CComBSTR legal;
    if (SUCCEEDED(GetHostService(kFilePathContract, &files)) && files &&
        SUCCEEDED(files->GetLegalFileName(hjName, &legal)) && legal.Length())
        return Text(legal);
    return Text(hjName);
}
}  // namespace

// S_FALSE means nothing was removed, for instance because the object is not a task. It is a
// success code, so a SUCCEEDED test does not tell it from a removal.
STDMETHODIMP CKyDownloadTaskMgr::RemoveTask(IDispatch* pDisp, VARIANT_BOOL vbDeleteFiles) {
    if (!pDisp) return S_FALSE;
    return platform::ComBarrier([&]() -> HRESULT {
        CComPtr<ITask> task;
        if (FAILED(pDisp->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(&task))) || !task) return S_FALSE;
        return RemoveTaskFromFolder(task, vbDeleteFiles);
    });
}

// The task must not be null; RemoveTask checks this before calling. The folder follows from the
// task's own type, not from the channel sets.
HRESULT CKyDownloadTaskMgr::RemoveTaskFromFolder(ITask* task, VARIANT_BOOL deleteFiles) noexcept {
    long type = 0;
    task->get_taskType(&type);
    // Without its folder (another type, or after ReleaseDownloadMgr) nothing is touched.
    CTaskFolder* folder = type == kTaskTypeDownloading ? m_pDownloadingFolder.p : type == kTaskTypeFinished ? m_pFinishFolder.p : nullptr;
    if (!folder) return S_FALSE;
    return folder->RemoveTaskForGood(task, deleteFiles);
}

// The downloading set is asked first, so if a channel is in both sets its downloading task is
// removed and the finished one stays.
STDMETHODIMP CKyDownloadTaskMgr::RemoveTaskByChannelId(long aChannelId, VARIANT_BOOL vbDeleteFile) {
    return platform::ComBarrier([&]() -> HRESULT {
        CTaskFolder* folder = m_setDownloading.count(aChannelId) ? m_pDownloadingFolder.p
                              : m_setFinish.count(aChannelId)     ? m_pFinishFolder.p
                                                                  : nullptr;
        if (!folder) return S_FALSE;  // no task of the channel, or no folders after ReleaseDownloadMgr
        CComPtr<ITask> item;
        if (folder->GetItemByChannelId(aChannelId, &item) != S_OK || !item) return S_FALSE;
        return RemoveTask(item, vbDeleteFile);
    });
}

// The body builds strings and a map entry, which can throw. An exception leaving this noexcept
// method would end the process, so it is caught and traced here.
void CKyDownloadTaskMgr::DownloadAgain(IFinishTask* task) noexcept {
    if (!task) return;
    try {
        DownloadAgainBody(task);
    } catch (...) {
        DebugTrace(L"[DownloadMgr]DownloadAgain: out of memory");
    }
}

// The finished task and its file stay until the new download exists: the new-download
// dialog's confirmation replaces its row and removes it (DropReplacedFinishedTask). A refused
// question, a missing main window or a request that cannot start leave it as it is.
void CKyDownloadTaskMgr::DownloadAgainBody(IFinishTask* task) {
    PreDownloadInfo info;
    CComBSTR savePath, userName;
    // A negative id means that no finished task is to be replaced; StorePreDownloadRecord and
    // DropReplacedFinishedTask both test for that.
    long taskId = -1;
    VARIANT_BOOL openEpg = VARIANT_FALSE;
    task->get_taskIdInDb(&taskId);
    task->get_channelId(&info.channelId);
    task->get_catalogId(&info.catalogId);
    task->get_channelType(&info.channelType);
    task->get_savePath(&savePath);
    task->get_origName(&info.origName);
    task->get_userName(&userName);
    task->get_hjId(&info.hjId);
    task->get_startMode(&info.startMode);
    task->get_ft(&info.ft);
    if (FAILED(task->get_selFt(&info.selFt))) info.selFt = -1;
    task->get_vtp(&info.vtp);
    task->get_hjName(&info.hjName);
    task->get_openEpg(&openEpg);
    info.openEpg = openEpg == VARIANT_TRUE ? 1 : 0;
    wchar_t folder[MAX_PATH] = {};
    // wcscpy_s does not truncate but treats text that does not fit as an invalid parameter, so a
    // path of MAX_PATH characters or more leaves the folder empty.
    if (savePath.Length() < MAX_PATH) wcscpy_s(folder, savePath.m_str ? savePath.m_str : L"");
    PathRemoveFileSpecW(folder);

    if (m_setDownloading.count(info.channelId)) {
        DebugTrace(L"[DownloadMgr]there is a same channel downloading,channelId=%d", info.channelId);
        // Starts as a refusal, so a dialog that writes no answer leaves both tasks alone.
        long answer = 0;
        ShowTipDialog(1, 0, CComBSTR(kReplaceDownloadingQuestion), info.origName, &answer);
        if (answer == 0) return;
        DebugTrace(L"[DownloadMgr]other the channel is downloading now, but user wants to download again,so delete the orig and download again.");
        if (FAILED(RemoveTaskByChannelId(info.channelId, VARIANT_TRUE))) return;  // it stays, and so does this one
    }
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return;
    // clientType and vvid are passed by address, so info is copied into the map only after this
    // call.
    if (!RequestKyPDownloadInfo(info.channelId, info.catalogId, info.startMode, info.openEpg, &info.clientType,
                                &info.vvid, 0))
        return;
    info.replacesFinishedTaskId = taskId;
    // The map holds a copy, so replacesFinishedTaskId has to be set before this line. An earlier
    // record of the same channel is overwritten.
    m_mapPreDownloadInfo[info.channelId] = info;
    DebugTrace(L"[DownloadMgr]尝试下载Dt,Drag,弹出新建框 taskId=%d, channelId=%d, catalogId=%d, name=%s, defaultSavePath=%s",
               info.channelId, info.channelId, info.catalogId, info.origName.m_str ? info.origName.m_str : L"", folder);

    const std::wstring folderName = CollectionFolderName(info.hjName);
    // PathFindFileNameW would keep a trailing backslash in the last part and the comparison would
    // fail. With folderName Show, D:\Video\Show is cut to D:\Video, so the dialog does not end up
    // with Show inside Show.
    PathRemoveBackslashW(folder);
    // A programme saved in its collection's own folder: the dialog makes that folder again.
    if (!folderName.empty() && folderName == PathFindFileNameW(folder)) PathRemoveFileSpecW(folder);
    const std::wstring id = std::to_wstring(info.channelId);
    CComVariant args[kAddDownloadTaskArgs] = {
        CComVariant(info.hjId),
        CComVariant(folderName.c_str()),
        CComVariant(info.origName.m_str ? info.origName.m_str : L""),
        CComVariant(folder),
        CComVariant(userName.m_str ? userName.m_str : L""),
        CComVariant(id.c_str()),
        CComVariant(kFileExtension),
        CComVariant((info.channelType & 1) != 0),
        CComVariant(info.vtp),
        CComVariant(info.ft),
        CComVariant(info.selFt),
    };
    CComVariant result;
    InvokeScriptMember(window, kScriptAddDownloadTask, DISPATCH_METHOD, args, kAddDownloadTaskArgs, &result);
}

// Looks the task up by channel and then compares database ids, so another finished task of the
// same channel is left alone.
void CKyDownloadTaskMgr::DropReplacedFinishedTask(const PreDownloadInfo& info) noexcept {
    if (info.replacesFinishedTaskId < 0 || !m_pFinishFolder) return;
    CComPtr<ITask> item;
    if (m_pFinishFolder->GetItemByChannelId(info.channelId, &item) != S_OK || !item) return;
    long taskId = -1;
    item->get_taskIdInDb(&taskId);
    if (taskId != info.replacesFinishedTaskId) return;  // the person removed it meanwhile
    DebugTrace(L"[DownloadMgr]download again: the finished task gives way, channelId=%d", info.channelId);
    // The local pointer keeps the task alive while its file, its set entry and its place in the
    // folder go. The stored row is dealt with in StorePreDownloadRecord, which writes the new row
    // in its place.
    item->DeleteFile();
    m_setFinish.erase(info.channelId);
    m_pFinishFolder->RemoveTask(info.channelId, 0);
}
