#include "standins/host/HostStandins.h"

#include <shlwapi.h>

namespace host_standins {

const wchar_t* HostFolder() noexcept {
    static wchar_t folder[MAX_PATH] = {};
    // An empty buffer means the path is not known yet. The buffer is static, so callers may keep
    // the pointer.
    if (!folder[0]) {
        GetModuleFileNameW(nullptr, folder, MAX_PATH);
        PathRemoveFileSpecW(folder);
    }
    return folder;
}

}  // namespace host_standins

#include <oleauto.h>

#include "platform/ComPtr.h"
#include "standins/ubex/Ubex.h"
#include "host/ContractId.h"

namespace host_standins {

HRESULT RegisterStandin(const wchar_t* contract, IUnknown* object) noexcept {
    CComPtr<IHostServiceManager> manager;
    if (FAILED(UbexGetServiceManager(&manager)) || !manager) return E_FAIL;
    BSTR name = SysAllocString(contract);
    if (!name) return E_OUTOFMEMORY;
    HRESULT hr = manager->RegisterService(name, object);
    SysFreeString(name);
    return hr;
}

HRESULT NotifyHostTopic(IUnknown* subject, const char* topic, const wchar_t* data) noexcept {
    CComPtr<IHostServiceManager> manager;
    if (FAILED(UbexGetServiceManager(&manager)) || !manager) return E_FAIL;
    BSTR name = SysAllocString(HOST_CONTRACT(L"observer-service;1"));
    if (!name) return E_OUTOFMEMORY;
    CComPtr<IUnknown> object;
    HRESULT hr = manager->GetService(name, &object);
    SysFreeString(name);
    CComQIPtr<IHostObserverService> observers(object);
    // observers is null both when no service was found and when the object lacks the observer
    // interface.
    if (FAILED(hr) || !observers) return E_FAIL;
    return observers->NotifyObservers(subject, topic, data);
}

HRESULT UnregisterStandin(const wchar_t* contract) noexcept {
    CComPtr<IHostServiceManager> manager;
    if (FAILED(UbexGetServiceManager(&manager)) || !manager) return E_FAIL;
    BSTR name = SysAllocString(contract);
    if (!name) return E_OUTOFMEMORY;
    HRESULT hr = manager->UnregisterService(name);
    SysFreeString(name);
    return hr;
}

}  // namespace host_standins

#include "host/nsIModule.h"
#include "standins/host/StandinFactory.h"

namespace host_standins {

HRESULT RegisterStandinFactory(const CLSID& cid, const char* className, const wchar_t* contract,
                               IClassFactory* factory) noexcept {
    CComPtr<nsIComponentManager> mgr;
    mgr.Attach(UbexGetComponentManager());
    if (!mgr) return E_FAIL;
    CComPtr<nsIComponentRegistrar> registrar;
    HRESULT hr = mgr->QueryInterface(__uuidof(nsIComponentRegistrar), reinterpret_cast<void**>(&registrar));
    if (FAILED(hr)) return hr;
    char ansi[260];
    // The registrar takes a narrow contract id. With -1 the terminator is converted too, so at
    // most 259 bytes of text fit; a longer id gives 0 and is refused rather than cut.
    if (!WideCharToMultiByte(CP_ACP, 0, contract, -1, ansi, sizeof ansi, nullptr, nullptr)) return E_INVALIDARG;
    return registrar->RegisterFactory(cid, className, ansi, factory);
}

}  // namespace host_standins
