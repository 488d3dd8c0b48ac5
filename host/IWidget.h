#pragma once
// The host's window interfaces: a component that shows a window is embedded through IWidget,
// sees the host's messages before dispatch through IMsgFilter (registered with the host's
// message manager "msgManager"), and learns of skin changes through ISkinManagerObserver
// (host/ISkinManager.h).
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

// The methods answer plain values, not HRESULTs.
struct IWidget : public IUnknown {
    // The window as a child of parent (made on the first call, the same one afterwards); 0 for
    // a null parent or when it cannot be made. id is the host's and may be ignored.
    virtual HWND STDMETHODCALLTYPE Create(HWND parent, long id) = 0;
    // Non-zero when a window was destroyed.
    virtual BOOL STDMETHODCALLTYPE Destroy() = 0;
    virtual HWND STDMETHODCALLTYPE GetHwnd() = 0;
};
__CRT_UUID_DECL(IWidget, 0x398CF55C, 0xEEAE, 0x434B, 0xA0, 0x5D, 0x64, 0xAA, 0x8A, 0x6E, 0x96, 0x7F)

struct IMsgFilter : public IUnknown {
    // Sees msg before the host dispatches it; *consumed = VARIANT_TRUE keeps the host from
    // dispatching it. Always S_OK.
    virtual HRESULT STDMETHODCALLTYPE PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) = 0;
};
__CRT_UUID_DECL(IMsgFilter, 0x342C28DE, 0xF693, 0x435D, 0xB9, 0x28, 0xEF, 0xB1, 0x4E, 0x2D, 0x9B, 0x8F)

// The host's message manager (plain service name "msgManager"); slots 7 and 8 follow
// IDispatch's.
struct IMsgManager : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE AddMsgFilter(IMsgFilter* filter) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveMsgFilter(IMsgFilter* filter) = 0;
};
__CRT_UUID_DECL(IMsgManager, 0xD7ECF653, 0x417F, 0x4931, 0x99, 0xA4, 0x4E, 0xFC, 0x8A, 0x32, 0x5B, 0x82)

constexpr wchar_t kMsgManagerServiceName[] = L"msgManager";
