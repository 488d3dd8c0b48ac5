#pragma once
// The host's service manager, as given by the object-manager DLL's ordinal 7 export.
// The library never asks it for an interface id; it relies on the slot order only.
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

struct IHostServiceManager : public IUnknown {
    // Four operations the library does not call.
    virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    // A new instance of the component registered for contract.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(BSTR contract, IUnknown** out) = 0;
    // Makes object what GetService returns for contract.
    virtual HRESULT STDMETHODCALLTYPE RegisterService(BSTR contract, IUnknown* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnregisterService(BSTR contract) = 0;
    // The one shared instance for a contract or plain service name.
    virtual HRESULT STDMETHODCALLTYPE GetService(BSTR contract, IUnknown** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    // A registered object by full contract id; flags always 0.
    virtual HRESULT STDMETHODCALLTYPE GetRegisteredObject(const wchar_t* name, long flags, IUnknown** out) = 0;
};

// Ordinal 7 of the object-manager DLL: the service manager with one reference, or null.
typedef HRESULT(__cdecl* GetHostServiceManagerFunc)(IHostServiceManager** out);
constexpr WORD kHostServiceManagerOrdinal = 7;
constexpr wchar_t kHostObjectManagerDll[] = L"ubex.dll";
