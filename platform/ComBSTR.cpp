/*
 * Assigns, appends and compares an owned BSTR; the copying operations build the new string in full
 * before Attach frees the old one, so their source may point into the string being replaced.
 */
#include "platform/ComBSTR.h"

#include <cwchar>
#include <memory>

CComBSTR& CComBSTR::operator=(const CComBSTR& o) noexcept {
    if (this != std::addressof(o)) Attach(o.Copy());
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& o) noexcept {
    if (this != std::addressof(o)) { Attach(o.m_str); o.m_str = nullptr; }
    return *this;
}

CComBSTR& CComBSTR::operator=(const wchar_t* s) noexcept {
    Assign(s);
    return *this;
}

HRESULT CComBSTR::CopyTo(BSTR* out) const noexcept {
    if (!out) return E_POINTER;
    *out = Copy();
    return (m_str && !*out) ? E_OUTOFMEMORY : S_OK;
}

HRESULT CComBSTR::Assign(const wchar_t* s) noexcept {
    if (s == m_str) return S_OK;
    BSTR n = s ? SysAllocString(s) : nullptr;
    Attach(n);
    return (s && !n) ? E_OUTOFMEMORY : S_OK;
}

HRESULT CComBSTR::Append(const wchar_t* s) noexcept {
    return Append(s, s ? static_cast<UINT>(wcslen(s)) : 0);
}

HRESULT CComBSTR::Append(const wchar_t* s, UINT len) noexcept {
    if (len == 0) return S_OK;
    UINT old = Length();
    // Appending "cd" to "ab" asks for 4 characters; SysAllocStringLen adds room for the
    // terminator, written at index 4.
    BSTR n = SysAllocStringLen(nullptr, old + len);
    // A failed append keeps the old string, while a failed Assign leaves null.
    if (!n) return E_OUTOFMEMORY;
    if (old) wmemcpy(n, m_str, old);
    wmemcpy(n + old, s, len);
    n[old + len] = L'\0';
    Attach(n);
    return S_OK;
}

bool CComBSTR::IsEqual(const wchar_t* s) const noexcept {
    UINT len = Length();
    // Null and empty compare equal. A null character inside the BSTR counts in len but ends s, so
    // such a string matches no s.
    size_t slen = s ? wcslen(s) : 0;
    return len == slen && (len == 0 || wmemcmp(m_str, s, len) == 0);
}
