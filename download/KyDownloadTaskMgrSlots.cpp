// Download slots, waiting tasks, completion of a download and removal of task rows.
#include "download/KyDownloadTaskMgr.h"

#include "download/FinishTask.h"
#include "download/TaskStep.h"
#include "host/IChannelManagerFactory.h"
#include "module/HostServices.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";
constexpr int kDefaultMaxDownloader = 3;
constexpr int kUpperMaxDownloader = 5;

std::wstring ReadString(ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    CComBSTR value;
    (task->*get)(&value);
    return value.Length() ? std::wstring(value, value.Length()) : std::wstring();
}
}  // namespace

int CKyDownloadTaskMgr::ReadMaxDownloader() noexcept {
    int result = kDefaultMaxDownloader;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        DWORD type = 0, value = 0, size = sizeof(value);
        if (RegQueryValueExW(key, L"UPLIMIT", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS && type == REG_DWORD) {
            result = value == 0 ? 1 : value > kUpperMaxDownloader ? kUpperMaxDownloader : static_cast<int>(value);
        }
        RegCloseKey(key);
    }
    m_nMaxDownloader = result;
    return result;
}

void CKyDownloadTaskMgr::WriteMaxDownloader(long max) noexcept {
    m_nMaxDownloader = static_cast<int>(max);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(max);
    RegSetValueExW(key, L"UPLIMIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

std::vector<CComPtr<IDownloadingTask>> CKyDownloadTaskMgr::DownloadingTasks() noexcept {
    std::vector<CComPtr<IDownloadingTask>> tasks;
    if (!m_pDownloadingFolder) return tasks;
    long count = 0;
    m_pDownloadingFolder->get_length(&count);
    try {
        tasks.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (long i = 0; i < count; ++i) {
            CComPtr<ITask> item;
            if (m_pDownloadingFolder->get_item(i, &item) != S_OK || !item) continue;
            CComQIPtr<IDownloadingTask> task(item);
            if (task) tasks.emplace_back(task.p);
        }
    } catch (...) {
        tasks.clear();
    }
    return tasks;
}

bool CKyDownloadTaskMgr::CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept {
    if (!m_pDownloadingFolder) return false;
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) {
        long step = 0;
        if (FAILED(task->get_curState(&step))) continue;
        if (TaskStepIsRunning(step)) ++*running;
        else if (step == kTaskStepPaused) ++*paused;
        else if (step == kTaskStepFailed) ++*failed;
        else if (step == kTaskStepWaiting) ++*waiting;
    }
    return true;
}

bool CKyDownloadTaskMgr::BeginNextWaitTask() noexcept {
    if (!m_bAutoBegin) {
        DebugTrace(L"[DownloadMgr]-------current setting: not auto begin next wait task.");
        return false;
    }
    if (!m_pDownloadingFolder) return false;
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) {
        long step = 0, channelId = 0;
        if (FAILED(task->get_curState(&step)) || step != kTaskStepWaiting) continue;
        task->get_channelId(&channelId);
        DebugTrace(L"[DownloadMgr]begin next wait task succeed. channelId=%d", channelId);
        const HRESULT hr = task->BeginDownload();
        // A task the privilege check refused stays waiting with S_FALSE while the slot is
        // still free: the next waiting task gets it, so one refused task cannot hold up the
        // others. A task that waits for want of a slot ends the walk.
        CComPtr<ITask> still;
        const bool inFolder = m_pDownloadingFolder->GetItemByChannelId(channelId, &still) == S_OK && still;
        long after = 0;
        task->get_curState(&after);
        if (hr == S_FALSE && inFolder && after == kTaskStepWaiting) continue;
        return true;
    }
    return false;
}

