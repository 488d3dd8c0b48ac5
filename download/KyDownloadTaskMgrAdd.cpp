// Adding downloads: the duplicate questions, the new-download dialog path (downloadChannel,
// downloadChannelEx and the dialog's answer) and prepared tasks (downloadChannel2).
#include "download/KyDownloadTaskMgr.h"

#include <shlwapi.h>

#include "download/PathUtil.h"
#include "download/StatisticsReports.h"
#include "download/TaskStep.h"
#include "host/IFilePath.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/Barrier.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kReplaceDownloadingQuestion[] = L"任务队列中已存在,您要重新开始下载这个节目吗？";
constexpr wchar_t kReplaceFinishedQuestion[] = L"重新下载会删除本地文件,确定要重新下载吗？";
constexpr wchar_t kLoginTip[] = L"您需要登录后才能下载此视频";
constexpr wchar_t kFileExtension[] = L".MP4";
// The error code for which ConfirmNewDownload asks for the download information again once the
// user is a VIP.
constexpr long kErrNeedVip = 0x10004;
// Part of the array type that OpenNewDownloadDialog takes, so the argument list and the count
// given to the script cannot drift apart.
constexpr UINT kAddDownloadTaskArgs = 11;

// Takes the length from the BSTR itself, so embedded null characters survive; a null BSTR becomes
// an empty string.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// The host's legal file name for name; name itself when the service is missing or gives none.
std::wstring LegalFileName(BSTR name) {
    if (!name || !SysStringLen(name)) return std::wstring();
    CComPtr<IFilePath> files;
    if (SUCCEEDED(GetHostService(kFilePathContract, &files)) && files) {
        CComBSTR legal;
        if (SUCCEEDED(files->GetLegalFileName(name, &legal)) && legal.Length()) return Text(legal);
    }
    return Text(name);
}

// "AddDwonloadTask" on the main window; args in script order. Its result is not used.
void OpenNewDownloadDialog(IDispatch* window, CComVariant (&args)[kAddDownloadTaskArgs]) {
    CComVariant result;
    InvokeScriptMember(window, L"AddDwonloadTask", DISPATCH_METHOD, args, kAddDownloadTaskArgs, &result);
}

}  // namespace

// Works in two passes, first the questions and then the changes. A channel can be in both sets and
// then gets both questions. S_OK with *replacesFinishedTaskId still -1 means that there is no
// finished task for the new row to replace.
HRESULT CKyDownloadTaskMgr::ConfirmReplaceDuplicate(long channelId, BSTR name, bool collection,
                                                    long* replacesFinishedTaskId) noexcept {
    *replacesFinishedTaskId = -1;
    const bool downloading = m_setDownloading.count(channelId) != 0;
    const bool finished = m_setFinish.count(channelId) != 0;
    if (downloading) {
        DebugTrace(collection ? L"[DownloadMgr]当前合集节目正在下载中channelId=%d" : L"[DownloadMgr]当前节目正在下载中channelId=%d",
                   channelId);
        // Starting at 0 makes a dialog that gives no answer count as a refusal.
        long answer = 0;
        ShowTipDialog(1, 0, CComBSTR(kReplaceDownloadingQuestion), name, &answer);
        if (answer == 0) return S_FALSE;
    }
    if (finished) {
        DebugTrace(collection ? L"[DownloadMgr]当前合集节目已在完成列表中...channelId=%d"
                              : L"[DownloadMgr]当前节目已在完成列表中...channelId=%d",
                   channelId);
        long answer = 0;
        showTipDlg(1, 0, CComBSTR(kReplaceFinishedQuestion), &answer);
        if (answer == 0) return S_FALSE;
    }
    // Every question was answered yes: only now is anything removed, so a refusal of the
    // second question leaves the running task as it was.
    if (downloading) {
        // Remembers that a running task was given up for this download. If the dialog is then
        // cancelled, newDownloadCallBack uses the flag to begin a waiting task instead.
        m_bReDownload = true;
        DebugTrace(collection ? L"[DownloadMgr]用户选择重新下载该合集节目，先停止下载,删除记录和文件,然后重新开始下载"
                              : L"[DownloadMgr]用户选择重新下载，先停止下载,删除记录和文件,然后重新开始下载");
        const HRESULT removed = RemoveTaskByChannelId(channelId, VARIANT_TRUE);
        if (FAILED(removed)) {
            m_bReDownload = false;  // the running task stays, and no dialog opens
            return removed;
        }
    }
    if (finished) {
        DebugTrace(L"[DownloadMgr]用户选择重新下载已完成的该节目，删除记录和文件后重新开始下载");
        // The new row replaces the finished one in the store, and the finished task and its
        // file go once the new task exists (DropReplacedFinishedTask): a store that refuses
        // the row or a cancelled dialog loses nothing.
        CComPtr<ITask> item;
        // The finished task is only looked up here, not removed. With a task id of 12, the caller
        // receives 12 and passes it on in PreDownloadInfo; if the folder no longer has the task,
        // -1 stays and no row is replaced.
        if (m_pFinishFolder && m_pFinishFolder->GetItemByChannelId(channelId, &item) == S_OK && item) {
            long taskId = -1;
            item->get_taskIdInDb(&taskId);
            *replacesFinishedTaskId = taskId;
        }
    }
    return S_OK;
}

