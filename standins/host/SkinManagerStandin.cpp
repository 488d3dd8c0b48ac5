#include "standins/host/SkinManagerStandin.h"

#include "host/ContractId.h"
#include "host/ISkinManager.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {
namespace {

class SkinManager : public ISkinManager {
public:
    explicit SkinManager(long mode) : m_mode(mode) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ISkinManager))) return E_NOINTERFACE;
        *out = static_cast<ISkinManager*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&m_ref);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) override {
        if (!mode) return E_POINTER;
        *mode = m_mode;
        return S_OK;
    }
    virtual ~SkinManager() = default;

private:
    volatile LONG m_ref = 1;  // starts with the creator's reference
    long m_mode;              // the start mode answered
};

}  // namespace

HRESULT RegisterSkinManager(long startMode) {
    IHostServiceManager* sm = nullptr;
    HRESULT hr = UbexGetServiceManager(&sm);
    if (FAILED(hr) || !sm) return FAILED(hr) ? hr : E_FAIL;
    SkinManager* skin = new SkinManager(startMode);
    BSTR contract = SysAllocString(HOST_CONTRACT(L"skinmgr;1"));
    hr = sm->RegisterService(contract, skin);
    SysFreeString(contract);
    skin->Release();
    sm->Release();
    return hr;
}

}  // namespace host_standins
