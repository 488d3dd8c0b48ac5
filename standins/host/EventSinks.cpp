/*
 * Keeps the advised sinks with their cookies and calls them in the order they were advised. Advise
 * adds an entry, Unadvise removes it by cookie, and Fire sends one event to a snapshot of the
 * list.
 */
#include "standins/host/EventSinks.h"

#include <olectl.h>

namespace host_standins {

HRESULT EventSinks::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    CComPtr<IDispatch> events;
    if (FAILED(sink->QueryInterface(m_events, reinterpret_cast<void**>(&events))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        // The cookie advances after the entry is stored, so a failed Advise uses up no number and
        // leaves 0 with the caller.
        m_sinks.emplace_back(m_nextCookie, events);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT EventSinks::Unadvise(DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == cookie) {
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

void EventSinks::Fire(DISPID dispid, const VARIANT* args, UINT count) const {
    // The snapshot holds references, so a sink removed during the round stays alive and still gets
    // the event.
    const auto sinks = m_sinks;
    std::vector<VARIANT> reversed(args, args + count);  // IDispatch takes the last argument first
    // With three arguments one swap (0 with 2) is enough and the middle one stays.
    for (UINT i = 0; i < count / 2; ++i) std::swap(reversed[i], reversed[count - 1 - i]);
    for (const auto& sink : sinks) {
        DISPPARAMS params = {count ? reversed.data() : nullptr, nullptr, count, 0};
        VARIANT result;
        VariantInit(&result);
        sink.second->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                            nullptr);
        VariantClear(&result);
    }
}

}  // namespace host_standins
