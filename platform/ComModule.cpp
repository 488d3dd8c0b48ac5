/*
 * Runs the life of a COM module, from setting up its locks and object map to handing out class
 * factories and tearing everything down. The constructor publishes the module in a global, through
 * which AtlModuleLock and AtlModuleUnlock reach the lock count. Init has to succeed before
 * GetClassObject can serve a class or AddTermFunc can take its lock. Term releases the cached
 * factories, then runs the termination functions, and ends the locks last.
 */
#include "platform/ComModule.h"

#include <new>

#include "platform/Result.h"

CComModule* _pAtlModule = nullptr;

HRESULT WINAPI AtlUpdateRegistryNone(BOOL) { return S_OK; }

CComModule::CComModule() noexcept { _pAtlModule = this; }

CComModule::~CComModule() noexcept {
    Term();
    if (_pAtlModule == this) _pAtlModule = nullptr;
}

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* map, HINSTANCE hInst, const GUID* plibid) noexcept {
    RETURN_HR_IF(E_INVALIDARG, hInst == nullptr);
    RETURN_IF_FAILED(m_csStaticDataInitAndTypeInfo.Init());
    HRESULT hr = m_csObjMap.Init();
    if (FAILED(hr)) {
        // Undone here because Term returns early while m_bInit is false.
        m_csStaticDataInitAndTypeInfo.Term();
        return hr;
    }
    m_hInst = hInst;
    m_pObjMap = map;
    m_plibid = plibid;
    m_bInit = true;
    if (m_pObjMap) {
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
            if (e->pfnObjectMain) e->pfnObjectMain(true);
        }
    }
    return S_OK;
}

void CComModule::Term() noexcept {
    if (!m_bInit) return;
    if (m_pObjMap) {
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
            if (e->pCF) {
                IUnknown* cf = e->pCF;
                // Cleared before Release, so code that runs during the release finds no stale
                // pointer in the map.
                e->pCF = nullptr;
                cf->Release();
            }
            if (e->pfnObjectMain) e->pfnObjectMain(false);
        }
    }
    while (m_pTermFuncs) {
        TermFunc* t = m_pTermFuncs;
        // Unlinked before the call, so a function that registers another one leaves the list
        // whole, and this loop runs the new one too.
        m_pTermFuncs = t->next;
        t->func(t->dw);
        delete t;
    }
    m_csObjMap.Term();
    m_csStaticDataInitAndTypeInfo.Term();
    m_bInit = false;
}

LONG CComModule::Lock() noexcept { return InterlockedIncrement(&m_nLockCnt); }

LONG CComModule::Unlock() noexcept { return InterlockedDecrement(&m_nLockCnt); }

void AtlModuleLock() noexcept {
    REPORT_IF(!_pAtlModule);
    if (_pAtlModule) _pAtlModule->Lock();
}

void AtlModuleUnlock() noexcept {
    REPORT_IF(!_pAtlModule);
    if (_pAtlModule) _pAtlModule->Unlock();
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, ppv);
    *ppv = nullptr;
    if (!m_bInit || !m_pObjMap) return CLASS_E_CLASSNOTAVAILABLE;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e->pclsid; ++e) {
        if (!IsEqualCLSID(*e->pclsid, rclsid)) continue;
        if (!e->pCF) {
            CComCritSecLock<CComCriticalSection> lock(m_csObjMap);
            // Tested again because another thread may have made the factory while this one waited
            // for the lock.
            if (!e->pCF) {
                IUnknown* cf = nullptr;
                HRESULT hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                                  reinterpret_cast<void**>(&cf));
                if (FAILED(hr)) return hr;
                // The map keeps this reference until Term; the caller gets its own from the
                // QueryInterface below.
                e->pCF = cf;
            }
        }
        return e->pCF->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::AddTermFunc(_ATL_TERMFUNC* func, DWORD_PTR dw) noexcept {
    TermFunc* t = new (std::nothrow) TermFunc{func, dw, m_pTermFuncs};
    RETURN_IF_NULL_ALLOC(t);
    CComCritSecLock<CComCriticalSection> lock(m_csStaticDataInitAndTypeInfo);
    // Read again under the lock, as the head stored at construction may be out of date by now.
    t->next = m_pTermFuncs;
    m_pTermFuncs = t;
    return S_OK;
}
