#pragma once
// The host's message manager ("msgManager"): the filters components add, and the host's
// pre-dispatch step a test or the demo runs with a message, as the host's loop does before
// it dispatches.
#include <windows.h>
#include <vector>

#include "host/IMsgManager.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CMsgManagerStandin : public NoTypeInfoDispatch<RefCounted<IMsgManager>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE AddMsgFilter(IMsgFilter* filter) override;
    // S_FALSE when the filter was not added.
    HRESULT STDMETHODCALLTYPE RemoveMsgFilter(IMsgFilter* filter) override;

    // Shows msg to every filter in the order added until one consumes it; true when one did.
    bool PreTranslate(MSG* msg);
    // PreTranslate, then TranslateMessage and DispatchMessage unless a filter consumed it.
    void Deliver(MSG* msg);
    size_t FilterCount() const { return m_filters.size(); }

private:
    std::vector<CComPtr<IMsgFilter>> m_filters;  // in the order added
};

// A message manager registered under "msgManager"; null before UbexStartup.
CComPtr<CMsgManagerStandin> InstallMsgManager();

}  // namespace host_standins
