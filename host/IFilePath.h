#pragma once
// The host's file-name service ("filepath;1").
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"

struct IFilePath : public IUnknown {
    // name made usable as one file or folder name; S_FALSE and null when nothing is left.
    virtual HRESULT STDMETHODCALLTYPE GetLegalFileName(BSTR name, BSTR* legal) = 0;
    // The extension of name with its dot (".mp4"); empty when it has none.
    virtual HRESULT STDMETHODCALLTYPE GetFileExtension(BSTR name, BSTR* extension) = 0;
    // VARIANT_TRUE when name can stand as a file name as it is.
    virtual HRESULT STDMETHODCALLTYPE IsLegalFileName(BSTR name, VARIANT_BOOL* legal) = 0;
};
__CRT_UUID_DECL(IFilePath, 0x9A4C3E27, 0x6D15, 0x4F0B, 0xB8, 0x2E, 0x71, 0x5A, 0xC0, 0x93, 0x6E, 0x4D)

constexpr wchar_t kFilePathContract[] = HOST_CONTRACT(L"filepath;1");
