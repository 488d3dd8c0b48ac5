#pragma once
// The sinks of one outgoing dispatch interface of a stand-in, and the connection point
// through which they come: the stand-in answers IConnectionPointContainer and
// IConnectionPoint itself (EventSource) and fires through its list.
#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <olectl.h>
#include <utility>
#include <vector>

#include "platform/ComPtr.h"

namespace host_standins {

class EventSinks {
public:
    explicit EventSinks(const IID& events) : m_events(events) {}

    const IID& events() const { return m_events; }
    // IConnectionPoint::Advise: a sink answers the event interface or plain IDispatch.
    HRESULT Advise(IUnknown* sink, DWORD* cookie);
    HRESULT Unadvise(DWORD cookie);
    // Calls dispid on every sink with args in call order. A sink may unadvise from inside
    // its call: the calls go to a copy of the list.
    void Fire(DISPID dispid, const VARIANT* args, UINT count) const;
    size_t size() const { return m_sinks.size(); }

private:
    const IID m_events;                                         // the outgoing interface
    std::vector<std::pair<DWORD, CComPtr<IDispatch>>> m_sinks;  // advised sinks by cookie
    DWORD m_nextCookie = 1;                                     // next cookie, never 0
};

// IConnectionPointContainer and IConnectionPoint of a stand-in with one outgoing interface;
// Base derives from both, and the class's QueryInterface answers IConnectionPointContainer.
template <class Base>
class EventSource : public Base {
public:
    explicit EventSource(const IID& events) : m_eventSinks(events) {}

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, m_eventSinks.events())) return CONNECT_E_NOCONNECTION;
        *out = static_cast<IConnectionPoint*>(this);
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = m_eventSinks.events();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
        if (!out) return E_POINTER;
        *out = static_cast<IConnectionPointContainer*>(this);
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override { return m_eventSinks.Advise(sink, cookie); }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return m_eventSinks.Unadvise(cookie); }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    size_t sinkCount() const { return m_eventSinks.size(); }

protected:
    EventSinks m_eventSinks;  // the advised sinks
};

}  // namespace host_standins
