#include "download/KyDownloadTaskMgr.h"

#include <shlwapi.h>

#include "download/TaskFolder.h"
#include "download/VodModule.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"
#include "platform/Result.h"

CKyDownloadTaskMgr* g_pDownloadMgr = nullptr;
// {A4AFD58B-9844-489A-99C2-74EB9C30AB9D}
const IID kDiidPassportEvents = {0xA4AFD58B, 0x9844, 0x489A, {0x99, 0xC2, 0x74, 0xEB, 0x9C, 0x30, 0xAB, 0x9D}};

namespace {
constexpr wchar_t kTaskInfoFile[] = L"Favorites\\TaskInfo";
}  // namespace

CKyDownloadTaskMgr::CKyDownloadTaskMgr() noexcept {
    wchar_t path[MAX_PATH] = {};
    const bool haveFolder = GetDataFolder(path);
    if (haveFolder) PathAppendW(path, kTaskInfoFile);

    if (FAILED(CreateFolder(1, &m_pDownloadingFolder)) || FAILED(CreateFolder(2, &m_pFinishFolder)))
        DebugTrace(L"[DownloadMgr]CreateFolder failed!");

    if (haveFolder && m_taskStore.Open(path))
        m_bStoreOpen = true;
    else
        DebugTrace(L"[DownloadMgr]Create or Open TaskInfo failed!");
    g_pDownloadMgr = this;
}

CKyDownloadTaskMgr::~CKyDownloadTaskMgr() noexcept {
    // The passport must not call a manager that is gone.
    if (IsAdvised()) DispEventUnadvise();
    KillKeyExpireTimers();
    if (g_pDownloadMgr == this) g_pDownloadMgr = nullptr;
}

HRESULT CKyDownloadTaskMgr::CreateFolder(long folderType, ITaskFolder** out) noexcept {
    CComObject<CTaskFolder>* folder = nullptr;
    RETURN_IF_FAILED(CComObject<CTaskFolder>::CreateInstance(&folder));
    CComPtr<ITaskFolder> held(folder);
    held->put_folderType(folderType);
    folder->SetMgr(this);
    *out = held.Detach();
    return S_OK;
}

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
            DispEventAdvise(m_pPassport);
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

bool CKyDownloadTaskMgr::IsTaskCompletedInStore(long channelId, long catalogId) noexcept {
    return m_bStoreOpen && m_taskStore.IsCompleted(channelId, catalogId) == 1;
}

int CKyDownloadTaskMgr::UpdateTaskInStore(const TaskInfoRecord& record) noexcept {
    if (!m_bStoreOpen) return 0;
    return m_taskStore.Update(record) ? 1 : 0;
}

bool CKyDownloadTaskMgr::AddDeleteFileFailRecord(BSTR entry) noexcept {
    CComBSTR owned;
    owned.Attach(entry);
    if (!owned) return false;
    m_bstrDeleteFailRecords.Append(owned);
    m_bstrDeleteFailRecords.Append(L"\n");
    return true;
}

void CKyDownloadTaskMgr::DownloadAgain(IFinishTask*) noexcept {
    // Not built yet: downloading a finished task again through the new-download dialog.
    DebugTrace(L"[DownloadMgr]DownloadAgain is not available");
}
