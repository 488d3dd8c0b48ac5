/*
 * Answers three questions about a file name from its text alone, without touching the disk. Legal
 * does the cleaning; GetLegalFileName hands out its result and IsLegalFileName asks whether it
 * changes anything, so the two cannot disagree. Null names are read as empty.
 */
#include "standins/host/FilePathStandin.h"

#include <new>
#include <string>

#include "host/IFilePath.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

class FilePath : public RefCounted<IFilePath> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IFilePath))) return E_NOINTERFACE;
        *out = static_cast<IFilePath*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetLegalFileName(BSTR name, BSTR* legal) override {
        if (!legal) return E_POINTER;
        *legal = nullptr;
        const std::wstring text = Legal(name);
        // Nothing is left of a name such as "...", so legal stays null and the caller gets
        // S_FALSE. That is a success code, so a caller has to test the pointer as well.
        if (text.empty()) return S_FALSE;
        *legal = SysAllocString(text.c_str());
        return *legal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetFileExtension(BSTR name, BSTR* extension) override {
        if (!extension) return E_POINTER;
        const std::wstring text(name ? name : L"", SysStringLen(name));
        const size_t dot = text.find_last_of(L'.');
        const size_t slash = text.find_last_of(L"\\/");
        // A dot before the last separator belongs to a folder: "a\b.c" gives ".c", while
        // "v1.2\file" gives an empty text.
        const bool has = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
        *extension = SysAllocString(has ? text.c_str() + dot : L"");
        return *extension ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE IsLegalFileName(BSTR name, VARIANT_BOOL* legal) override {
        if (!legal) return E_POINTER;
        const std::wstring text(name ? name : L"", SysStringLen(name));
        *legal = !text.empty() && Legal(name) == text ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Characters Windows refuses become '_', trailing dots and blanks go, and the name is cut
    // to the length one path component may have.
    static std::wstring Legal(BSTR name) {
        std::wstring text(name ? name : L"", SysStringLen(name));
        for (wchar_t& c : text)
            if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) c = L'_';
        // Cutting comes before trimming because the cut can expose a dot or blank: 254 letters, a
        // dot and one more letter are cut to 255, then the dot goes and 254 remain.
        if (text.size() > kMaxComponent) text.resize(kMaxComponent);
        while (!text.empty() && (text.back() == L'.' || text.back() == L' ')) text.pop_back();
        return text;
    }
    static constexpr size_t kMaxComponent = 255;
};

}  // namespace

HRESULT RegisterFilePath() {
    CComPtr<FilePath> service;
    service.Attach(new (std::nothrow) FilePath());
    if (!service) return E_OUTOFMEMORY;
    return RegisterStandin(kFilePathContract, static_cast<IFilePath*>(service.p));
}

}  // namespace host_standins
