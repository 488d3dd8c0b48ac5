// The task rows the manager writes, and downloading tasks made from pre-download records.
#include "download/KyDownloadTaskMgr.h"

#include <cstdio>

#include "download/DownloadingTask.h"
#include "download/TaskStep.h"
#include "host/IKyPlayOption.h"
#include "platform/DebugTrace.h"

namespace {
// Builds task rows from pre-download records and existing tasks, writes them to the store, and
// creates the task object for a pre-download record. StorePreDownloadRecord puts the new id,
// creation time and initial step into the record, and CreateTaskFromPreDownloadInfo reads them
// from there, so storing comes first. InsertDownloadingRecord and InsertFinishedRecord write rows
// from data the caller already has. A successful write adds the channel to m_setDownloading or
// m_setFinish, and exceptions in the writers become return values.
constexpr long kErrDownloadDisabled = 0x10007;
constexpr wchar_t kAlreadyQueued[] = L"该节目已在下载队列中!";

std::wstring FromBstr(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// Takes the getter as a member pointer so that one helper serves all text properties. The getter's
// result is ignored; a value left null reads as empty text.
std::wstring ReadBstr(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    CComBSTR value;
    (task->*get)(&value);
    return FromBstr(value);
}
}  // namespace

std::wstring CKyDownloadTaskMgr::FormatLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t text[64];
    // Parts after the year are padded to two digits, so hour 9 is written as 09 and the texts sort
    // in order of time.
    swprintf(text, 64, L"%d-%02d-%02d-%02d-%02d-%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// More than a test: on a match it also informs the person, releases the requested download info
// and closes the dialog, so callers only have to return. The store reports -1 when there is no
// match.
bool CKyDownloadTaskMgr::IsDuplicateDownloading(long channelId, long catalogId) noexcept {
    if (m_taskStore.GetDownloadingTaskId(channelId, catalogId) == -1) return false;
    long answer = 0;
    showTipDlg(1, 1, CComBSTR(kAlreadyQueued), &answer);
    ReleaseKyPDownloadInfo(channelId);
    CloseNewDownloadDialog(channelId);
    return true;
}

// Folds the result into yes or no, so a duplicate (S_FALSE) counts as not inserted.
bool CKyDownloadTaskMgr::InsertPreDownloadRecord(PreDownloadInfo* info) noexcept {
    return StorePreDownloadRecord(info) == S_OK;
}

// S_OK means stored and S_FALSE a duplicate the person was already told about; the rest are
// failures. Callers must compare with S_OK, as SUCCEEDED also accepts the duplicate.
HRESULT CKyDownloadTaskMgr::StorePreDownloadRecord(PreDownloadInfo* info) noexcept {
    if (!info) return E_POINTER;
    if (!m_bStoreOpen) return E_UNEXPECTED;
    try {
        if (IsDuplicateDownloading(info->channelId, info->catalogId)) return S_FALSE;
        const int id = m_taskStore.NextTaskId();
        if (id <= 0) {
            DebugTrace(L"[DownloadMgr]new task id <0, add to sqlite fail.");
            return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        }
        // The id and time are put into the record before the write, so they stay there even if the
        // write fails.
        info->taskIdInDb = id;
        info->createTime = FormatLocalTime();

        TaskInfoRecord row;
        row.TaskId = id;
        row.ChannelId = info->channelId;
        row.CatalogId = info->catalogId;
        // fileSize is a double and the cast drops the fraction: 1536.7 is stored as 1536.
        row.Size = static_cast<long long>(info->fileSize);
        row.CompSize = 0;
        row.UsedTime = 0;
        row.IsCompleted = 0;
        row.IntField0 = info->channelType;
        row.IntField1 = info->errorCode == kErrDownloadDisabled ? 1 : 0;
        row.IntField2 = info->infoValid ? 1 : 0;
        row.IntField3 = info->startMode;
        row.IntField4 = info->ft;
        row.IntField5 = info->selFt;
        row.IntField6 = info->vtp;
        row.IntField7 = info->hjId;
        // The play option is asked only if the record has no hjId of its own; if it cannot answer,
        // the field stays 0.
        if (row.IntField7 == 0 && info->playOption) {
            CComQIPtr<IKyPlayOption> option(info->playOption);
            long collectionId = 0;
            if (option && SUCCEEDED(option->GetCollectionId(&collectionId))) row.IntField7 = collectionId;
        }
        row.IntField8 = info->openEpg ? 1 : 0;
        row.Name = FromBstr(info->userName);
        row.TextField0 = FromBstr(info->origName);
        row.TextField1 = FromBstr(info->hjName);
        row.DownDir = FromBstr(info->savePath);
        row.CreateTime = info->createTime;
        row.Format = 0;
        if (info->infoValid) {
            long running = 0, paused = 0, waiting = 0, failed = 0;
            CountTasksByState(&running, &paused, &waiting, &failed);
            // This download is not in the count yet, so the comparison is strict: with a limit of
            // 3, two running tasks let it begin and three make it wait.
            info->initialStep = running < ReadMaxDownloader() ? kTaskStepBegun : kTaskStepWaiting;
        } else {
            // Without valid info the row is still written, but as failed, so it takes no running
            // slot.
            info->initialStep = kTaskStepFailed;
        }
        // The store has its own state numbers; InitFromSqlite converts them back with
        // TaskStepFromDownState.
        row.DownState = DownStateFromTaskStep(info->initialStep);
        DebugTrace(L"[DownloadMgr]Sqlite taskId=%d, channelId=%d", id, info->channelId);
        // A download of a finished programme again takes the place of its finished row.
        const bool stored = info->replacesFinishedTaskId >= 0 ? m_taskStore.ReplaceRow(info->replacesFinishedTaskId, row)
                                                              : m_taskStore.Insert(row);
        if (!stored) return m_taskStore.LastWriteFailure();
        // Reached only after the row is written, so a failed write leaves no channel in the set
        // without a row.
        m_setDownloading.insert(info->channelId);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Reads what both kinds of task have in common. CompSize, IsCompleted, DownState and Format are
// left for the caller, since they depend on whether the row is for a downloading or a finished
// task.
TaskInfoRecord CKyDownloadTaskMgr::ReadTaskRecord(ITask* task) {
    TaskInfoRecord row;
    long value = 0;
    LONGLONG size = 0;
    VARIANT_BOOL epg = VARIANT_FALSE;
    task->get_taskIdInDb(&value); row.TaskId = value;
    task->get_channelId(&value); row.ChannelId = value;
    task->get_catalogId(&value); row.CatalogId = value;
    task->get_fileSize(&size); row.Size = size;
    task->get_costTime(&value); row.UsedTime = value;
    task->get_channelType(&value); row.IntField0 = value;
    task->get_disableDownload(&value); row.IntField1 = value;
    task->get_playInfoState(&value); row.IntField2 = value;
    task->get_startMode(&value); row.IntField3 = value;
    task->get_ft(&value); row.IntField4 = value;
    // The variable is shared by the getters and still holds ft here; without the reset, a failing
    // get_selFt would store ft as selFt.
    value = -1;
    task->get_selFt(&value); row.IntField5 = value;
    task->get_vtp(&value); row.IntField6 = value;
    task->get_hjId(&value); row.IntField7 = value;
    task->get_openEpg(&epg); row.IntField8 = epg == VARIANT_TRUE ? 1 : 0;
    row.Name = ReadBstr(task, &ITask::get_userName);
    row.TextField0 = ReadBstr(task, &ITask::get_origName);
    row.TextField1 = ReadBstr(task, &ITask::get_hjName);
    row.DownDir = ReadBstr(task, &ITask::get_savePath);
    row.CreateTime = ReadBstr(task, &ITask::get_createTime);
    return row;
}

// Uses the id the task already carries instead of drawing a new one, so taskIdInDb must be set
// before the call.
bool CKyDownloadTaskMgr::InsertDownloadingRecord(IDownloadingTask* task) noexcept {
    if (!m_bStoreOpen || !task) return false;
    try {
        long channelId = 0, catalogId = 0;
        task->get_channelId(&channelId);
        task->get_catalogId(&catalogId);
        if (IsDuplicateDownloading(channelId, catalogId)) return false;
        TaskInfoRecord row = ReadTaskRecord(task);
        LONGLONG current = 0;
        task->get_currentSize(&current);
        row.CompSize = current;
        row.IsCompleted = 0;
        row.DownState = 1;
        row.Format = 0;
        DebugTrace(L"[DownloadMgr]Sqlite taskId=%d, channelId=%d", row.TaskId, channelId);
        if (!m_taskStore.Insert(row)) return false;
        m_setDownloading.insert(channelId);
        return true;
    } catch (...) {
        return false;
    }
}

// The row is taken by value, so the changes below do not reach the caller. It gets a fresh id even
// when it replaces another row, and the caller must go on with the returned id; -1 means nothing
// was stored.
int CKyDownloadTaskMgr::InsertFinishedRecord(TaskInfoRecord row, int replaceTaskId) noexcept {
    if (!m_bStoreOpen) return -1;
    try {
        const int id = m_taskStore.NextTaskId();
        if (id <= 0) return -1;
        row.TaskId = id;
        // A finished file is complete, so the completed size is set to the full size whatever the
        // row brought along.
        row.CompSize = row.Size;
        row.IsCompleted = 1;
        row.IntField1 = 0;
        row.IntField2 = 1;
        row.DownState = 1;
        row.Format = 0;
        // Zero and above names the row to replace; a negative id asks for a plain insert.
        const bool stored = replaceTaskId >= 0 ? m_taskStore.ReplaceRow(replaceTaskId, row) : m_taskStore.Insert(row);
        if (!stored) return -1;
        m_setFinish.insert(row.ChannelId);
        return id;
    } catch (...) {
        return -1;
    }
}

// On success the caller owns the reference in out and must release it; on failure out is not
// written. The task is neither added to a folder nor started here.
bool CKyDownloadTaskMgr::CreateTaskFromPreDownloadInfo(PreDownloadInfo* info, IDownloadingTask** out) noexcept {
    if (!info || !out) return false;
    CComObject<CDownloadingTask>* object = nullptr;
    if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&object))) return false;
    CComPtr<IDownloadingTask> task(object);
    object->put_taskType(kTaskTypeDownloading);
    task->put_taskIdInDb(info->taskIdInDb);
    task->put_channelId(info->channelId);
    task->put_catalogId(info->catalogId);
    task->put_fileSize(static_cast<LONGLONG>(info->fileSize));
    task->put_fileFmt(1);
    task->put_channelType(info->channelType);
    task->put_origName(info->origName);
    task->put_userName(info->userName);
    task->put_savePath(info->savePath);
    task->put_createTime(CComBSTR(info->createTime.c_str()));
    task->put_hjId(info->hjId);
    task->put_hjType(info->hjType);
    task->put_hjName(info->hjName);
    task->put_startMode(info->startMode);
    task->put_playInfoState(info->playInfoState);
    task->put_preState(info->initialStep);
    // Both states start from the step chosen when the record was stored, so the task and its row
    // agree.
    task->put_curState(info->initialStep);
    task->put_disableDownload(info->errorCode == kErrDownloadDisabled ? 1 : 0);
    task->put_ft(info->ft);
    task->put_selFt(info->selFt);
    task->put_vtp(info->vtp);
    task->put_hjId(info->hjId);
    task->put_openEpg(info->openEpg ? VARIANT_TRUE : VARIANT_FALSE);
    task->put_ClientType(info->clientType);
    task->put_VVId(info->vvid);
    // The play option goes only to a task that is to begin at once; a waiting or failed one is
    // created without it.
    if (info->initialStep == kTaskStepBegun && info->playOption) {
        task->put_tkCount(static_cast<long>(info->tkCount));
        task->put_PlayOption(info->playOption);
    }
    *out = task.Detach();
    return true;
}

