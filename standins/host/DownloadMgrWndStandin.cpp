#include "standins/host/DownloadMgrWndStandin.h"

#include "host/IHostServiceManager.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {
namespace {

constexpr DISPID kDispidShowModalDialog = 1;

long& Answer() {
    static long answer = 0;
    return answer;
}

std::function<void(const ShownDialog&)>& WhileOpen() {
    static std::function<void(const ShownDialog&)> whileOpen;
    return whileOpen;
}

std::wstring ArgText(const VARIANT& v) {
    VARIANT s;
    VariantInit(&s);
    std::wstring text;
    if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && s.bstrVal)
        text.assign(s.bstrVal, SysStringLen(s.bstrVal));
    VariantClear(&s);
    return text;
}

class DownloadMgrWnd : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&m_ref);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override { if (out) *out = nullptr; return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1 || !names || !ids) return E_INVALIDARG;
        if (lstrcmpW(names[0], L"showModalDialog") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = kDispidShowModalDialog;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     UINT*) override {
        if (id != kDispidShowModalDialog) return DISP_E_MEMBERNOTFOUND;
        if (!params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        // Arguments arrive last first.
        const ShownDialog shown = {ArgText(params->rgvarg[1]), ArgText(params->rgvarg[0])};
        DownloadMgrWndDialogs().push_back(shown);
        if (WhileOpen()) {
            // A copy: the call may set another one, or none.
            const auto whileOpen = WhileOpen();
            whileOpen(shown);
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = Answer();
        }
        return S_OK;
    }
    virtual ~DownloadMgrWnd() = default;

private:
    volatile LONG m_ref = 1;  // starts with the creator's reference
};

}  // namespace

HRESULT RegisterDownloadMgrWnd(const wchar_t* name) {
    IHostServiceManager* sm = nullptr;
    HRESULT hr = UbexGetServiceManager(&sm);
    if (FAILED(hr) || !sm) return FAILED(hr) ? hr : E_FAIL;
    DownloadMgrWnd* wnd = new DownloadMgrWnd();
    BSTR contract = SysAllocString(name);
    hr = sm->RegisterService(contract, wnd);
    SysFreeString(contract);
    wnd->Release();
    sm->Release();
    return hr;
}

void SetDownloadMgrWndAnswer(long answer) { Answer() = answer; }

void SetDownloadMgrWndWhileOpen(std::function<void(const ShownDialog&)> whileOpen) { WhileOpen() = std::move(whileOpen); }

std::vector<ShownDialog>& DownloadMgrWndDialogs() {
    static std::vector<ShownDialog> dialogs;
    return dialogs;
}

}  // namespace host_standins
