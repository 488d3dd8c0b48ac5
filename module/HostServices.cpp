/*
 * Wraps the host's service manager, which is reached through a DLL export found by ordinal.
 * Lookup, creation and registration each fetch the manager, turn the contract into a BSTR and make
 * one call; the first two then ask the resulting object for the wanted interface. The observer
 * functions go one step further and reach the observer service through GetHostService. All
 * references taken on the way are released before the call returns, so a caller owns only what it
 * receives in out.
 */
#include "module/HostServices.h"

#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/Result.h"

namespace {

// Looked up on each call: the host may load the object-manager DLL after this library.
HRESULT CallServiceManagerExport(IHostServiceManager** out) noexcept {
    *out = nullptr;
    // Finds the DLL only if it is already loaded, and adds no reference to it.
    HMODULE ubex = GetModuleHandleW(kHostObjectManagerDll);
    if (!ubex) return E_FAIL;
    auto get = reinterpret_cast<GetHostServiceManagerFunc>(
        reinterpret_cast<void*>(GetProcAddress(ubex, MAKEINTRESOURCEA(kHostServiceManagerOrdinal))));
    if (!get) return E_FAIL;
    return get(out);
}

// A BSTR for the call; a null contract stays a null BSTR.
HRESULT MakeContractBstr(const wchar_t* contract, CComBSTR& out) noexcept {
    if (!contract) return S_OK;
    return out.Assign(contract);
}

}  // namespace

// The export's error code is dropped here; callers see null and report E_FAIL.
IHostServiceManager* GetServiceManager() noexcept {
    IHostServiceManager* mgr = nullptr;
    CallServiceManagerExport(&mgr);
    return mgr;
}

HRESULT GetHostService(const wchar_t* contract, REFIID iid, void** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    CComPtr<IHostServiceManager> mgr;
    // Attach takes over the reference GetServiceManager returned; plain assignment would add a
    // second one and leak it.
    mgr.Attach(GetServiceManager());
    if (!mgr) return E_FAIL;
    CComBSTR name;
    RETURN_IF_FAILED(MakeContractBstr(contract, name));
    CComPtr<IUnknown> service;
    RETURN_IF_FAILED_EXPECTED(mgr->GetService(name, &service));
    // A success code may come with no object, which must not be dereferenced below.
    if (!service) return E_NOINTERFACE;
    return service->QueryInterface(iid, out);
}

HRESULT CreateHostInstance(const wchar_t* contract, REFIID iid, void** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    CComPtr<IHostServiceManager> mgr;
    // Calls the export directly, unlike GetHostService, so that its own error code reaches the
    // caller.
    HRESULT hr = CallServiceManagerExport(&mgr);
    if (!mgr) return FAILED(hr) ? hr : E_FAIL;
    CComBSTR name;
    RETURN_IF_FAILED(MakeContractBstr(contract, name));
    CComPtr<IUnknown> instance;
    RETURN_IF_FAILED(mgr->CreateInstance(name, &instance));
    if (!instance) return E_NOINTERFACE;
    return instance->QueryInterface(iid, out);
}

HRESULT RegisterHostService(const wchar_t* contract, IUnknown* object) noexcept {
    CComPtr<IHostServiceManager> mgr;
    mgr.Attach(GetServiceManager());
    if (!mgr) return E_FAIL;
    CComBSTR name;
    RETURN_IF_FAILED(MakeContractBstr(contract, name));
    return mgr->RegisterService(name, object);
}

HRESULT UnregisterHostService(const wchar_t* contract) noexcept {
    CComPtr<IHostServiceManager> mgr;
    mgr.Attach(GetServiceManager());
    if (!mgr) return E_FAIL;
    CComBSTR name;
    RETURN_IF_FAILED(MakeContractBstr(contract, name));
    return mgr->UnregisterService(name);
}

HRESULT AddHostObserver(const char* topic, IObserver* observer, long flag) noexcept {
    CComPtr<IHostObserverService> svc;
    RETURN_IF_FAILED_EXPECTED(GetHostService(kObserverServiceContract, &svc));
    return svc->AddObserver(topic, observer, flag);
}

HRESULT RemoveHostObserver(const char* topic, IObserver* observer) noexcept {
    CComPtr<IHostObserverService> svc;
    RETURN_IF_FAILED_EXPECTED(GetHostService(kObserverServiceContract, &svc));
    return svc->RemoveObserver(topic, observer);
}

HRESULT NotifyHostObservers(IUnknown* subject, const char* topic, const wchar_t* data) noexcept {
    CComPtr<IHostObserverService> svc;
    RETURN_IF_FAILED_EXPECTED(GetHostService(kObserverServiceContract, &svc));
    return svc->NotifyObservers(subject, topic, data);
}
