/*
 * Implements the VARIANT operations that can fail, reporting the failure as an HRESULT or, in the
 * constructor, as a VT_ERROR value.
 */
#include "platform/ComVariant.h"

CComVariant::CComVariant(const wchar_t* s) noexcept {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(s ? s : L"");
    if (!bstrVal) { vt = VT_ERROR; scode = E_OUTOFMEMORY; }
}

HRESULT CComVariant::CopyTo(VARIANT* out) const noexcept {
    if (!out) return E_POINTER;
    // Old contents are overwritten unfreed, so out may be uninitialised; Detach clears out and
    // needs a valid VARIANT.
    VariantInit(out);
    return VariantCopy(out, const_cast<CComVariant*>(this));
}

HRESULT CComVariant::Detach(VARIANT* out) noexcept {
    if (!out) return E_POINTER;
    HRESULT hr = VariantClear(out);
    if (FAILED(hr)) return hr;
    *out = *static_cast<VARIANT*>(this);
    // Ownership has moved, so the destructor must find nothing to free.
    vt = VT_EMPTY;
    return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* src) noexcept {
    // Without src the value is converted in place.
    VARIANT* from = const_cast<VARIANT*>(src ? src : static_cast<const VARIANT*>(this));
    return VariantChangeType(this, from, 0, type);
}
