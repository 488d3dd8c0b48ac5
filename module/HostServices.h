#pragma once
// Access to the host's services by contract id and to its observer topics. Every call
// fetches the service manager afresh and keeps nothing between calls.
#include <windows.h>
#include <unknwn.h>

#include "host/ContractId.h"
#include "host/IHostObserverService.h"
#include "host/IHostServiceManager.h"

// The service manager with one reference for the caller, or null when the host gives none.
IHostServiceManager* GetServiceManager() noexcept;
HRESULT GetHostService(const wchar_t* contract, REFIID iid, void** out) noexcept;
HRESULT CreateHostInstance(const wchar_t* contract, REFIID iid, void** out) noexcept;
HRESULT RegisterHostService(const wchar_t* contract, IUnknown* object) noexcept;
HRESULT UnregisterHostService(const wchar_t* contract) noexcept;
HRESULT AddHostObserver(const char* topic, IObserver* observer, long flag) noexcept;
HRESULT RemoveHostObserver(const char* topic, IObserver* observer) noexcept;
HRESULT NotifyHostObservers(IUnknown* subject, const char* topic, const wchar_t* data) noexcept;

template <class Q>
HRESULT GetHostService(const wchar_t* contract, Q** out) noexcept {
    return GetHostService(contract, __uuidof(Q), reinterpret_cast<void**>(out));
}

constexpr wchar_t kObserverServiceContract[] = HOST_CONTRACT(L"observer-service;1");