// The first half of a download through the dialog: settle duplicates, request the download
// information, keep a record for the channel and open the dialog. No task is created here; that
// happens in ConfirmNewDownload when the dialog's answer reaches newDownloadCallBack. S_OK
// therefore does not mean that a download exists.
HRESULT CKyDownloadTaskMgr::RequestNewDownload(const NewDownloadRequest& r) noexcept {
    if (!m_pDownloadingFolder) return S_FALSE;  // ReleaseDownloadMgr ended the manager's work
    long replacesFinishedTaskId = -1;
    const HRESULT confirmed = ConfirmReplaceDuplicate(r.channelId, r.name, false, &replacesFinishedTaskId);
    if (confirmed != S_OK) return confirmed;
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return S_OK;

    std::wstring savePath;
    LoadDefaultSavePath(&savePath);
    const long startMode = GetStartMode();
    CComBSTR clientType, vvid;
    // Comes before the record is filled because it supplies the client type and vvid that the
    // record keeps. If it fails, no record is stored and no dialog opens.
    if (!RequestKyPDownloadInfo(r.channelId, r.catalogId, startMode, r.openEpg, &clientType, &vvid, 0))
        return S_FALSE;

    PreDownloadInfo info;
    info.channelId = r.channelId;
    info.catalogId = r.catalogId;
    info.origName = r.name;
    info.channelType = r.channelType;
    info.startMode = startMode;
    info.openEpg = r.openEpg;
    info.clientType = clientType;
    info.vvid = vvid;
    info.replacesFinishedTaskId = replacesFinishedTaskId;
    // A plain request leaves these fields at the defaults of PreDownloadInfo.
    if (r.extended) {
        info.ft = r.ft;
        info.selFt = r.selFt;
        info.vtp = r.vtp;
        info.hjName = r.hjName;
        info.hjId = r.hjId;
    }
    // Must be in the map before the dialog opens: the answer carries only the channel id, and
    // ConfirmNewDownload does nothing when it finds no record. A record left from an earlier
    // request for the same channel is overwritten.
    m_mapPreDownloadInfo[r.channelId] = info;
    DebugTrace(L"[Ch_Download]尝试下载Dt,Drag,弹出新建框 taskId=%d, channelId=%d, catalogId=%d, name=%s, defaultSavePath=%s",
               r.channelId, r.channelId, r.catalogId, r.name ? r.name : L"", m_strDefaultSavePath.c_str());

    std::wstring folderName;
    CComPtr<IPassport> passport;
    if (r.extended) {
        folderName = LegalFileName(r.hjName);
        GetHostService(kPassportContract, &passport);
        if (passport) passport->SetLoginTip(CComBSTR(kLoginTip));
    }
    const std::wstring id = std::to_wstring(r.channelId);
    // The script takes these by position, so their order must not change. The channel type is read
    // as bits: in a plain request, type 3 gives true and "2", while type 1 gives true and "0". An
    // extended request passes vtp in place of that text. selFt counts only with a positive ft, so
    // ft 0 with selFt 5 still passes -1.
    CComVariant args[kAddDownloadTaskArgs] = {
        CComVariant(r.extended ? r.hjId : 0L),
        CComVariant(folderName.c_str()),
        CComVariant(r.name ? r.name : L""),
        CComVariant(savePath.c_str()),
        CComVariant(r.name ? r.name : L""),
        CComVariant(id.c_str()),
        CComVariant(kFileExtension),
        CComVariant((r.channelType & 1) != 0),
        r.extended ? CComVariant(r.vtp) : CComVariant((r.channelType & 2) ? L"2" : L"0"),
        CComVariant(r.extended ? r.ft : 0L),
        CComVariant(r.extended && r.ft > 0 ? r.selFt : -1L),
    };
    OpenNewDownloadDialog(window, args);
    if (passport) {
        CComBSTR tip;
        passport->GetLoginTip(&tip);
    }
    return S_OK;
}

