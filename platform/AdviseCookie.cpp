/*
 * Connects a sink to a source's connection point and keeps what is needed to disconnect it: the
 * source, the event interface and the cookie. A nonzero cookie marks a held advise, so moving it
 * away or undoing it sets it to 0, and one connection is not undone twice.
 */
#include "platform/AdviseCookie.h"

#include <utility>

namespace platform {

namespace {

HRESULT FindPoint(IUnknown* source, REFIID events, IConnectionPoint** point) noexcept {
    CComPtr<IConnectionPointContainer> container;
    const HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr)) return hr;
    return container->FindConnectionPoint(events, point);
}

}  // namespace

AdviseCookie::AdviseCookie(AdviseCookie&& o) noexcept
    : m_spSource(std::move(o.m_spSource)), m_events(o.m_events), m_cookie(o.m_cookie) {
    o.m_cookie = 0;
}

AdviseCookie& AdviseCookie::operator=(AdviseCookie&& o) noexcept {
    if (this != &o) {
        // The advise held here must be undone before its source and cookie are overwritten.
        Unadvise();
        m_spSource = std::move(o.m_spSource);
        m_events = o.m_events;
        m_cookie = o.m_cookie;
        o.m_cookie = 0;
    }
    return *this;
}

HRESULT AdviseCookie::Advise(IUnknown* source, REFIID events, IUnknown* sink) noexcept {
    if (!source || !sink) return E_POINTER;
    if (m_cookie) return S_FALSE;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, events, &point);
    if (FAILED(hr)) return hr;
    DWORD cookie = 0;
    hr = point->Advise(sink, &cookie);
    if (FAILED(hr)) return hr;
    // Stored only after success, so a failed advise leaves nothing to undo.
    m_spSource = source;
    m_events = events;
    m_cookie = cookie;
    return hr;
}

HRESULT AdviseCookie::Unadvise() noexcept {
    if (!m_cookie || !m_spSource) return S_FALSE;
    // Forgotten first: the source may call back into the owner while it lets go of the sink.
    const DWORD cookie = m_cookie;
    const IID events = m_events;
    CComPtr<IUnknown> source;
    // Moves the reference into a local, which keeps the source alive until the disconnect is done.
    source.Attach(m_spSource.Detach());
    m_cookie = 0;
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, events, &point);
    if (SUCCEEDED(hr)) hr = point->Unadvise(cookie);
    return hr;
}

}  // namespace platform
