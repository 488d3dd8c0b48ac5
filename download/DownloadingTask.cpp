/*
 * Carries one unfinished download from request to completion. BeginDownload checks that the file
 * is still needed and a slot is free, then asks the manager for the player's download information.
 * That information is set through put_PlayOption, and StartDownload turns it into an address and
 * parameters for the downloader adapter, so it must come after put_PlayOption and SetVodModule.
 * The adapter reports back through the sink methods. Events pass through TranslateEvent, which
 * sees to the stored row before the manager broadcasts, and m_curState decides what begin and
 * pause may do.
 */
#include "download/DownloadingTask.h"

#include "download/IDownloadTaskMgrOps.h"
#include "download/KyVodDownloadObj.h"
#include "download/LogRedaction.h"
#include "download/TaskInfoRecord.h"
#include "download/TaskStep.h"
#include "platform/Barrier.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"

namespace {
// A null BSTR becomes an empty string, so the traces are not handed a null pointer for %s.
const wchar_t* Text(const CComBSTR& s) { return s ? static_cast<const wchar_t*>(s) : L""; }
}  // namespace

CDownloadingTask::~CDownloadingTask() noexcept = default;

void CDownloadingTask::FinalRelease() noexcept {
    DebugTrace(L"[DownloadMgr]DownloadingTask Release channelId=%d", m_channelId);
    // Cleared before the downloader is stopped: TranslateEvent and OnDownloadStop do nothing
    // without a manager, so a late report cannot broadcast a task that is being destroyed.
    m_pMgr = nullptr;
    if (m_pDownloader) {
        DebugTrace(L"[DownloadMgr]one downloading task was released, channelId=%d, origname=%s", m_channelId,
                   Text(m_origName));
        ReleaseDownloader();
    }
}

// Plain accessors: no events, no step rules.
HRESULT CDownloadingTask::get_preState(long* pVal) { return GetValue(m_preState, pVal); }
HRESULT CDownloadingTask::put_preState(long newVal) { m_preState = newVal; return S_OK; }
HRESULT CDownloadingTask::get_curState(long* pVal) { return GetValue(m_curState, pVal); }
HRESULT CDownloadingTask::put_curState(long newVal) { m_curState = newVal; return S_OK; }
HRESULT CDownloadingTask::get_currentSize(LONGLONG* pVal) { return GetValue(m_currentSize, pVal); }
HRESULT CDownloadingTask::put_currentSize(LONGLONG newVal) { m_currentSize = newVal; return S_OK; }
HRESULT CDownloadingTask::get_tkCount(long* pVal) { return GetValue(m_tkCount, pVal); }
HRESULT CDownloadingTask::put_tkCount(long newVal) { m_tkCount = newVal; return S_OK; }
HRESULT CDownloadingTask::get_curSpeed(long* pVal) { return GetValue(m_curSpeed, pVal); }
HRESULT CDownloadingTask::put_curSpeed(long newVal) { m_curSpeed = newVal; return S_OK; }
HRESULT CDownloadingTask::get_dt(BSTR* pVal) { return GetText(m_dt, pVal); }
HRESULT CDownloadingTask::put_dt(BSTR newVal) { return m_dt.Assign(newVal); }
HRESULT CDownloadingTask::get_drag(BSTR* pVal) { return GetText(m_drag, pVal); }
HRESULT CDownloadingTask::put_drag(BSTR newVal) { return m_drag.Assign(newVal); }
HRESULT CDownloadingTask::get_url(BSTR* pVal) { return GetText(m_url, pVal); }
// The address is not settable from outside; StartDownloadBody builds it from the play option.
HRESULT CDownloadingTask::put_url(BSTR) { return E_NOTIMPL; }

HRESULT CDownloadingTask::AppendChannelType(long lChannelType) {
    // Types are bits and are only added here: 1 followed by 4 gives 5, and repeating 4 leaves 5.
    m_channelType |= lChannelType;
    return S_OK;
}

HRESULT CDownloadingTask::get_PlayOption(IDispatch** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (m_PlayOption) *pVal = static_cast<IDispatch*>(m_PlayOption.p), (*pVal)->AddRef();
    return S_OK;
}

HRESULT CDownloadingTask::put_PlayOption(IDispatch* newVal) {
    if (!newVal) return S_FALSE;
    // Emptied first because the query writes straight into the pointer, and a reference still held
    // there would be lost without a release.
    m_PlayOption.Release();
    newVal->QueryInterface(__uuidof(IKyPlayOption), reinterpret_cast<void**>(&m_PlayOption));
    return S_OK;
}