// The plain form of the request. The collection name is not used, and because extended stays
// false, the dialog gets the fixed values for the fields that only downloadChannelEx fills.
STDMETHODIMP CKyDownloadTaskMgr::downloadChannel(long aChannelId, long aCatalogId, BSTR bstrName, long aChannelType,
                                                 BSTR) {
    return platform::ComBarrier([&]() -> HRESULT {
        NewDownloadRequest r;
        r.channelId = aChannelId;
        r.catalogId = aCatalogId;
        r.name = bstrName;
        r.channelType = aChannelType;
        return RequestNewDownload(r);
    });
}

STDMETHODIMP CKyDownloadTaskMgr::downloadChannelEx(long aChannelId, long aCatalogId, BSTR bstrName, long aChannelType,
                                                   BSTR bstrHjName, long aFt, long aReserved0, long aReserved1,
                                                   BSTR bstrReserved0, BSTR bstrReserved1) {
    return platform::ComBarrier([&]() -> HRESULT {
        NewDownloadRequest r;
        r.extended = true;
        r.channelId = aChannelId;
        r.catalogId = aCatalogId;
        r.name = bstrName;
        r.channelType = aChannelType;
        r.hjName = bstrHjName;
        r.ft = aFt;
        // The reserved parameters carry real values: the two numbers are selFt and vtp, and the
        // two strings are hjId and openEpg.
        r.selFt = aReserved0;
        r.vtp = aReserved1;
        // The length test also covers a null string, which _wtol must not be given. L"42" gives
        // 42; text that does not start with a number gives 0.
        r.hjId = SysStringLen(bstrReserved0) ? _wtol(bstrReserved0) : 0;
        // Reduced to 0 or 1: L"5" gives 1, while L"0", an empty string or null gives 0.
        r.openEpg = SysStringLen(bstrReserved1) && _wtol(bstrReserved1) != 0 ? 1 : 0;
        return RequestNewDownload(r);
    });
}

