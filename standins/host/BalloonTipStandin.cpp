/*
 * Takes the place of a host tip window by appending each ShowTip call to a list, with nothing
 * drawn on screen.
 */
#include "standins/host/BalloonTipStandin.h"

#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {

HRESULT STDMETHODCALLTYPE CBalloonTipStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IBalloonTip)))
        return E_NOINTERFACE;
    *out = static_cast<IBalloonTip*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBalloonTipStandin::ShowTip(BSTR title, BSTR message, long milliseconds) {
    try {
        // SysStringLen keeps text after an embedded null character; a null BSTR is recorded as
        // empty text.
        m_tips.push_back({title ? std::wstring(title, SysStringLen(title)) : std::wstring(),
                          message ? std::wstring(message, SysStringLen(message)) : std::wstring(), milliseconds});
    } catch (...) {
        // A C++ exception must not cross the COM call, so running out of memory becomes an
        // HRESULT.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

CComPtr<CBalloonTipStandin> InstallBalloonTip(const wchar_t* serviceName) {
    CComPtr<CBalloonTipStandin> tip;
    // Attach takes over the reference the object starts with; a plain assignment would add a
    // second one that nobody releases.
    tip.Attach(new (std::nothrow) CBalloonTipStandin());
    if (!tip || FAILED(RegisterStandin(serviceName, static_cast<IBalloonTip*>(tip.p)))) return nullptr;
    return tip;
}

}  // namespace host_standins