void CDownloadingTask::SetVodModule(HMODULE module) {
    m_hDtModule = module;
    DebugTrace(L"[DownloadMgr]Set VodModule=%d", static_cast<int>(reinterpret_cast<INT_PTR>(module)));
}

// Needs a manager, which TranslateEvent has checked before calling. Codes other than progress and
// step change leave the row alone.
void CDownloadingTask::KeepRecordCurrent(TaskEventCode code) noexcept {
    if (code != kTaskEventStepChanged && code != kTaskEventProgress) return;
    if (m_curState == kTaskStepFinished) return;  // the completion writes the finished row
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 0x200, or 512 ms, so that progress event is skipped. A step change ignores the interval
    // but restarts it.
    if (code == kTaskEventProgress && now - m_lastRecordTick < kRecordIntervalMs) return;
    m_lastRecordTick = now;
    SetDirty(true);
    // The running tasks' rows fall due together, once a second: the manager writes them at
    // once. A step change is written straight away.
    if (code == kTaskEventProgress) {
        m_pMgr->SaveRecordWhenDue(this);
        return;
    }
    SaveRecord();
}

void CDownloadingTask::TranslateEvent(TaskEventCode code, TaskEventData* data) noexcept {
    if (!m_pMgr) return;
    DebugTrace(L"[DownloadMgr]Translate Event preState=%d, curState=%d", m_preState, m_curState);
    // Done before the broadcast, since listeners and the manager may act on the task, even drop
    // it, during the call.
    KeepRecordCurrent(code);
    if (data) {
        m_pMgr->BroadcastEvent(code, data);
        return;
    }
    TaskEventData own = OwnEventData();
    m_pMgr->BroadcastEvent(code, &own);
}

TaskEventData CDownloadingTask::OwnEventData() noexcept {
    TaskEventData own;
    own.task = static_cast<IDispatch*>(static_cast<IDownloadingTask*>(this));
    // Carries the disable value, not a downloader error; those come in through the overload that
    // takes the adapter's values.
    own.errorCode = m_disableDownload;
    return own;
}

void CDownloadingTask::TranslateEvent(KyVodTaskEvent code, const KyVodEventValues& values) {
    TaskEventData data;
    data.task = static_cast<IDispatch*>(static_cast<IDownloadingTask*>(this));
    data.curSize = values.curSize;
    data.totalSize = values.totalSize;
    data.curSpeed = values.curSpeed;
    data.statusCode = values.statusCode;
    data.errorCode = values.errorCode;
    // The cast needs the adapter's event codes to have the same numbers as TaskEventCode; a code
    // added to one must match the other.
    TranslateEvent(static_cast<TaskEventCode>(code), &data);
}

// Changes the step without an event or a save, unlike SetStep; the adapter raises its events
// separately.
void CDownloadingTask::MoveToStep(long step) {
    m_preState = m_curState;
    m_curState = step;
}

// Drops what the player supplied for one start. With the play option gone, StartDownloadBody does
// nothing until a new one is set.
void CDownloadingTask::ClearDownloadInfo() noexcept {
    DebugTrace(L"[DownloadMgr]Clear dt, drag, tkCount and savePath of the downloading task.");
    m_dt.Empty();
    m_drag.Empty();
    m_tkCount = 0;
    m_PlayOption.Release();
}