// Adds a download from a task that already carries its values, without the dialog. The record
// therefore lives only in this call and never enters m_mapPreDownloadInfo. The out pointer is
// cleared first, so the caller sees null on each refusal or failure before the task is made.
STDMETHODIMP CKyDownloadTaskMgr::downloadChannel2(ITask* pTask, IDownloadingTask** pDownloadingTask) {
    if (pDownloadingTask) *pDownloadingTask = nullptr;
    if (!pTask || !pDownloadingTask) return E_POINTER;
    if (!m_pDownloadingFolder) return S_FALSE;  // ReleaseDownloadMgr ended the manager's work
    return platform::ComBarrier([&]() -> HRESULT {
        PreDownloadInfo info;
        VARIANT_BOOL openEpg = VARIANT_FALSE;
        pTask->get_channelId(&info.channelId);
        pTask->get_catalogId(&info.catalogId);
        pTask->get_channelType(&info.channelType);
        pTask->get_origName(&info.origName);
        pTask->get_hjName(&info.hjName);
        pTask->get_savePath(&info.savePath);
        pTask->get_startMode(&info.startMode);
        pTask->get_ft(&info.ft);
        pTask->get_selFt(&info.selFt);
        pTask->get_hjId(&info.hjId);
        pTask->get_ClientType(&info.clientType);
        pTask->get_VVId(&info.vvid);
        pTask->get_openEpg(&openEpg);
        // Refused before anyone is asked: the downloader could not make its working files.
        if (info.savePath.Length() > kMaxTargetPathLength) {
            DebugTrace(L"[DownloadMgr]hj task refused: its save path of %d characters is too long, channelId=%d",
                       static_cast<int>(info.savePath.Length()), info.channelId);
            return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        }
        const HRESULT confirmed =
            ConfirmReplaceDuplicate(info.channelId, info.origName, true, &info.replacesFinishedTaskId);
        if (confirmed != S_OK) return confirmed;

        // There is no dialog to choose a file name, so it is made from the original name: "News"
        // becomes "News.MP4".
        info.userName = info.origName;
        info.userName.Append(kFileExtension);
        info.openEpg = openEpg == VARIANT_TRUE ? 1 : 0;
        // The row is stored before the task is made. A refusal by the store thus returns with no
        // new task and with the finished one, if any, still in its folder.
        const HRESULT stored = StorePreDownloadRecord(&info);
        if (stored != S_OK) {
            DebugTrace(L"[DownloadMgr]hj task not stored, channelId=%d (0x%08X)", info.channelId,
                       static_cast<unsigned>(stored));
            return stored;
        }
        CComPtr<IDownloadingTask> task;
        if (!CreateTaskFromPreDownloadInfo(&info, &task) || !task) {
            DebugTrace(L"[DownloadMgr]generate hj downloadingtask failed.");
            return E_OUTOFMEMORY;
        }
        // Gives the caller a reference of its own, besides the one the local pointer holds.
        task.CopyTo(pDownloadingTask);
        // Waits until the new row and the new task both exist, since from here the finished task
        // and its file are given up.
        DropReplacedFinishedTask(info);
        DebugTrace(L"[DownloadMgr]AddTask and StartDwonload if dt, drag was setted.");
        m_pDownloadingFolder->AddTask(task);
        // Set after the task has joined the folder. This method does not begin the download; the
        // task is left paused for a later BeginDownload.
        task->SetDownloadingStep(kTaskStepPaused);
        ReportStartDownload(task);
        return S_OK;
    });
}

// Receives the dialog's answer for a channel. Anything other than VARIANT_TRUE counts as a cancel,
// which drops both the information request and the record that RequestNewDownload made.
STDMETHODIMP CKyDownloadTaskMgr::newDownloadCallBack(long aChannelId, VARIANT_BOOL vbOk, BSTR bstrSavePath,
                                                     long aSelFt, VARIANT_BOOL vbAutoCreateFolder) {
    return platform::ComBarrier([&]() -> HRESULT {
        DebugTrace(L"[DownloadMgr]NewDialog return, channelId=%d", aChannelId);
        if (vbOk != VARIANT_TRUE) {
            DebugTrace(L"[DownloadMgr]NewDialog failed.channelId=%d, release kyp downloadobj and delete PreDownloadInfo",
                       aChannelId);
            ReleaseKyPDownloadInfo(aChannelId);
            m_mapPreDownloadInfo.erase(aChannelId);
            // The running task was removed before the dialog opened and nothing will take its
            // place now, so a waiting task gets the chance to start.
            if (m_bReDownload) {
                BeginNextWaitTask();
                m_bReDownload = false;
            }
            return S_OK;
        }
        // The new download takes the place of the removed one, so no waiting task is begun on its
        // behalf.
        m_bReDownload = false;
        DebugTrace(L"[DownloadMgr]NewDialog return success.channelId=%d", aChannelId);
        return ConfirmNewDownload(aChannelId, bstrSavePath, aSelFt, vbAutoCreateFolder);
    });
}