bool CKyDownloadTaskMgr::RemoveFromSqlite(ITask* task) noexcept {
    if (!task) return false;
    long type = 0, taskId = -1, channelId = 0;
    task->get_taskType(&type);
    DebugTrace(L"[DownloadMgr]try to Remove from Sqlite");
    if (type != 1 && type != 2) {
        DebugTrace(L"[DownloadMgr]Remove from Sqlite fail");
        return false;
    }
    task->get_taskIdInDb(&taskId);
    task->get_channelId(&channelId);
    if (type == 1) {
        m_setDownloading.erase(channelId);
        if (m_bStoreOpen) {
            if (m_taskStore.Delete(taskId))
                DebugTrace(L"[DownloadMgr]succeed delete downloading item from sqlite and m_setDownloading, taskIdInDb=%d, channelId=%d", taskId, channelId);
            else
                DebugTrace(L"[DownloadMgr]fail to delete downloading item from sqlite and m_setDownloading, taskIdInDb=%d, channelId=%d", taskId, channelId);
        }
    } else {
        m_setFinish.erase(channelId);
        if (m_bStoreOpen) m_taskStore.Delete(taskId);
        DebugTrace(L"[DownloadMgr]delete finish item from sqlite and m_setFinish, taskIdInDb=%d, channelId=%d", taskId, channelId);
    }
    return true;
}

bool CKyDownloadTaskMgr::OnTaskDownloadOk(IDownloadingTask* task) noexcept {
    if (!task) return false;
    CComPtr<IDownloadingTask> hold(task);  // the folder's removal below may drop the last other reference
    long channelId = 0;
    task->get_channelId(&channelId);
    if (m_pFinishFolder) {
        long taskId = -1, catalogId = 0, costTime = 0, fileFmt = 0, channelType = 0, startMode = 0, ft = 0,
             selFt = -1, vtp = 0, hjId = 0;
        LONGLONG fileSize = 0;
        VARIANT_BOOL openEpg = VARIANT_FALSE;
        task->get_taskIdInDb(&taskId);
        task->get_catalogId(&catalogId);
        task->get_costTime(&costTime);
        task->get_fileSize(&fileSize);
        task->get_fileFmt(&fileFmt);
        task->get_channelType(&channelType);
        task->get_startMode(&startMode);
        task->get_ft(&ft);
        task->get_selFt(&selFt);
        task->get_vtp(&vtp);
        task->get_hjId(&hjId);
        task->get_openEpg(&openEpg);
        std::wstring origName, userName, savePath, createTime, hjName, finishTime;
        try {
            origName = ReadString(task, &ITask::get_origName);
            userName = ReadString(task, &ITask::get_userName);
            savePath = ReadString(task, &ITask::get_savePath);
            createTime = ReadString(task, &ITask::get_createTime);
            hjName = ReadString(task, &ITask::get_hjName);
            finishTime = FormatLocalTime();
        } catch (...) {
            DebugTrace(L"[DownloadMgr]download ok, out of memory reading the task");
            return false;
        }

        CComObject<CFinishTask>* finish = nullptr;
        if (FAILED(CComObject<CFinishTask>::CreateInstance(&finish))) {
            DebugTrace(L"[DownloadMgr]downlaod ok, create finish object fail.");
            return false;
        }
        CComPtr<IFinishTask> finished(finish);
        finished->put_taskType(2);
        finished->put_channelId(channelId);
        finished->put_catalogId(catalogId);
        finished->put_fileSize(fileSize);
        finished->put_fileFmt(fileFmt);
        finished->put_costTime(costTime);
        finished->put_channelType(channelType);
        finished->put_origName(CComBSTR(origName.c_str()));
        finished->put_userName(CComBSTR(userName.c_str()));
        finished->put_savePath(CComBSTR(savePath.c_str()));
        finished->put_createTime(CComBSTR(createTime.c_str()));
        finished->put_finishTime(CComBSTR(finishTime.c_str()));
        finished->put_startMode(startMode);
        finished->put_playInfoState(1);
        finished->put_ft(ft);
        finished->put_selFt(selFt);
        finished->put_vtp(vtp);
        finished->put_hjId(hjId);
        finished->put_hjName(CComBSTR(hjName.c_str()));
        finished->put_openEpg(openEpg);

        // The table keys rows by channel and catalogue, so the finished row takes the place
        // of the downloading row in one transaction: when it cannot be stored, the
        // downloading row stays and the download keeps its record.
        m_setDownloading.erase(channelId);
        const int newId = InsertFinishedRecord(channelId, catalogId, fileSize, channelType,
                                               costTime, origName, userName, savePath, createTime, finishTime,
                                               startMode, ft, selFt, vtp, hjId, hjName,
                                               openEpg == VARIANT_TRUE ? 1 : 0, taskId);
        if (newId >= 1) {
            DebugTrace(L"[DownloadMgr]Task download ok, add finish task to sqlite ok, new task id in sqlite=%d!", newId);
            finished->put_taskIdInDb(newId);
            m_pFinishFolder->AddTask(finished);
        } else {
            DebugTrace(L"[DownloadMgr]Task download ok, but add finish task to sqlite failed!");
        }
        ReportDownloadOk(finished);
    }
    if (m_pDownloadingFolder) {
        DebugTrace(L"[DownloadMgr]task download ok, remove it from downloading folder! channelId=%d", channelId);
        m_pDownloadingFolder->RemoveTask(channelId, 0);
    }
    NotifyChannelManagerDownloadOk();
    return true;
}

