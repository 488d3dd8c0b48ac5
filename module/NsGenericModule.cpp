/*
 * Presents a module's object map to the host as an nsIModule: class-object requests are forwarded
 * to the borrowed CComModule, and registration walks its map and passes the entries to the host's
 * component registrar. The map ends at the first entry with a null class id. The object's lifetime
 * follows its own reference count, while CanUnload looks at the module's lock count instead.
 */
#include "module/NsGenericModule.h"

#include <new>

#include "platform/ComPtr.h"
#include "platform/Result.h"

char* WideToThreadAnsi(const wchar_t* text) noexcept {
    if (!text) return nullptr;
    // The length -1 makes both calls count the terminator, so L"abc" needs 4 bytes in a
    // single-byte code page and the second call must write exactly 4.
    int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    char* out = new (std::nothrow) char[static_cast<size_t>(size)];
    if (!out) return nullptr;
    if (WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, out, size, nullptr, nullptr) != size) {
        delete[] out;
        return nullptr;
    }
    return out;
}

HRESULT STDMETHODCALLTYPE nsGenericModule::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(nsIModule))) return E_NOINTERFACE;
    *out = static_cast<nsIModule*>(this);
    AddRef();
    return S_OK;
}

// The count starts at 0, so the creator holds no reference until a first AddRef or QueryInterface
// makes it 1.
ULONG STDMETHODCALLTYPE nsGenericModule::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refCount)); }

ULONG STDMETHODCALLTYPE nsGenericModule::Release() {
    LONG n = InterlockedDecrement(&m_refCount);
    if (n == 0) {
        m_refCount = 1;  // the destructor cannot re-enter destruction
        delete this;
    }
    // n is a local copy, so it can still be returned once the object is gone.
    return static_cast<ULONG>(n);
}

nsresult STDMETHODCALLTYPE nsGenericModule::GetClassObject(nsIComponentManager*, const nsCID& cid,
                                                           const nsIID& iid, void** result) {
    if (!m_module) return REGDB_E_CLASSNOTREG;
    HRESULT hr = m_module->GetClassObject(cid, iid, result);
    // A failure of any kind, a refused interface included, reaches the host as class not
    // registered; any success code becomes S_OK.
    return SUCCEEDED(hr) ? S_OK : REGDB_E_CLASSNOTREG;
}

nsresult STDMETHODCALLTYPE nsGenericModule::RegisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                                         const char* loaderStr, const char* type) {
    if (!m_module) return E_FAIL;
    _ATL_OBJMAP_ENTRY* map = m_module->GetObjectMap();
    for (_ATL_OBJMAP_ENTRY* e = map; e && e->pclsid; ++e) {
        if (!compMgr) continue;
        CComPtr<nsIComponentRegistrar> registrar;
        if (FAILED(compMgr->QueryInterface(__uuidof(nsIComponentRegistrar), reinterpret_cast<void**>(&registrar))) ||
            !registrar) {
            continue;
        }
        // An entry without a description function is registered with a null contract.
        const wchar_t* contract = e->pfnGetObjectDescription ? e->pfnGetObjectDescription() : nullptr;
        char* ansi = WideToThreadAnsi(contract);
        registrar->RegisterFactoryLocation(*e->pclsid, nullptr, ansi, location, loaderStr, type);
        delete[] ansi;
    }
    return S_OK;
}

nsresult STDMETHODCALLTYPE nsGenericModule::UnregisterSelf(nsIComponentManager* compMgr, nsIFile* location,
                                                           const char*) {
    if (!m_module) return S_OK;
    for (_ATL_OBJMAP_ENTRY* e = m_module->GetObjectMap(); e && e->pclsid; ++e) {
        if (!compMgr) continue;
        CComPtr<nsIComponentRegistrar> registrar;
        if (SUCCEEDED(compMgr->QueryInterface(__uuidof(nsIComponentRegistrar), reinterpret_cast<void**>(&registrar))) &&
            registrar) {
            registrar->UnregisterFactoryLocation(*e->pclsid, location);
        }
    }
    return S_OK;
}

// Without a module the answer is TRUE; with one, a single outstanding lock is enough to refuse.
nsresult STDMETHODCALLTYPE nsGenericModule::CanUnload(nsIComponentManager*, PRBool* result) {
    if (!result) return E_POINTER;
    *result = (m_module && m_module->GetLockCount() > 0) ? FALSE : TRUE;
    return S_OK;
}
