// The manager's life: construction, the passport, the end of its work (ReleaseDownloadMgr)
// and destruction.
#include "download/KyDownloadTaskMgr.h"

#include <shlwapi.h>

#include "download/DownloadingTask.h"
#include "download/KyVodReportMailbox.h"
#include "download/TaskStep.h"
#include "download/VodModule.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

// {A4AFD58B-9844-489A-99C2-74EB9C30AB9D}
const IID kDiidPassportEvents = {0xA4AFD58B, 0x9844, 0x489A, {0x99, 0xC2, 0x74, 0xEB, 0x9C, 0x30, 0xAB, 0x9D}};

namespace {
constexpr wchar_t kTaskInfoFile[] = L"Favorites\\TaskInfo";
}  // namespace

// The task database is opened only when the data folder is known, and m_bStoreOpen records the
// result for the rest of the manager's life. A missing folder or store does not stop construction:
// the later store calls test the flag, and the folder pointers are tested before use.
CKyDownloadTaskMgr::CKyDownloadTaskMgr() noexcept : m_keyTimers(&CKyDownloadTaskMgr::OnKeyExpired, this) {
    wchar_t path[MAX_PATH] = {};
    const bool haveFolder = GetDataFolder(path);
    if (haveFolder) PathAppendW(path, kTaskInfoFile);

    m_pDownloadingFolder = CreateFolder(kTaskTypeDownloading);
    m_pFinishFolder = CreateFolder(kTaskTypeFinished);
    if (!m_pDownloadingFolder || !m_pFinishFolder) DebugTrace(L"[DownloadMgr]CreateFolder failed!");

    if (haveFolder && m_taskStore.Open(path))
        m_bStoreOpen = true;
    else
        DebugTrace(L"[DownloadMgr]Create or Open TaskInfo failed!");
}

CKyDownloadTaskMgr::~CKyDownloadTaskMgr() noexcept {
    // The passport must not call a manager that is gone, nor may the folders and tasks the
    // host still holds.
    DispEventUnadvise();
    m_keyTimers.KillAll();
    if (m_pDownloadingFolder) m_pDownloadingFolder->DetachFromMgr();
    if (m_pFinishFolder) m_pFinishFolder->DetachFromMgr();
}

// Makes one folder of the given type and ties it to this manager. Only creation can fail here, and
// it gives null.
CComPtr<CTaskFolder> CKyDownloadTaskMgr::CreateFolder(long folderType) noexcept {
    CComObject<CTaskFolder>* folder = nullptr;
    if (FAILED(CComObject<CTaskFolder>::CreateInstance(&folder))) return nullptr;
    // From here held owns the new object, so it is released by itself unless it is returned.
    CComPtr<CTaskFolder> held(folder);
    held->put_folderType(folderType);
    held->SetMgr(this);
    return held;
}

// Brings the manager to its starting state in order: tasks from the store, the downloader module,
// then the passport. It answers S_OK even without a store or a passport, leaving the manager
// logged out in the latter case.
HRESULT CKyDownloadTaskMgr::FinalConstruct() noexcept {
    return platform::ComBarrier([&]() -> HRESULT {
        if (m_bStoreOpen) {
            DebugTrace(L"[DownloadMgr]init preRecord from sqlite.");
            InitFromSqlite();
        }
        m_hDownloaderModule = VodModuleLoad();

        GetHostService(kPassportContract, &m_pPassport);
        if (m_pPassport) {
            DebugTrace(L"[DownloadMgr]Passport::Advise");
            // Advising comes before the state is read, so a login change after the read still
            // arrives as an event.
            DispEventAdvise(m_pPassport);
            // Only state 0 counts as logged in. Starting from -1 means that a query which fails
            // without writing a value leaves the user logged out.
            long state = -1;
            m_pPassport->GetLoginState(&state);
            if (state == 0) {
                m_bLogin = true;
                VARIANT_BOOL vip = VARIANT_FALSE;
                m_pPassport->IsVip(&vip);
                m_bVip = vip == VARIANT_TRUE;
            }
        }
        return S_OK;
    });
}

// Only exactly VARIANT_TRUE counts as a login. Both flags are set before UpdateVipTasks runs, so
// that it works with the new state.
HRESULT CKyDownloadTaskMgr::OnPassportLogin(VARIANT_BOOL bLogin) noexcept {
    if (m_pPassport && bLogin == VARIANT_TRUE) {
        m_bLogin = true;
        VARIANT_BOOL vip = VARIANT_FALSE;
        m_pPassport->IsVip(&vip);
        m_bVip = vip == VARIANT_TRUE;
        UpdateVipTasks();
    } else {
        m_bLogin = false;
        m_bVip = false;
    }
    return S_OK;
}

HRESULT CKyDownloadTaskMgr::OnPassportLogout(long) noexcept {
    m_bLogin = false;
    m_bVip = false;
    UpdateVipTasks();
    return S_OK;
}

