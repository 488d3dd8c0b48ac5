#pragma once
// The host's skin manager ("skinmgr;1"): skin folders, skin files and skin images by name.
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

#include "graphics/GfxTypes.h"
#include "host/ContractId.h"
#include "host/HostSlots.h"

// A skin of the host, as the skin manager hands out its current one. GetFolder: the skin's
// folder without a final backslash, empty for none.
#define ISKIN_SLOTS(X)                                                                                         \
    HOST_RESERVED_SLOT(X, 3) HOST_RESERVED_SLOT(X, 4) HOST_RESERVED_SLOT(X, 5) HOST_RESERVED_SLOT(X, 6)        \
    HOST_RESERVED_SLOT(X, 7) HOST_RESERVED_SLOT(X, 8) HOST_RESERVED_SLOT(X, 9) HOST_RESERVED_SLOT(X, 10)       \
    HOST_RESERVED_SLOT(X, 11) HOST_RESERVED_SLOT(X, 12) HOST_RESERVED_SLOT(X, 13) HOST_RESERVED_SLOT(X, 14)    \
    HOST_RESERVED_SLOT(X, 15)                                                                                  \
    X(16, GetFolder, (BSTR* folder))

struct ISkin : public IUnknown {
    HOST_SLOTS(ISKIN_SLOTS, 3)
};
__CRT_UUID_DECL(ISkin, 0xA5DD872F, 0x8271, 0x4316, 0x97, 0x4A, 0x3D, 0x23, 0xC6, 0xDD, 0xBC, 0x87)

struct ISkinManager : public IUnknown {
    // Slot 3: how the client was started (the host's code), handed on with download-information
    // requests.
    virtual HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) = 0;
    // Slots 4 to 12: operations this library does not declare here (the observer and
    // resource operations come with the windows that call them).
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    // Slot 13: the skin in use, with a reference for the caller.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSkin(ISkin** skin) = 0;
    // Slot 14: the image a skin name stands for; a name that is not absolute is taken
    // relative to the skin folder. The reference stays the skin manager's and stays valid
    // while the skin is loaded. S_FALSE and null when there is no such image.
    virtual HRESULT STDMETHODCALLTYPE GetImage(BSTR name, GfxImageRef** image) = 0;
};
__CRT_UUID_DECL(ISkinManager, 0xE5433FEE, 0xB6E7, 0x439B, 0x80, 0x46, 0x67, 0x53, 0x7E, 0xA2, 0x6A, 0x4F)

constexpr wchar_t kSkinManagerContract[] = HOST_CONTRACT(L"skinmgr;1");
