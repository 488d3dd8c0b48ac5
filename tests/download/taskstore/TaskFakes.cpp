/*
 * Records what tasks and folders ask for, and answers from fields that a test sets beforehand. The
 * manager and the downloading task can write to one shared log, so a test can check the order of
 * calls across objects. Log lines that concern a task end with its channel id. The two makers
 * return raw pointers with one reference, which the caller has to attach or release.
 */
#include "TaskFakes.h"

#include "download/FinishTask.h"
#include "download/TaskInfoStore.h"

#include <gtest/gtest.h>

namespace {

// Gives 0 when the object is null or does not offer ITask, so a 0 in the log can also mean "no
// task".
long ChannelOf(IUnknown* unknown) {
    CComQIPtr<ITask> task(unknown);
    long channelId = 0;
    if (task) task->get_channelId(&channelId);
    return channelId;
}

}  // namespace

void FakeMgr::BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept {
    // The pointer is stored without a reference, so it is only good for comparing.
    events.push_back({code, data ? data->task.p : nullptr});
    Log(L"event " + std::to_wstring(code) + L" " + std::to_wstring(data ? ChannelOf(data->task) : 0));
}

bool FakeMgr::BeginNextWaitTask() noexcept {
    ++beginNextCalls;
    Log(L"begin next");
    return false;
}

HRESULT FakeMgr::RemoveFromSqlite(ITask* task) noexcept {
    const long channelId = ChannelOf(task);
    removedChannels.push_back(channelId);
    Log(L"remove from sqlite " + std::to_wstring(channelId));
    // The request is recorded before this answer, so a channel in keptRows shows up in
    // removedChannels although its removal fails.
    return keptRows.count(channelId) ? HRESULT_FROM_WIN32(ERROR_WRITE_FAULT) : S_OK;
}

// Takes ownership of the entry and frees it. The list grows by one line per entry: "a" and then
// "b" give "a\nb\n". A null entry adds no line.
bool FakeMgr::AddDeleteFileFailRecord(BSTR entry) noexcept {
    if (entry) {
        std::wstring all = m_deleteFailRecords ? m_deleteFailRecords : L"";
        all += entry;
        all += L"\n";
        // The old list may be freed here because its text has already been copied into "all".
        SysFreeString(m_deleteFailRecords);
        m_deleteFailRecords = SysAllocString(all.c_str());
    }
    SysFreeString(entry);
    return true;
}

void FakeMgr::DownloadAgain(IFinishTask* task) noexcept { downloadAgain.push_back(task); }

int FakeMgr::UpdateTaskInStore(const TaskInfoRecord& record) noexcept {
    updates.push_back(record);
    // Without a store the update counts as done, so a test can look at the records alone.
    if (!m_store) return 1;
    return m_store->Update(record) ? 1 : 0;
}

bool FakeMgr::CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept {
    Log(L"count tasks");
    *running = runningTasks;
    *paused = *waiting = *failed = 0;
    return true;
}

bool FakeMgr::CheckTaskPrivilege(IDownloadingTask* task) noexcept {
    Log(L"check privilege " + std::to_wstring(ChannelOf(task)));
    return privilegeEnough;
}

bool FakeMgr::RequestKyPDownloadInfo(long channelId, long, long, long, BSTR*, BSTR*, long) noexcept {
    Log(L"request info " + std::to_wstring(channelId));
    return requestStarts;
}

bool FakeMgr::ReleaseKyPDownloadInfo(long channelId) noexcept {
    Log(L"release info " + std::to_wstring(channelId));
    return true;
}

void FakeMgr::StartKeyExpireTimer(long channelId, IDispatch*) noexcept {
    Log(L"key timer " + std::to_wstring(channelId));
}

bool FakeMgr::IsTaskCompletedInStore(long channelId, long) noexcept {
    Log(L"completed in store " + std::to_wstring(channelId));
    return completedChannels.count(channelId) != 0;
}

bool FakeMgr::OnTaskDownloadOk(IDownloadingTask* task) noexcept {
    Log(L"download ok " + std::to_wstring(ChannelOf(task)));
    return true;
}

bool FakeMgr::ReDownloadTask(IDispatch* task) noexcept {
    Log(L"download again " + std::to_wstring(ChannelOf(task)));
    return true;
}

CFakeDownloadingTask* CFakeDownloadingTask::Make(long channelId, CallLog* log) {
    CComObject<CFakeDownloadingTask>* task = nullptr;
    if (FAILED(CComObject<CFakeDownloadingTask>::CreateInstance(&task))) return nullptr;
    // CreateInstance leaves the reference count at 0; this is the one reference the caller gets.
    task->AddRef();
    task->put_taskType(1);
    task->put_channelId(channelId);
    task->m_log = log;
    return task;
}

void CFakeDownloadingTask::Log(const std::wstring& line) {
    if (m_log) m_log->push_back(line + L" " + std::to_wstring(m_channelId));
}

HRESULT CFakeDownloadingTask::SetDownloadingStep(long step) {
    // The old step has to be saved before it is overwritten.
    m_preState = m_curState;
    m_curState = step;
    Log(L"step " + std::to_wstring(step));
    return S_OK;
}

HRESULT CFakeDownloadingTask::StartDownload() {
    Log(L"start");
    // The step is not changed here, whatever the answer is.
    return startResult;
}

HRESULT CFakeDownloadingTask::AbortDownload() {
    Log(L"abort");
    return S_OK;
}

long CFakeDownloadingTask::SaveRecord() {
    Log(L"save");
    return 1;
}

CFinishTask* MakeFinishTask(long channelId) {
    CComObject<CFinishTask>* task = nullptr;
    if (FAILED(CComObject<CFinishTask>::CreateInstance(&task))) return nullptr;
    task->AddRef();
    task->put_taskType(2);
    task->put_channelId(channelId);
    return task;
}
