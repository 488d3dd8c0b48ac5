#pragma once
// The host's message manager (plain service name "msgManager"): components that show a window
// add an IMsgFilter to see the host's messages before they are dispatched.
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

struct IMsgFilter : public IUnknown {
    // Sees msg before the host dispatches it; *consumed = VARIANT_TRUE keeps the host from
    // dispatching it. Always S_OK.
    virtual HRESULT STDMETHODCALLTYPE PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) = 0;
};
__CRT_UUID_DECL(IMsgFilter, 0x342C28DE, 0xF693, 0x435D, 0xB9, 0x28, 0xEF, 0xB1, 0x4E, 0x2D, 0x9B, 0x8F)

// Slots 7 and 8 follow IDispatch's.
struct IMsgManager : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE AddMsgFilter(IMsgFilter* filter) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveMsgFilter(IMsgFilter* filter) = 0;
};
__CRT_UUID_DECL(IMsgManager, 0xD7ECF653, 0x417F, 0x4931, 0x99, 0xA4, 0x4E, 0xFC, 0x8A, 0x32, 0x5B, 0x82)

constexpr wchar_t kMsgManagerServiceName[] = L"msgManager";
