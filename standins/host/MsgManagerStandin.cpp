/*
 * Keeps the added filters in a list of counted pointers and runs a message past them before it is
 * translated and dispatched. A consumed message goes no further, neither to later filters nor to a
 * window.
 */
#include "standins/host/MsgManagerStandin.h"

#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {

HRESULT STDMETHODCALLTYPE CMsgManagerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IMsgManager)))
        return E_NOINTERFACE;
    *out = static_cast<IMsgManager*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMsgManagerStandin::AddMsgFilter(IMsgFilter* filter) {
    if (!filter) return E_INVALIDARG;
    try {
        m_filters.emplace_back(filter);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMsgManagerStandin::RemoveMsgFilter(IMsgFilter* filter) {
    // Compares raw interface pointers and drops the first match only, so a filter added twice
    // needs two removals.
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        if (it->p != filter) continue;
        m_filters.erase(it);
        return S_OK;
    }
    return S_FALSE;
}

bool CMsgManagerStandin::PreTranslate(MSG* msg) {
    // The copy also holds a reference to each filter: one removed during the pass stays alive and
    // still sees this message, and one added during it waits for the next.
    const std::vector<CComPtr<IMsgFilter>> filters = m_filters;  // a filter may remove itself
    for (const auto& filter : filters) {
        VARIANT_BOOL consumed = VARIANT_FALSE;
        filter->PreTranslateMessage(msg, &consumed);
        if (consumed == VARIANT_TRUE) return true;
    }
    return false;
}

void CMsgManagerStandin::Deliver(MSG* msg) {
    if (PreTranslate(msg)) return;
    TranslateMessage(msg);
    DispatchMessageW(msg);
}

CComPtr<CMsgManagerStandin> InstallMsgManager() {
    CComPtr<CMsgManagerStandin> manager;
    manager.Attach(new (std::nothrow) CMsgManagerStandin());
    if (!manager || FAILED(RegisterStandin(kMsgManagerServiceName, static_cast<IMsgManager*>(manager.p)))) return nullptr;
    return manager;
}

}  // namespace host_standins
