#pragma once
// Host service stand-ins shared by the tests and the demo host.
#include <windows.h>

namespace host_standins {

// The folder the stand-ins treat as the host executable's install folder (its bin folder).
const wchar_t* HostFolder() noexcept;

}  // namespace host_standins

#include <unknwn.h>

namespace host_standins {

// Makes object what the host's service manager gives for contract (a full contract id or
// a plain service name); E_FAIL before UbexStartup.
HRESULT RegisterStandin(const wchar_t* contract, IUnknown* object) noexcept;
HRESULT UnregisterStandin(const wchar_t* contract) noexcept;
// Notifies a topic on the host's observer service, as the host's own components do; E_FAIL
// before UbexStartup.
HRESULT NotifyHostTopic(IUnknown* subject, const char* topic, const wchar_t* data) noexcept;

}  // namespace host_standins
