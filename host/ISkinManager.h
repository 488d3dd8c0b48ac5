#pragma once
// The host's skin manager ("skinmgr;1"), as far as the download manager asks it.
#include <windows.h>
#include <unknwn.h>

struct ISkinManager : public IUnknown {
    // How the client was started (the host's code), handed on with download-information requests.
    virtual HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) = 0;
};
__CRT_UUID_DECL(ISkinManager, 0x82156E60, 0x5F3F, 0x4589, 0xB0, 0x85, 0x5C, 0x06, 0xF2, 0xC8, 0x5A, 0xF5)
