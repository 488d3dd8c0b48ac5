/*
 * Keeps a finished task's finish time, passes a repeat download on to the manager, and writes the
 * task's row by letting MakeRecord fill the shared columns before it sets the finished-state ones.
 */
#include "download/FinishTask.h"

#include "download/IDownloadTaskMgrOps.h"
#include "download/TaskInfoRecord.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"

void CFinishTask::FinalRelease() noexcept {
    DebugTrace(L"[DownloadMgr]FinishTask Release channelId=%d", m_channelId);
}

HRESULT CFinishTask::get_finishTime(BSTR* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    return m_finishTime.CopyTo(pVal);
}

HRESULT CFinishTask::put_finishTime(BSTR newVal) {
    if (!newVal) {
        m_finishTime.Empty();
        return S_OK;
    }
    // The new text is built apart first, so a failed allocation leaves the old time in place.
    CComBSTR copy(newVal, SysStringLen(newVal));
    RETURN_IF_NULL_ALLOC(copy.m_str);
    m_finishTime = static_cast<CComBSTR&&>(copy);
    return S_OK;
}

HRESULT CFinishTask::ReDownload() {
    if (!m_pMgr) {
        DebugTrace(L"[DownloadMgr]ReDownload faile");
        return S_OK;
    }
    m_pMgr->DownloadAgain(this);
    return S_OK;
}

long CFinishTask::SaveRecord() {
    if (!m_pMgr) return 0;
    TaskInfoRecord record;
    // The string copies in here can throw; a failed result makes SaveRecord return 0 before a
    // half-filled record reaches the store.
    HRESULT hr = platform::ComBarrier([&] {
        MakeRecord(record);
        record.IsCompleted = 1;
        record.CompSize = m_fileSize;
        record.IntField1 = 0;
        record.IntField2 = 1;
        record.DownState = 3;
        record.CompTime = m_finishTime.m_str ? std::wstring(m_finishTime.m_str, m_finishTime.Length()) : std::wstring();
        return S_OK;
    });
    if (FAILED(hr)) return 0;
    return m_pMgr->UpdateTaskInStore(record);
}
