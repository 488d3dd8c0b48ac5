#include "standins/host/FilePathStandin.h"

#include <new>
#include <string>

#include "host/IFilePath.h"
#include "platform/ComPtr.h"
#include "standins/host/HostStandins.h"
#include "standins/host/RefCounted.h"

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
        std::wstring text(name ? name : L"", SysStringLen(name));
        for (wchar_t& c : text)
            if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) c = L'_';
        while (!text.empty() && (text.back() == L'.' || text.back() == L' ')) text.pop_back();
        if (text.empty()) return S_FALSE;
        *legal = SysAllocString(text.c_str());
        return *legal ? S_OK : E_OUTOFMEMORY;
    }
};

}  // namespace

HRESULT RegisterFilePath() {
    CComPtr<FilePath> service;
    service.Attach(new (std::nothrow) FilePath());
    if (!service) return E_OUTOFMEMORY;
    return RegisterStandin(kFilePathContract, static_cast<IFilePath*>(service.p));
}

}  // namespace host_standins
