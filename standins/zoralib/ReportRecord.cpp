/*
 * Gathers a name and ordered fields and writes them out as one query-like string. The setters
 * store copies, and Serialize encodes them afresh without changing the record, so it can be called
 * repeatedly. Allocation failures are caught inside the methods and returned as E_OUTOFMEMORY,
 * because a C++ exception must not cross a COM interface.
 */
#include "standins/zoralib/ReportRecord.h"

#include <oleauto.h>
#include <new>

namespace zora {
namespace {

std::string Utf8(const std::wstring& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string PercentEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned, or those from 0x80 up would index kHex with a negative number.
    // 0xC3 gives "%C3", and a space gives "%20".
    for (unsigned char c : bytes) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CReportRecord::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IReportRecord))) return E_NOINTERFACE;
    *out = static_cast<IReportRecord*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CReportRecord::SetName(const char* name) {
    if (!name) return E_INVALIDARG;
    try {
        m_name = name;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CReportRecord::SetValue(const wchar_t* key, const wchar_t* value) {
    if (!key || !*key) return E_INVALIDARG;
    try {
        // A linear, case-sensitive search; changing the value in place keeps the field's position
        // in the output.
        for (auto& field : m_fields) {
            if (field.first == key) {
                // A null value is stored as empty, so the field is still written, as "key=".
                field.second = value ? value : L"";
                return S_OK;
            }
        }
        m_fields.emplace_back(key, value ? value : L"");
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CReportRecord::Serialize(BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    try {
        std::string out = PercentEncode(m_name);
        // The name "run" with a = "1 2" and an empty b gives "run?a=1%202&b=". Without fields no
        // separator is written and the name stands alone.
        char separator = '?';
        for (const auto& field : m_fields) {
            out += separator;
            out += PercentEncode(Utf8(field.first));
            out += '=';
            out += PercentEncode(Utf8(field.second));
            separator = '&';
        }
        // The encoded text is plain ASCII.
        std::wstring wide(out.begin(), out.end());
        *text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // SysAllocStringLen reports failure with null instead of throwing. On success the caller frees
    // the string with SysFreeString.
    return *text ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zora
