#pragma once
// The host's skin manager ("skinmgr;1"): skin folders, skin files and skin images by name.
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

#include "graphics/GfxTypes.h"
#include "host/ContractId.h"

struct ISkinManager : public IUnknown {
    // Slot 3: how the client was started (the host's code), handed on with download-information
    // requests.
    virtual HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) = 0;
    // Slots 4 to 13: operations this library does not declare here (the observer, current
    // skin and resource operations come with the windows that call them).
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    // Slot 14: the image a skin name stands for; a name that is not absolute is taken
    // relative to the skin folder. The reference stays the skin manager's and stays valid
    // while the skin is loaded. S_FALSE and null when there is no such image.
    virtual HRESULT STDMETHODCALLTYPE GetImage(BSTR name, GfxImageRef** image) = 0;
};
__CRT_UUID_DECL(ISkinManager, 0xE5433FEE, 0xB6E7, 0x439B, 0x80, 0x46, 0x67, 0x53, 0x7E, 0xA2, 0x6A, 0x4F)

constexpr wchar_t kSkinManagerContract[] = HOST_CONTRACT(L"skinmgr;1");
