/*
 * Answers a host's questions about a coclass. The type information comes from one static holder
 * per template instantiation, shared by its objects, while the default source interface comes
 * straight from the psrcid argument.
 */
#pragma once
// IProvideClassInfo2 from the module's own type library.
#include <windows.h>
#include <ocidl.h>

#include "platform/ComTypeInfo.h"

template <const CLSID* pcoclsid, const IID* psrcid, const GUID* plibid = nullptr, WORD wMajor = 1, WORD wMinor = 0>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return _tih.GetTI(LOCALE_USER_DEFAULT, out);
    }
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* out) override {
        if (!out) return E_POINTER;
        *out = GUID_NULL;
        // The default source dispinterface is the one kind answered. Another kind, or a null
        // psrcid, gets E_INVALIDARG with *out already set to GUID_NULL.
        if (kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID && psrcid) {
            *out = *psrcid;
            return S_OK;
        }
        return E_INVALIDARG;
    }

    static CComTypeInfo _tih;  // the coclass's type information
};

template <const CLSID* pcoclsid, const IID* psrcid, const GUID* plibid, WORD wMajor, WORD wMinor>
CComTypeInfo IProvideClassInfo2Impl<pcoclsid, psrcid, plibid, wMajor, wMinor>::_tih = {
    pcoclsid, plibid, wMajor, wMinor, nullptr, 0, nullptr, 0};