// The second half of a download through the dialog: completes the record with the person's
// choices, checks privileges, stores the row and then makes the task. The record leaves the map
// once the task exists or the store has failed; the other early returns leave it there.
HRESULT CKyDownloadTaskMgr::ConfirmNewDownload(long channelId, BSTR savePath, long selFt,
                                               VARIANT_BOOL autoCreateFolder) {
    auto it = m_mapPreDownloadInfo.find(channelId);
    // No record means that the channel was cancelled or already confirmed, so a repeated answer is
    // harmless and creates no second task.
    if (it == m_mapPreDownloadInfo.end()) return S_OK;
    if (!m_pDownloadingFolder) return S_FALSE;  // ReleaseDownloadMgr ended the manager's work

    // A save path whose working files would not fit the path limit is refused rather than cut.
    const std::wstring path = Text(savePath);
    const size_t slash = path.find_last_of(L"\\/");
    if (path.size() > kMaxTargetPathLength) {
        DebugTrace(L"[DownloadMgr]NewDialog save path refused, channelId=%d", channelId);
        // The record is still untouched at this point, so another answer for the same channel can
        // bring a shorter path.
        return E_INVALIDARG;
    }
    it->second.savePath = path.c_str();
    // The part after the last slash, of either kind, is the file name; a path without a slash is
    // used whole.
    it->second.userName = (slash == std::wstring::npos ? path : path.substr(slash + 1)).c_str();
    it->second.selFt = selFt;

    wchar_t folder[MAX_PATH];
    wcscpy_s(folder, path.c_str());
    PathRemoveFileSpecW(folder);
    // With a folder made for this download, the default has to be the folder above it, or later
    // downloads would be offered the inside of this one. For D:\Video\Show\Ep1.MP4 the folder is
    // D:\Video\Show, and the second cut leaves D:\Video.
    if (autoCreateFolder == VARIANT_TRUE) {
        const size_t n = wcslen(folder);
        // With a trailing backslash, the next call would remove only that backslash and not the
        // last folder name.
        if (n && folder[n - 1] == L'\\') folder[n - 1] = 0;
        PathRemoveFileSpecW(folder);
    }
    StoreDefaultSavePath(folder);

    // A copy, because the map entry is erased below while DropReplacedFinishedTask still needs the
    // values. Changes made to it from here on do not reach the entry in the map.
    PreDownloadInfo info = it->second;
    // Only a user who is not a VIP goes through the privilege check. For a VIP, the other branch
    // handles information that was refused with kErrNeedVip, for instance because the login came
    // while the dialog was open, by requesting it again.
    if (!m_bVip) {
        if (!CheckPreDownloadPrivilege(&info)) {
            DebugTrace(L"[DownloadMgr]priviledge is not enough");
            return S_FALSE;
        }
    } else if (!info.infoValid && info.errorCode == kErrNeedVip) {
        DebugTrace(L"[DownloadMgr]Now user login vip succeed,and the task is constructed. try to download dt,drag again.");
        RequestKyPDownloadInfo(info.channelId, info.catalogId, info.startMode, info.openEpg, nullptr, nullptr, 0);
        info.infoValid = true;
        info.errorCode = 0;
    }
    const HRESULT stored = StorePreDownloadRecord(&info);
    if (stored != S_OK) {
        DebugTrace(L"[DownloadMgr]Add task to Sqlite failed. (0x%08X)", static_cast<unsigned>(stored));
        // As for a cancelled dialog: the request and the record go, a finished task stays.
        if (FAILED(stored)) {
            ReleaseKyPDownloadInfo(channelId);
            m_mapPreDownloadInfo.erase(channelId);
        }
        return stored;
    }
    CComPtr<IDownloadingTask> task;
    if (!CreateTaskFromPreDownloadInfo(&info, &task) || !task) {
        DebugTrace(L"[DownloadMgr]generate downloadingtask failed.");
        return E_OUTOFMEMORY;
    }
    // From here a second answer for this channel finds no record and ends at the top of this
    // method.
    m_mapPreDownloadInfo.erase(channelId);
    DropReplacedFinishedTask(info);
    DebugTrace(L"[DownloadMgr]AddTask and StartDwonload if dt, drag was setted.");
    m_pDownloadingFolder->AddTask(task);
    long step = 0;
    task->get_curState(&step);
    // A task that has already failed keeps that step instead of being turned into a paused one.
    // Any other task without enough privilege stays in the folder, but paused.
    if (step != kTaskStepFailed && !CheckTaskPrivilege(task)) {
        DebugTrace(L"[DownloadMgr]Privilege is not enough, set step to be pause.");
        task->PauseDownload(VARIANT_FALSE);
    }
    ReportStartDownload(task);
    return S_OK;
}
