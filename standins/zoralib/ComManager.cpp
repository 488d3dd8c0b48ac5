/*
 * Takes in reports through IDispatch and finds host services by contract path. A report travels
 * from Invoke to PostReport, which may wait on the hold event and then appends the text to one
 * list shared by all CComManager objects; the static methods read, clear and hold that list from
 * any thread. GetService keeps no state: it finds the object manager already loaded in the
 * process, completes the contract name, and asks the resulting service for the requested
 * interface.
 */
#include "standins/zoralib/ComManager.h"

#include <oleauto.h>
#include <new>
#include <vector>

#include "host/ContractId.h"
#include "host/IHostServiceManager.h"
#include "platform/ComPtr.h"

namespace zora {
namespace {

// Guards g_posted. It cannot be entered twice by one thread, so no method here may call another
// that locks while holding it.
SRWLOCK g_postedLock = SRWLOCK_INIT;
std::vector<std::wstring> g_posted;  // report texts in order of posting
constexpr DWORD kMaxHoldMs = 30000;

// Signalled while posts go through; reset while they are held.
HANDLE PostsReleased() {
    // Manual reset, so one SetEvent lets all waiting posts through and later ones pass without
    // waiting.
    static HANDLE released = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return released;
}

class ExclusiveLock {
public:
    ExclusiveLock() { AcquireSRWLockExclusive(&g_postedLock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&g_postedLock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
};

// A contract path gets the host's namespace; plain service names pass unchanged.
std::wstring FullContract(BSTR path) {
    std::wstring text(path, SysStringLen(path));
    const std::wstring ns = HOST_CONTRACT_NAMESPACE;
    // With a semicolon, "name;1" gets the prefix; "name" does not. A path that already starts with
    // the namespace is left alone, so it is not prefixed twice.
    if (text.find(L';') == std::wstring::npos || text.compare(0, ns.size(), ns) == 0) return text;
    return ns + text;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CComManager::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(IHostComManager))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IHostComManager*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CComManager::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CComManager::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CComManager::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    const bool known = names[0] && _wcsicmp(names[0], L"PostReport") == 0;
    // Filled before the name is judged, so the caller never reads an unset id after a failure.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!known) return DISP_E_UNKNOWNNAME;
    ids[0] = kDispidComManagerPostReport;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CComManager::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                              VARIANT* result, EXCEPINFO*, UINT* argErr) {
    if (dispid != kDispidComManagerPostReport) return DISP_E_MEMBERNOTFOUND;
    // Tested as a bit, since callers may combine DISPATCH_METHOD with DISPATCH_PROPERTYGET.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    return PostReport(params, result, argErr);
}

// Arguments in call order: an empty string, the count text "1", the report text, 0.
HRESULT CComManager::PostReport(DISPPARAMS* params, VARIANT* result, UINT* argErr) {
    if (!params || params->cArgs != 4) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    // The report text is third of four in call order, so it sits at 4 - 1 - 2 = 1; argErr reports
    // that same index. The other three arguments are not examined.
    const VARIANT& text = params->rgvarg[1];  // last argument first
    if (text.vt != VT_BSTR) {
        if (argErr) *argErr = 1;
        return DISP_E_TYPEMISMATCH;
    }
    // Waits before taking the lock, so readers are not blocked while posts are held. The wait's
    // result is ignored: after the time limit the report is kept anyway.
    WaitForSingleObject(PostsReleased(), kMaxHoldMs);
    try {
        ExclusiveLock lock;
        g_posted.emplace_back(text.bstrVal, SysStringLen(text.bstrVal));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (result) {
        // The caller's VARIANT is treated as uninitialised; earlier contents are not freed.
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = 1;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CComManager::GetService(BSTR contractPath, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!contractPath) return E_INVALIDARG;
    // Finds the DLL only if it is already loaded, and adds no reference to it.
    HMODULE ubex = GetModuleHandleW(kHostObjectManagerDll);
    auto get = ubex ? reinterpret_cast<GetHostServiceManagerFunc>(reinterpret_cast<void*>(
                          GetProcAddress(ubex, MAKEINTRESOURCEA(kHostServiceManagerOrdinal))))
                    : nullptr;
    if (!get) return E_FAIL;
    CComPtr<IHostServiceManager> manager;
    if (FAILED(get(&manager)) || !manager) return E_FAIL;
    BSTR name = nullptr;
    try {
        const std::wstring full = FullContract(contractPath);
        name = SysAllocStringLen(full.data(), static_cast<UINT>(full.size()));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!name) return E_OUTOFMEMORY;
    CComPtr<IUnknown> service;
    HRESULT hr = manager->GetService(name, &service);
    SysFreeString(name);
    if (FAILED(hr)) return hr;
    // Success without an object still counts as a failure for the caller.
    if (!service) return E_NOINTERFACE;
    return service->QueryInterface(iid, out);
}

int CComManager::PostedCount() {
    ExclusiveLock lock;
    return static_cast<int>(g_posted.size());
}

std::wstring CComManager::Posted(int index, bool* found) {
    // The text is copied out under the lock. found separates an empty report from an index out of
    // range, as both return an empty string.
    ExclusiveLock lock;
    *found = index >= 0 && static_cast<size_t>(index) < g_posted.size();
    return *found ? g_posted[static_cast<size_t>(index)] : std::wstring();
}

void CComManager::HoldPosts(bool hold) {
    if (hold) ResetEvent(PostsReleased());
    else SetEvent(PostsReleased());
}

void CComManager::ClearPosted() {
    ExclusiveLock lock;
    g_posted.clear();
}

}  // namespace zora