bool CKyDownloadTaskMgr::OnTaskFinished(IDownloadingTask* task) noexcept {
    if (!task) return false;
    CComPtr<IDownloadingTask> hold(task);
    long channelId = 0, catalogId = 0;
    task->get_channelId(&channelId);
    task->get_catalogId(&catalogId);
    if (m_pFinishFolder) {
        if (!m_bStoreOpen) {
            DebugTrace(L"[DownloadMgr]can not get finish task info from Sqlite,channelId=%d, catalogId=%d", channelId, catalogId);
            return false;
        }
        TaskInfoRecord row;
        if (m_taskStore.GetFinishedRecord(channelId, catalogId, row) != -1) {
            CComObject<CFinishTask>* finish = nullptr;
            if (FAILED(CComObject<CFinishTask>::CreateInstance(&finish))) {
                DebugTrace(L"[DownloadMgr]downlaod ok, create finish object fail.");
                return false;
            }
            CComPtr<IFinishTask> finished(finish);
            finished->put_taskIdInDb(row.TaskId);
            finished->put_taskType(2);
            finished->put_channelId(row.ChannelId);
            finished->put_catalogId(row.CatalogId);
            finished->put_fileSize(row.Size);
            finished->put_fileFmt(1);
            finished->put_costTime(row.UsedTime);
            finished->put_channelType(row.IntField0);
            finished->put_origName(CComBSTR(row.TextField0.c_str()));
            finished->put_userName(CComBSTR(row.Name.c_str()));
            finished->put_savePath(CComBSTR(row.DownDir.c_str()));
            finished->put_createTime(CComBSTR(row.CreateTime.c_str()));
            finished->put_finishTime(CComBSTR(row.CompTime.c_str()));
            DebugTrace(L"[DownloadMgr]Task download ok, add finish task to finish folder, new task id in sqlite=%d!", row.TaskId);
            m_pFinishFolder->AddTask(finished);
        }
    }
    if (m_pDownloadingFolder) {
        DebugTrace(L"[DownloadMgr]task download ok, remove it from downloading folder! channelId=%d", channelId);
        m_pDownloadingFolder->RemoveTask(channelId, 0);
    }
    return true;
}

void CKyDownloadTaskMgr::ReportDownloadOk(IFinishTask*) noexcept {
    // Not built yet: the download-finished statistics report.
}

void CKyDownloadTaskMgr::ReportStartDownload(IDownloadingTask*) noexcept {
    // Not built yet: the start-download statistics report.
}

void CKyDownloadTaskMgr::NotifyChannelManagerDownloadOk() noexcept {
    CComPtr<IChannelManagerFactory> factory;
    if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory) return;
    CComPtr<IChannelManager> manager;
    if (FAILED(factory->GetChannelManager(&manager)) || !manager) return;
    CComPtr<IChannelLocalList> local;
    if (FAILED(manager->QueryInterface(__uuidof(IChannelLocalList), reinterpret_cast<void**>(&local))) || !local)
        return;
    local->Refresh();
}