// False only when the file opens, has content and the store lists the task as complete. A missing
// path, an empty file or one held open elsewhere (share mode 0 fails then) means the download is
// still needed, and so does having no manager.
bool CDownloadingTask::CheckNeedDownload() noexcept {
    IDownloadTaskMgrOps* mgr = m_pMgr;
    if (!mgr || !m_savePath.Length()) return true;
    HANDLE file = CreateFileW(m_savePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    LARGE_INTEGER size = {};
    const bool hasContent = GetFileSizeEx(file, &size) && size.QuadPart > 0;
    CloseHandle(file);
    if (!hasContent) return true;
    return !mgr->IsTaskCompletedInStore(m_channelId, m_catalogId);
}

void CDownloadingTask::OnDownloadStop() {
    IDownloadTaskMgrOps* mgr = m_pMgr;
    if (!mgr) {
        DebugTrace(L"[DownloadMgr]no m_pMgr, can't translate event.");
        return;
    }
    m_currentSize = m_fileSize;
    // Both steps become finished before the manager is called, so events raised during the
    // completion do not make KeepRecordCurrent write an unfinished row over the finished one.
    m_preState = m_curState = kTaskStepFinished;
    CComPtr<IDownloadingTask> self(this);  // the completion takes the task out of its folder
    mgr->OnTaskDownloadOk(self);
}

// True means m_pDownloader can be used. logExisting only selects which trace is written; an
// existing adapter is kept either way. Creation needs the module from SetVodModule, and a failure
// or exception leaves the pointer null so that a later call can try again.
bool CDownloadingTask::EnsureDownloader(bool logExisting) noexcept {
    if (m_pDownloader) {
        if (logExisting) DebugTrace(L"[DownloadMgr]downloader instance is already exists.");
        return true;
    }
    if (!logExisting) DebugTrace(L"[DownloadMgr]no downloader ,create it");
    bool created = false;
    try {
        created = m_hDtModule && CKyVodDownloadObj::Create(&m_pDownloader, m_hDtModule, this);
    } catch (...) {
        created = false;
    }
    if (!created) {
        m_pDownloader = nullptr;
        DebugTrace(L"[DownloadMgr]Create Download instance failed. m_hDtModule=%d",
                   static_cast<int>(reinterpret_cast<INT_PTR>(m_hDtModule)));
        return false;
    }
    DebugTrace(L"[DownloadMgr]create downloader instance succeed.");
    return true;
}

void CDownloadingTask::ReleaseDownloader() noexcept {
    CKyVodDownloadObj* downloader = m_pDownloader;
    // Detached before the calls below, so a nested call finds no adapter and cannot release it
    // twice.
    m_pDownloader = nullptr;
    if (!downloader) return;
    // Reports still on their way to this thread must find no task.
    downloader->SetTask(nullptr);
    // An exception from Stop is swallowed so that the reference is still released and nothing
    // leaves this noexcept method.
    try {
        downloader->Stop();
    } catch (...) {
    }
    downloader->Release();
}

// Takes a slot and requests the download information; no data flows until StartDownload. S_OK also
// covers a task that was queued or whose request failed, so callers must read curState to learn
// the outcome.
HRESULT CDownloadingTask::BeginDownload() {
    return platform::ComBarrier([&]() -> HRESULT {
        DebugTrace(L"[DownloadMgr]-------------BeginDownload----------channelId=%d, origname=%s, username=%s",
                   m_channelId, Text(m_origName), Text(m_userName));
        IDownloadTaskMgrOps* mgr = m_pMgr;
        if (m_channelId < 1 || !mgr) {
            if (mgr) DebugTrace(L"[DownloadMgr]BeginDownload::failed, channelId=%d", m_channelId);
            else DebugTrace(L"[DownloadMgr]BeginDownload::failed,pointer to Manager is null");
            return S_FALSE;
        }
        CComPtr<IDownloadingTask> self(this);  // events below may take the task out of its folder
        if (!CheckNeedDownload()) {
            TranslateEvent(kTaskEventAlreadyFinished);
            DebugTrace(L"[DownloadMgr]BeginDownload::the task is already finish(file exists, record is database indicates complete), you needn't download it any more.");
            return S_FALSE;
        }
        if (!mgr->CheckTaskPrivilege(self)) return S_FALSE;
        // Steps 4, 5 and 6 already hold a slot; beginning again would send a second request for
        // the same download.
        if (TaskStepIsRunning(m_curState)) {
            DebugTrace(L"[DownloadMgr]BeginDownload::the task is downloading, skip this download instruction.");
            return S_FALSE;
        }
        long running = 0, paused = 0, waiting = 0, failed = 0;
        mgr->CountTasksByState(&running, &paused, &waiting, &failed);
        const int limit = mgr->ReadMaxDownloader();
        // With a limit of 3, a task that finds 2 running goes on, and one that finds 3 is put in
        // the queue. The previous step is then recorded as paused, whatever it was.
        if (running >= limit) {
            m_curSpeed = 0;
            m_preState = kTaskStepPaused;
            m_curState = kTaskStepWaiting;
            TranslateEvent(kTaskEventStepChanged);
            DebugTrace(L"[Ch_Download]已达到下载上限，请稍后/暂停其他任务/修改设置，当前Max=%d...", limit);
            return S_OK;
        }
        SetDirty(true);
        // Read before EnsureDownloader, which may create the adapter; the failure branch below
        // needs to know whether it was new.
        const bool hadDownloader = m_pDownloader != nullptr;
        if (!EnsureDownloader(false) ) return S_FALSE;
        const bool requested = mgr->RequestKyPDownloadInfo(m_channelId, m_catalogId, m_startMode, m_openEpg,
                                                           nullptr, nullptr, 0);
        if (!requested) {
            DebugTrace(L"[DownloadMgr]BeginDownload::KyPStartDownload失败");
            // Without a request under way no answer will come: a task just given its
            // downloader must not stay on step 4 holding a slot, so it fails. It does not
            // begin the next waiting task: that one would find no player either, and one
            // missing component would fail the whole queue. A task that had one keeps its step.
            if (!hadDownloader) SetStep(kTaskStepFailed, false);
            return S_OK;
        }
        if (hadDownloader)
            DebugTrace(L"[DownloadMgr]BeginDownload::downloader instance exists.call KyP to statdownload.");
        // Step 4 counts as a used slot, so the task moves to it only once the request has been
        // accepted.
        m_preState = m_curState;
        m_curState = kTaskStepBegun;
        TranslateEvent(kTaskEventStepChanged);
        return S_OK;
    });
}

HRESULT CDownloadingTask::StartDownload() {
    return platform::ComBarrier([&]() -> HRESULT { return StartDownloadBody(); });
}

// A disabled task gives S_FALSE, while one without a play option gives S_OK and starts nothing.
// EnsureDownloader must succeed before the lines that use m_pDownloader unchecked.
HRESULT CDownloadingTask::StartDownloadBody() {
    if (m_disableDownload) return S_FALSE;
    if (!m_PlayOption) return S_OK;
    if (!EnsureDownloader(true)) return S_FALSE;
    // A reference of its own keeps the option alive should a call below lead to ClearDownloadInfo,
    // which releases the member.
    CComPtr<IKyPlayOption> option = m_PlayOption;
    if (IDownloadTaskMgrOps* mgr = m_pMgr) mgr->StartKeyExpireTimer(m_channelId, option);

    // The selection is handed over before the address and the parameters are read from the option.
    option->SetSelFt(m_selFt);
    CComBSTR address;
    option->GetDownloadUrl(&address);
    m_url = KYVOD_ADDRESS_PREFIX;
    m_url.Append(address);
    // The address carries the download key: the log shows where it points only.
    DebugTrace(L"[DownloadMgr]>>>>>>Now StartDownload>>>>>>url=%s, selFt=%d", LogRedactAddresses(m_url).c_str(),
               m_selFt);
    CComBSTR param0, param3, clientParam;
    CComVariant param1;
    long param2 = 0, ftParam = 0;
    option->GetPlayParam0(&param0);
    option->GetPlayParam1(&param1);
    option->GetPlayParam2(&param2);
    option->GetPlayParam3(&param3);
    option->GetClientParam(&clientParam);
    option->GetFtParam(&ftParam);
    // Zero counts as no general value, so the one for the selected m_selFt is asked for instead.
    if (ftParam == 0) option->GetFtParamOf(m_selFt, &ftParam);

    // The parameters go in before Start, and m_tkCount is read here because ClearDownloadInfo sets
    // it to 0.
    m_pDownloader->SetPlayParams(param0, param1, param2, param3, m_tkCount);
    m_pDownloader->SetClientParams(m_ClientType, m_VVId, clientParam);
    m_pDownloader->SetFtParam(ftParam);
    const bool started = m_pDownloader->Start(m_url, 0, m_savePath, static_cast<LONGLONG>(m_channelId));
    // Cleared whether or not the start succeeded, so a retry needs fresh download information.
    ClearDownloadInfo();
    return started ? S_OK : S_FALSE;
}

// Pauses a running or waiting task and, when vbNext is VARIANT_TRUE, passes a freed slot on.
// S_FALSE does not always mean nothing happened: a task without an adapter and a waiting one are
// paused and still return it.
HRESULT CDownloadingTask::PauseDownload(VARIANT_BOOL vbNext) {
    return platform::ComBarrier([&]() -> HRESULT {
        DebugTrace(L"[DownloadMgr]-------------PauseDownload----------channelId=%d, origname=%s, username=%s",
                   m_channelId, Text(m_origName), Text(m_userName));
        IDownloadTaskMgrOps* mgr = m_pMgr;
        if (m_channelId < 1 || !mgr) {
            if (mgr) DebugTrace(L"[DownloadMgr]PauseDownload::failed, channelId=%d", m_channelId);
            else DebugTrace(L"[DownloadMgr]PauseDownload::failed, pointer to Manager is null");
            return S_FALSE;
        }
        CComPtr<IDownloadingTask> self(this);
        m_curSpeed = 0;
        if (!m_pDownloader) {
            DebugTrace(L"[DownloadMgr]no downloader, current step is wait.now pause it.");
            // The step must change before the next task begins. With a limit of 1, a task still on
            // step 6 would count as running, and the next one would go straight back to waiting.
            m_preState = m_curState;
            m_curState = kTaskStepPaused;
            if (vbNext == VARIANT_TRUE) {
                DebugTrace(L"[DownloadMgr]PauseDownload::pause ok, begin next wait task.");
                mgr->BeginNextWaitTask();
            }
            TranslateEvent(kTaskEventStepChanged);
            return S_FALSE;
        }
        if (TaskStepIsRunning(m_curState)) {
            // On step 4 the information request may still be open, so it is given up before the
            // adapter is paused.
            if (m_curState == kTaskStepBegun) mgr->ReleaseKyPDownloadInfo(m_channelId);
            // A refused pause leaves the step as it was, so the task keeps its slot; only the
            // speed has been reset.
            if (!m_pDownloader->Pause()) return S_FALSE;
            m_preState = m_curState;
            m_curState = kTaskStepPaused;
            if (vbNext == VARIANT_TRUE) {
                DebugTrace(L"[DownloadMgr]PauseDownload::pause ok, begin next wait task.");
                mgr->BeginNextWaitTask();
            }
            DebugTrace(L"[DownloadMgr]suspend ok, pause it and set current step");
            // This sets the step a second time, now with the clean-up and the event. Coming from
            // step 6, the steps go from 6 and 7 to 7 and 7, so listeners see paused as the
            // previous step too.
            SetDownloadingStep(kTaskStepPaused);
            return S_OK;
        }
        // A waiting task holds no slot, so vbNext is not looked at here.
        if (m_curState == kTaskStepWaiting) {
            DebugTrace(L"[DownloadMgr]downloader exists, but current step is wait.now pause it.");
            SetDownloadingStep(kTaskStepPaused);
            return S_FALSE;
        }
        return S_FALSE;
    });
}

HRESULT CDownloadingTask::SetDownloadingStep(long lDtStep) {
    SetStep(lDtStep, true);
    return S_OK;
}

void CDownloadingTask::SetStep(long step, bool failureBeginsNext) noexcept {
    // Listeners or the manager may drop the task during the first event; this reference keeps it
    // alive for the second.
    CComPtr<IDownloadingTask> self(this);
    m_preState = m_curState;
    m_curState = step;
    // These three steps end the current attempt, so its download information is dropped before
    // listeners hear of the change.
    if (step == kTaskStepPaused || step == kTaskStepFailed || step == kTaskStepWaiting) ClearDownloadInfo();
    TranslateEvent(kTaskEventStepChanged);
    if (step != kTaskStepFailed) return;
    TaskEventData stop = OwnEventData();
    // BeginDownload passes false when the request itself failed; SetDownloadingStep passes true,
    // so a failure set from outside lets the queue move on.
    stop.beginNextWaiting = failureBeginsNext;
    TranslateEvent(kTaskEventStopped, &stop);
}

// Drops the adapter without changing the step or raising an event. A later BeginDownload creates a
// new one.
HRESULT CDownloadingTask::AbortDownload() {
    if (m_pDownloader) {
        DebugTrace(L"[DownloadMgr]one downloading task was released, channelId=%d, origname=%s", m_channelId,
                   Text(m_origName));
        ReleaseDownloader();
    }
    return S_OK;
}

HRESULT CDownloadingTask::ReDownload() {
    if (IDownloadTaskMgrOps* mgr = m_pMgr) {
        // The manager may take the task out of its folder while it restarts it, so the task holds
        // itself until the call returns.
        CComPtr<IDownloadingTask> self(this);
        mgr->ReDownloadTask(self);
    } else {
        DebugTrace(L"[DownloadMgr]ReDownload faile");
    }
    return S_OK;
}

// Writes the row only when something was marked dirty; 0 is returned when nothing was written
// because of a missing manager, a clean task, a completed row or an exception.
long CDownloadingTask::SaveRecord() {
    IDownloadTaskMgrOps* mgr = m_pMgr;
    if (!mgr || !IsDirty()) return 0;
    SetDirty(false);
    // A row already marked complete must not be replaced, because the record below sets
    // IsCompleted to 0.
    if (mgr->IsTaskCompletedInStore(m_channelId, m_catalogId)) return 0;
    try {
        TaskInfoRecord record;
        MakeRecord(record);
        record.IsCompleted = 0;
        record.CompSize = m_currentSize;
        record.IntField1 = m_disableDownload;
        record.IntField2 = m_playInfoState;
        // The store keeps its own state value, so the step is converted and not written as it
        // stands.
        record.DownState = DownStateFromTaskStep(m_curState);
        record.Format = 0;
        record.IntField6 = 0;
        record.CompTime.clear();
        return mgr->UpdateTaskInStore(record);
    } catch (...) {
        return 0;
    }
}
