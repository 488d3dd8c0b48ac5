#pragma once
// The host's system manager ("sysmgr;1") and its timed-shutdown component ("autoshutdown;1").
#include <windows.h>
#include <unknwn.h>

#include "host/ContractId.h"

struct ISystemManager : public IUnknown {
    // Shuts the computer down.
    virtual HRESULT STDMETHODCALLTYPE ShutDown() = 0;
};
__CRT_UUID_DECL(ISystemManager, 0x6BFD0FE0, 0x01C2, 0x4238, 0x8C, 0x08, 0xC0, 0xE2, 0x8B, 0x23, 0xB4, 0xD4)

constexpr wchar_t kSystemManagerContract[] = HOST_CONTRACT(L"sysmgr;1");
// Reached by IDispatch; its script member "showTimingDialog" shows the host's timed-shutdown dialog.
constexpr wchar_t kAutoShutdownContract[] = HOST_CONTRACT(L"autoshutdown;1");
