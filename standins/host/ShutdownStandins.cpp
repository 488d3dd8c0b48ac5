/*
 * Registers two services that only count: ShutDown on the system manager and showTimingDialog on
 * the script object each raise a counter in the one log that ShutdownStandinLog returns. Nothing
 * here resets the counters, but the log is handed out by reference, so a caller can.
 */
#include "standins/host/ShutdownStandins.h"

#include <new>

#include "host/ISystemManager.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/HostStandins.h"
#include "standins/host/ScriptObjectStandin.h"

namespace host_standins {
namespace {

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

}  // namespace

HRESULT RegisterSystemManager() {
    CComPtr<SystemManager> system;
    // Attach takes over the reference the object is made with; plain assignment would add a second
    // one that nobody releases.
    system.Attach(new (std::nothrow) SystemManager());
    if (!system) return E_OUTOFMEMORY;
    return RegisterStandin(kSystemManagerContract, static_cast<ISystemManager*>(system.p));
}

HRESULT RegisterAutoShutdown() {
    CComPtr<CScriptObjectStandin> timed = MakeScriptObject();
    if (!timed) return E_OUTOFMEMORY;
    timed->AddMember(L"showTimingDialog", [](DISPPARAMS*, VARIANT*) {
        ++ShutdownStandinLog().timingDialogs;
        return S_OK;
    });
    return RegisterStandin(kAutoShutdownContract, static_cast<IDispatch*>(timed.p));
}

ShutdownLog& ShutdownStandinLog() {
    // Made on first use, so both services and their readers share one log whichever is registered
    // first.
    static ShutdownLog log;
    return log;
}

}  // namespace host_standins
