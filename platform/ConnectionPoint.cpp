/*
 * Keeps the sinks connected to an event source and calls them through IDispatch. Add and Remove
 * manage the list by cookie; to fire, the owner takes a Snapshot under its lock, releases the lock
 * and passes the copy to FireDispatchToSinks, so a sink may connect or disconnect during the call.
 */
#include "platform/ConnectionPoint.h"

namespace platform {

HRESULT SinkList::Add(IUnknown* sink, DWORD* cookie) noexcept {
    try {
        // The cookie advances only after the push succeeds, so a failed Add uses none up.
        m_sinks.push_back(Entry{m_nextCookie, sink});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped because it means no connection.
    if (m_nextCookie == 0) m_nextCookie = 1;
    return S_OK;
}

HRESULT SinkList::Remove(DWORD cookie) noexcept {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie == cookie) {
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

std::vector<CComPtr<IUnknown>> SinkList::Snapshot() const noexcept {
    std::vector<CComPtr<IUnknown>> out;
    try {
        out.reserve(m_sinks.size());
        for (const Entry& e : m_sinks) out.push_back(e.sink);
    } catch (...) {
        // A partial copy is dropped, so an event reaches either the full list or no sink.
        out.clear();
    }
    return out;
}

void FireDispatchToSinks(const std::vector<CComPtr<IUnknown>>& sinks, DISPID dispid, VARIANT* argsReversed,
                         UINT argCount) noexcept {
    for (const CComPtr<IUnknown>& sink : sinks) {
        CComPtr<IDispatch> disp;
        if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp) continue;
        // Arguments are positional only: no named ones, and the array is already last first.
        DISPPARAMS params = {argsReversed, nullptr, argCount, 0};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = disp->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                  nullptr, nullptr);
        // Frees any string or reference the sink returned, since the event ignores results.
        VariantClear(&result);
        if (FAILED(hr)) TraceFailure(__FILE__, __LINE__, "event sink Invoke", hr);
    }
}

HRESULT FindConnectionPointIn(void* self, const ConnectionPointEntry* entries, size_t count, REFIID iid,
                              IConnectionPoint** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (IsEqualIID(iid, *entries[i].piid)) {
            // self must be the component pointer the map's getter casts back to, passed as void*.
            IConnectionPoint* cp = entries[i].get(self);
            cp->AddRef();
            *out = cp;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

}  // namespace platform
