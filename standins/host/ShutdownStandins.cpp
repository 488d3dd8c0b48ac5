#include "standins/host/ShutdownStandins.h"

#include <new>

#include "host/ISystemManager.h"
#include "platform/ComPtr.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {
namespace {

constexpr DISPID kDispidShowTimingDialog = 1;

class SystemManager : public RefCounted<ISystemManager> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ISystemManager))) return E_NOINTERFACE;
        *out = static_cast<ISystemManager*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE ShutDown() override {
        ++ShutdownStandinLog().shutdowns;
        return S_OK;
    }
};

class AutoShutdown : public NoTypeInfoDispatch<RefCounted<IDispatch>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count != 1) return E_INVALIDARG;
        if (!names[0] || wcscmp(names[0], L"showTimingDialog") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = kDispidShowTimingDialog;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        if (id != kDispidShowTimingDialog || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        ++ShutdownStandinLog().timingDialogs;
        return S_OK;
    }
};

template <class T, class I>
HRESULT Register(const wchar_t* contract) {
    CComPtr<T> object;
    object.Attach(new (std::nothrow) T());
    if (!object) return E_OUTOFMEMORY;
    return RegisterStandin(contract, static_cast<I*>(object.p));
}

}  // namespace

HRESULT RegisterSystemManager() { return Register<SystemManager, ISystemManager>(kSystemManagerContract); }
HRESULT RegisterAutoShutdown() { return Register<AutoShutdown, IDispatch>(kAutoShutdownContract); }

ShutdownLog& ShutdownStandinLog() {
    static ShutdownLog log;
    return log;
}

}  // namespace host_standins
