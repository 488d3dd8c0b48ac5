#pragma once
// Components of the host's own that its registrar creates per instance ("timer;1",
// "WebBrowser;1"): one static class factory per component class, registered by contract id.
#include <windows.h>
#include <unknwn.h>
#include <new>

namespace host_standins {

// T starts with one reference and answers its own QueryInterface.
template <class T>
class StandinFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T();
        if (!object) return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Registers factory (static, never released) for cid under contract with the running host's
// registrar; E_FAIL before UbexStartup.
HRESULT RegisterStandinFactory(const CLSID& cid, const char* className, const wchar_t* contract,
                               IClassFactory* factory) noexcept;

}  // namespace host_standins
