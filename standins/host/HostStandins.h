#pragma once
// Host service stand-ins shared by the tests and the demo host.
#include <windows.h>

namespace host_standins {

// The folder the stand-ins treat as the host executable's install folder (its bin folder).
const wchar_t* HostFolder() noexcept;

}  // namespace host_standins