// Ends the manager's work while the object itself may live on. The order matters: listeners go
// first, then the passport's events stop, and the rows are written while the folders still exist.
// A second call finds the pointers null and skips those blocks.
STDMETHODIMP CKyDownloadTaskMgr::ReleaseDownloadMgr() {
    return platform::ComBarrier([&]() -> HRESULT {
        m_listeners.Clear();
        if (m_pPassport) {
            DebugTrace(L"[DownloadMgr]Passport::Unadvise");
            DispEventUnadvise();
            m_pPassport.Release();
        }
        SaveDefaultSavePathSetting();
        // No task is left to restart once its key expires.
        m_keyTimers.KillAll();
        // Has to come before the downloading folder is released, because WriteDueRows keeps only
        // tasks that are still in that folder.
        WriteDueRows();
        if (m_pDownloadingFolder) {
            DebugTrace(L"[DownloadMgr]update downloading tasks to sqlite.");
            m_pDownloadingFolder->UpdateAllToSqlite();
            m_pDownloadingFolder.Release();
        }
        if (m_pFinishFolder) {
            DebugTrace(L"[DownloadMgr]update finish tasks to sqlite.");
            m_pFinishFolder->UpdateAllToSqlite();
            m_pFinishFolder.Release();
        }
        m_collection.Release();
        return S_OK;
    });
}

// A closed store answers false, and so does any result of IsCompleted other than 1.
bool CKyDownloadTaskMgr::IsTaskCompletedInStore(long channelId, long catalogId) noexcept {
    return m_bStoreOpen && m_taskStore.IsCompleted(channelId, catalogId) == 1;
}

int CKyDownloadTaskMgr::UpdateTaskInStore(const TaskInfoRecord& record) noexcept {
    if (!m_bStoreOpen) return 0;
    return m_taskStore.Update(record) ? 1 : 0;
}

void CKyDownloadTaskMgr::SaveRecordWhenDue(ITaskInternal* task) noexcept {
    if (!task) return;
    // Each write of its own costs a commit, and the commits cost the thread far more than the
    // rows: the rows due in one collection wait for its end and go in one transaction.
    try {
        for (const CComPtr<ITaskInternal>& due : m_dueRows)
            if (due.p == task) return;
        // The list holds a reference, so the task stays alive until its row is written even if its
        // folder drops it.
        m_dueRows.emplace_back(task);
    } catch (const std::bad_alloc&) {
        task->SaveRecord();
        return;
    }
    // Only the first entry schedules the write. For tasks A, A, B in one collection, the first A
    // schedules it, the second A is found in the list, and B makes the size 2, so a single call
    // writes both rows. If nothing can be scheduled, the row is written at once.
    if (m_dueRows.size() == 1 && !CKyVodReportMailbox::AfterThisCollection(&WriteDueRowsOf, this)) WriteDueRows();
}

void CKyDownloadTaskMgr::WriteDueRows() noexcept {
    std::vector<CComPtr<ITaskInternal>> due;
    // Emptying the member first means that a task marked during the saves below starts a new list
    // and schedules its own write.
    due.swap(m_dueRows);
    if (due.empty()) return;
    // A peer holding the file only makes the rows commit one by one, each waiting its turn.
    const bool together = m_bStoreOpen && due.size() > 1 && m_taskStore.BeginWrites();
    for (const CComPtr<ITaskInternal>& task : due) {
        // A task that left the folder meanwhile (finished, removed) has no downloading row to keep.
        CComQIPtr<IDownloadingTask> downloading(task);
        long channelId = 0;
        if (!downloading || FAILED(downloading->get_channelId(&channelId)) ||
            !IsInDownloadingFolder(downloading, channelId))
            continue;
        task->SaveRecord();
    }
    if (!together || m_taskStore.CommitWrites()) return;
    // Nothing of them reached the file: they stay marked, for their next write or the release.
    for (const CComPtr<ITaskInternal>& task : due) task->GetTaskImpl()->SetDirty(true);
}

// Takes ownership of entry, so the caller must not free it. Entries are kept in one string, each
// ended by a newline: "a" and "b" give "a\nb\n". A null entry adds nothing and still answers true.
bool CKyDownloadTaskMgr::AddDeleteFileFailRecord(BSTR entry) noexcept {
    CComBSTR owned;
    owned.Attach(entry);
    if (!owned) return true;
    m_bstrDeleteFailRecords.Append(owned);
    m_bstrDeleteFailRecords.Append(L"\n");
    return true;
}

void CKyDownloadTaskMgr::StartKeyExpireTimer(long channelId, IDispatch* playOption) noexcept {
    CComQIPtr<IKyPlayOption> option(playOption);
    m_keyTimers.Arm(channelId, option);
}

// The timer knows only the channel id, so the task is looked up afresh and may be gone by now. A
// waiting, paused or finished task is left alone; one in another step is paused and begun again.
void CKyDownloadTaskMgr::OnKeyExpired(void* self, long channelId) {
    auto* mgr = static_cast<CKyDownloadTaskMgr*>(self);
    CComPtr<IDownloadingTask> task = mgr->FindDownloadingTask(channelId);
    if (!task) {
        DebugTrace(L"[KeyExpireTimer]can not find download task channel id: %d ", channelId);
        return;
    }
    long step = 0;
    task->get_curState(&step);
    if (step == kTaskStepWaiting || step == kTaskStepPaused || step == kTaskStepFinished) {
        DebugTrace(L"[KeyExpireTimer]download task channel id: %d is pause or finished", channelId);
        return;
    }
    DebugTrace(L"[KeyExpireTimer]channel id: %d timeout, pause and restart ask play", channelId);
    task->PauseDownload(VARIANT_FALSE);
    task->BeginDownload();
}
