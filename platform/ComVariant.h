/*
 * Wraps a VARIANT so that strings and interface references it owns are freed with it. Constructors
 * set the type tag and value together, copies go through VariantCopy, and the destructor relies on
 * the tag to know what to free. It adds no data members, so it can be passed wherever a VARIANT is
 * expected.
 */
#pragma once
// VARIANT with VariantInit in the constructor and VariantClear in the destructor.
#include <windows.h>
#include <oleauto.h>

class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    ~CComVariant() noexcept { VariantClear(this); }
    // VariantCopy clears its destination first, so that must already be a valid empty VARIANT.
    CComVariant(const VARIANT& src) noexcept { VariantInit(this); VariantCopy(this, const_cast<VARIANT*>(&src)); }
    CComVariant(const CComVariant& src) noexcept { VariantInit(this); VariantCopy(this, const_cast<CComVariant*>(&src)); }
    CComVariant(long v) noexcept { VariantInit(this); vt = VT_I4; lVal = v; }
    CComVariant(int v) noexcept { VariantInit(this); vt = VT_I4; lVal = v; }
    // VARIANT_TRUE is -1, not 1, so the bool is mapped rather than copied.
    CComVariant(bool v) noexcept { VariantInit(this); vt = VT_BOOL; boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    CComVariant(double v) noexcept { VariantInit(this); vt = VT_R8; dblVal = v; }
    CComVariant(LONGLONG v) noexcept { VariantInit(this); vt = VT_I8; llVal = v; }
    // A string that cannot be copied leaves the variant VT_ERROR with E_OUTOFMEMORY.
    CComVariant(const wchar_t* s) noexcept;
    // The added reference balances the Release in VariantClear; a null pointer is stored as a null
    // VT_DISPATCH.
    CComVariant(IDispatch* p) noexcept { VariantInit(this); vt = VT_DISPATCH; pdispVal = p; if (p) p->AddRef(); }
    CComVariant(IUnknown* p) noexcept { VariantInit(this); vt = VT_UNKNOWN; punkVal = p; if (p) p->AddRef(); }

    CComVariant& operator=(const CComVariant& src) noexcept {
        if (this != &src) VariantCopy(this, const_cast<CComVariant*>(&src));
        return *this;
    }
    HRESULT Clear() noexcept { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) noexcept { return VariantCopy(this, const_cast<VARIANT*>(src)); }
    HRESULT CopyTo(VARIANT* out) const noexcept;
    HRESULT Detach(VARIANT* out) noexcept;
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr) noexcept;
};
