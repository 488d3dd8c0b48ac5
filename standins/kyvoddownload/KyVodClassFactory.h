#pragma once
// The class object for CLSID_KyVodDownloader, served by the DLL's DllGetClassObject.
#include <windows.h>
#include <unknwn.h>

class CKyVodClassFactory final : public IClassFactory {
public:
    CKyVodClassFactory() noexcept = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    // The factory is a static object: its count only tracks the module's use.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    static LONG ModuleLocks() noexcept;
};
