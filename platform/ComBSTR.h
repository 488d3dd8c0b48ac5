#pragma once
// Owned BSTR. A null BSTR is a valid empty string. Allocation failures leave the string
// null and are reported by the HRESULT-returning members; constructors never throw.
#include <windows.h>
#include <oleauto.h>

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(const wchar_t* s) noexcept : m_str(s ? SysAllocString(s) : nullptr) {}
    CComBSTR(const wchar_t* s, UINT len) noexcept : m_str(SysAllocStringLen(s, len)) {}
    CComBSTR(const CComBSTR& o) noexcept : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(o.m_str) { o.m_str = nullptr; }
    ~CComBSTR() noexcept { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& o) noexcept;
    CComBSTR& operator=(CComBSTR&& o) noexcept;
    CComBSTR& operator=(const wchar_t* s) noexcept;

    operator BSTR() const noexcept { return m_str; }
    BSTR* operator&() noexcept { Empty(); return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }
    UINT Length() const noexcept { return SysStringLen(m_str); }

    void Empty() noexcept { SysFreeString(m_str); m_str = nullptr; }
    void Attach(BSTR s) noexcept { if (s != m_str) { SysFreeString(m_str); m_str = s; } }
    BSTR Detach() noexcept { BSTR s = m_str; m_str = nullptr; return s; }
    BSTR Copy() const noexcept { return m_str ? SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* out) const noexcept;
    // Sets the string; E_OUTOFMEMORY when a non-null source could not be copied.
    HRESULT Assign(const wchar_t* s) noexcept;
    HRESULT Append(const wchar_t* s) noexcept;
    HRESULT Append(const wchar_t* s, UINT len) noexcept;
    bool IsEqual(const wchar_t* s) const noexcept;

    BSTR m_str = nullptr;  // owned, null is the empty string
};
