#pragma once
// The host framework's timer component ("timer;1"), made per use with CreateHostInstance.
// Callbacks arrive on the thread that armed the timer, from its message loop.
#include <windows.h>
#include <unknwn.h>

#include "host/ContractId.h"

struct nsITimer;
typedef void(__cdecl* nsTimerCallbackFunc)(nsITimer* timer, void* closure);

constexpr UINT32 kTimerTypeOneShot = 0;
constexpr UINT32 kTimerTypeRepeatingSlack = 1;

struct nsITimer : public IUnknown {
    // Arms the timer: callback(timer, closure) after delay milliseconds, then every delay
    // milliseconds for the repeating types. Arming again replaces what was armed.
    virtual HRESULT STDMETHODCALLTYPE InitWithFuncCallback(nsTimerCallbackFunc callback, void* closure, UINT32 delay,
                                                           UINT32 type) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDelay(UINT32* delay) = 0;
    // A new period, counted from now.
    virtual HRESULT STDMETHODCALLTYPE SetDelay(UINT32 delay) = 0;
};
__CRT_UUID_DECL(nsITimer, 0x436A83FA, 0xB396, 0x11D9, 0xBC, 0xFA, 0x00, 0x11, 0x24, 0x78, 0xD6, 0x26)

constexpr wchar_t kTimerContract[] = HOST_CONTRACT(L"timer;1");
