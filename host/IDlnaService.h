#pragma once
// The host's DLNA media server ("dlna;1"): it runs on demand and offers shared files to the
// devices of the local network under addresses of its own.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"

struct IDlnaService : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsRunning(VARIANT_BOOL* running) = 0;
    virtual HRESULT STDMETHODCALLTYPE Start() = 0;
    // The address under which the server offers the file; an empty string when it does not.
    virtual HRESULT STDMETHODCALLTYPE GetFileAddress(BSTR path, BSTR* address) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShareFile(BSTR path) = 0;
};
__CRT_UUID_DECL(IDlnaService, 0x5b0e2d1a, 0x7c43, 0x4e8f, 0x9a, 0x61, 0x2f, 0x3d, 0x84, 0xc1, 0x0b, 0x57)

constexpr wchar_t kDlnaServiceContract[] = HOST_CONTRACT(L"dlna;1");
