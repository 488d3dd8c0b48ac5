#pragma once
// The host's web-browser component ("WebBrowser;1"): a page drawn in a window of its own,
// which the component makes as a child of the caller's window through IWidget, and a status
// event when loading ends.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"

struct IWebBrowserHost : public IDispatch {
    // Starts loading url; S_OK when the address is accepted. The outcome comes later, as the
    // status event.
    virtual HRESULT STDMETHODCALLTYPE Navigate(BSTR url) = 0;
    // Browser options as bits; -1 turns every option on.
    virtual HRESULT STDMETHODCALLTYPE SetOption(long options) = 0;
    // Ends every load and the page window; the component takes no more addresses.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
__CRT_UUID_DECL(IWebBrowserHost, 0xB8797460, 0xA01B, 0x41C4, 0xBA, 0x0C, 0xAE, 0x0F, 0x45, 0x4B, 0x99, 0x4C)

// Dispatch interface of the browser's events: dispid 4 reports a status (long), whether the
// page is shown (VARIANT_BOOL) and the browser (IDispatch, may be null).
struct _IWebBrowserHostEvents : public IDispatch {};
__CRT_UUID_DECL(_IWebBrowserHostEvents, 0xBFDD118A, 0x4703, 0x4362, 0x82, 0x57, 0xE7, 0xEE, 0xA3, 0x64, 0xDC, 0x6B)

constexpr DISPID kDispidBrowserStatus = 4;
constexpr long kBrowserStatusFailed = 2;  // the page did not load
constexpr long kBrowserStatusLoaded = 4;  // the page has loaded and is shown

constexpr wchar_t kWebBrowserContract[] = HOST_CONTRACT(L"WebBrowser;1");
