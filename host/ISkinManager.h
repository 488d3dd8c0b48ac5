#pragma once
// The host's skin manager ("skinmgr;1"): the current skin and its folder, skin files and skin
// images by name, and the observers it tells when the user changes skins.
#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/GfxTypes.h"
#include "host/HostSlots.h"

// A skin of the host, as the skin manager hands out its current one. GetFolder: the skin's
// folder without a final backslash, empty for none.
#define ISKIN_SLOTS(X)                                                                                         \
    HOST_RESERVED_SLOTS(X, 3, 13)                                                                              \
    X(16, GetFolder, (BSTR* folder))

struct ISkin : public IUnknown {
    HOST_SLOTS(ISKIN_SLOTS, 3)
};
__CRT_UUID_DECL(ISkin, 0xA5DD872F, 0x8271, 0x4316, 0x97, 0x4A, 0x3D, 0x23, 0xC6, 0xDD, 0xBC, 0x87)

// A skin file as the skin manager read it.
struct ISkinResource : public IUnknown {
    // The bytes, valid while the resource is held; null and 0 when it is empty.
    virtual HRESULT STDMETHODCALLTYPE GetData(const BYTE** data, long* size) = 0;
};
__CRT_UUID_DECL(ISkinResource, 0xAC621096, 0x0632, 0x40AE, 0xB7, 0x74, 0x06, 0xE8, 0xFE, 0x41, 0xE3, 0xA8)

struct ISkinManagerObserver;  // host/ISkinManagerObserver.h

struct ISkinManager : public IUnknown {
    // Slot 3: how the client was started (the host's code), handed on with download-information
    // requests.
    virtual HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) = 0;
    // Slots 4 to 10: operations this library does not call.
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    // Slot 11: observer told of skin changes until RemoveObserver with the cookie (never 0).
    virtual HRESULT STDMETHODCALLTYPE AddObserver(ISkinManagerObserver* observer, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveObserver(DWORD cookie) = 0;
    // Slot 13: the skin in use, with a reference for the caller; its folder is empty when no
    // skin is loaded.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSkin(ISkin** skin) = 0;
    // Slot 14: the image a skin name stands for; a name that is not absolute is taken
    // relative to the skin folder. The reference stays the skin manager's and stays valid
    // while the skin is loaded. S_FALSE and null when there is no such image.
    virtual HRESULT STDMETHODCALLTYPE GetImage(BSTR name, GfxImageRef** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
    // Slot 18: a skin file by its full path; S_FALSE and null when it cannot be read.
    virtual HRESULT STDMETHODCALLTYPE OpenResource(BSTR path, ISkinResource** resource) = 0;
};
__CRT_UUID_DECL(ISkinManager, 0xE5433FEE, 0xB6E7, 0x439B, 0x80, 0x46, 0x67, 0x53, 0x7E, 0xA2, 0x6A, 0x4F)

constexpr wchar_t kSkinManagerContract[] = HOST_CONTRACT(L"skinmgr;1");
