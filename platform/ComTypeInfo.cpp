/*
 * Answers the type information half of IDispatch for one interface by loading its ITypeInfo on
 * first use. Each public request tests m_pInfo and calls LoadTypeInfo when it is null; that takes
 * the module's static data lock, reads the type library, builds the name cache and then sets
 * m_pInfo. Name lookups try the cache first and fall back to the type information. Cleanup,
 * registered with the module, frees all of it and returns the object to its unloaded state.
 */
#include "platform/ComTypeInfo.h"

#include <cwchar>
#include <new>

#include "platform/ComModule.h"
#include "platform/ComPtr.h"

HRESULT CComTypeInfo::GetTI(LCID, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    HRESULT hr = S_OK;
    if (!m_pInfo) hr = LoadTypeInfo();
    *out = m_pInfo;
    if (m_pInfo) {
        m_pInfo->AddRef();
        return S_OK;
    }
    return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CComTypeInfo::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispids) noexcept {
    HRESULT hr = S_OK;
    if (!m_pInfo) hr = LoadTypeInfo();
    if (!m_pInfo) return FAILED(hr) ? hr : E_FAIL;
    if (!names || !dispids) return E_POINTER;
    hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        int len = names[i] ? static_cast<int>(wcslen(names[i])) : 0;
        bool found = false;
        // A linear search from the end; when entries share a name, as the get and put of a
        // property do, the last one wins.
        for (int j = m_nCount - 1; j >= 0; --j) {
            const NameEntry& e = m_pMap[j];
            // The length is compared first, so wmemcmp stays within both strings. The match is
            // case-sensitive: "count" misses a cached "Count" and goes to the type information,
            // which ignores case.
            if (e.bstr && e.nLen == len && wmemcmp(e.bstr, names[i], static_cast<size_t>(len)) == 0) {
                dispids[i] = e.id;
                found = true;
                break;
            }
        }
        if (!found) {
            // One miss sends the whole array, since names after the first may be parameters, which
            // are resolved relative to the member in names[0].
            hr = m_pInfo->GetIDsOfNames(names, count, dispids);
            if (FAILED(hr)) return hr;
        }
    }
    return hr;
}

HRESULT CComTypeInfo::Invoke(IDispatch* instance, DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* excep, UINT* argErr) noexcept {
    HRESULT hr = S_OK;
    if (!m_pInfo) hr = LoadTypeInfo();
    if (!m_pInfo) return FAILED(hr) ? hr : E_FAIL;
    // ITypeInfo calls through the vtable it describes, so instance must point to the interface
    // identified by m_pguid.
    return m_pInfo->Invoke(instance, dispid, flags, params, result, excep, argErr);
}

HRESULT CComTypeInfo::LoadTypeInfo() noexcept {
    if (m_pInfo) return S_OK;
    if (!_pAtlModule || !_pAtlModule->IsInitialized()) return E_UNEXPECTED;
    CComCritSecLock<CComCriticalSection> lock(_pAtlModule->m_csStaticDataInitAndTypeInfo);
    // Tested again under the lock, because another thread may have finished loading while this one
    // waited.
    if (m_pInfo) return S_OK;

    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(_pAtlModule->GetModuleInstance(), path, MAX_PATH);
    // A return equal to the buffer size means the path was cut short, so it is refused rather than
    // loaded.
    if (n == 0 || n >= MAX_PATH) return HRESULT_FROM_WIN32(n == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER);

    CComPtr<ITypeLib> lib;
    HRESULT hr = LoadTypeLib(path, &lib);
    if (SUCCEEDED(hr)) {
        CComPtr<ITypeInfo> info;
        hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
        if (SUCCEEDED(hr)) {
            CComPtr<ITypeInfo> chosen = info;
            CComPtr<ITypeInfo2> info2;
            // ITypeInfo2 derives from ITypeInfo, so it can take its place in m_pInfo; without it
            // the plain interface is kept.
            if (SUCCEEDED(info->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&info2))) && info2) {
                chosen = info2.p;
            }
            hr = LoadNameCache(chosen);
            // Set only after the name cache is filled, because the other methods test m_pInfo
            // without the lock. Detach passes the reference on to the field.
            if (SUCCEEDED(hr)) m_pInfo = chosen.Detach();
        }
    }
    // m_dwRef keeps this to one registration per load; Cleanup resets it, so a later load
    // registers again.
    if (SUCCEEDED(hr) && m_dwRef == 0) {
        hr = _pAtlModule->AddTermFunc(Cleanup, reinterpret_cast<DWORD_PTR>(this));
        if (SUCCEEDED(hr)) m_dwRef = 1;
    }
    return hr;
}

HRESULT CComTypeInfo::LoadNameCache(ITypeInfo* info) noexcept {
    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    int count = attr->cFuncs;
    NameEntry* map = nullptr;
    if (count > 0) {
        // The trailing parentheses zero the entries, so a function whose description fails keeps a
        // null bstr, which lookups skip and SysFreeString accepts.
        map = new (std::nothrow) NameEntry[count]();
        if (!map) {
            info->ReleaseTypeAttr(attr);
            return E_OUTOFMEMORY;
        }
    }
    for (int i = 0; i < count; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(info->GetFuncDesc(static_cast<UINT>(i), &fd))) continue;
        BSTR name = nullptr;
        if (SUCCEEDED(info->GetDocumentation(fd->memid, &name, nullptr, nullptr, nullptr)) && name) {
            // The map takes over the BSTR, which Cleanup frees later.
            map[i].bstr = name;
            map[i].nLen = static_cast<int>(SysStringLen(name));
            map[i].id = fd->memid;
        }
        info->ReleaseFuncDesc(fd);
    }
    info->ReleaseTypeAttr(attr);
    m_pMap = map;
    m_nCount = count;
    return S_OK;
}

void WINAPI CComTypeInfo::Cleanup(DWORD_PTR dw) {
    auto* self = reinterpret_cast<CComTypeInfo*>(dw);
    if (self->m_pInfo) {
        self->m_pInfo->Release();
        self->m_pInfo = nullptr;
    }
    if (self->m_pMap) {
        for (int i = 0; i < self->m_nCount; ++i) SysFreeString(self->m_pMap[i].bstr);
        delete[] self->m_pMap;
        self->m_pMap = nullptr;
    }
    self->m_nCount = 0;
    self->m_dwRef = 0;
}
