#include "standins/host/PassportStandin.h"

#include <olectl.h>
#include <oleauto.h>
#include <new>

#include "host/ContractId.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

constexpr wchar_t kPassportContract[] = HOST_CONTRACT(L"passport;1");

HRESULT CopyText(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CPassportStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IPassport))) {
        *out = static_cast<IPassport*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetLoginState(long* state) {
    if (!state) return E_POINTER;
    ++m_loginStateReads;
    *state = m_loggedIn ? 0 : 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetUserName(BSTR* name) {
    return CopyText(m_loggedIn ? m_userName : std::wstring(), name);
}

HRESULT STDMETHODCALLTYPE CPassportStandin::SetLoginTip(BSTR tip) {
    try {
        m_loginTip.assign(tip ? tip : L"", SysStringLen(tip));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    ++m_loginTipSets;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetLoginTip(BSTR* tip) { return CopyText(m_loginTip, tip); }

HRESULT STDMETHODCALLTYPE CPassportStandin::IsVip(VARIANT_BOOL* vip) {
    if (!vip) return E_POINTER;
    *vip = m_loggedIn && m_vip ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetVipState(VARIANT_BOOL* vip) { return IsVip(vip); }

HRESULT STDMETHODCALLTYPE CPassportStandin::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, __uuidof(_IPassportEvents))) return CONNECT_E_NOCONNECTION;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = __uuidof(_IPassportEvents);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    CComPtr<IDispatch> events;
    // Sinks answer the event interface itself; a plain IDispatch sink is taken as well.
    if (FAILED(sink->QueryInterface(__uuidof(_IPassportEvents), reinterpret_cast<void**>(&events))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        m_sinks.emplace_back(m_nextCookie, events);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::Unadvise(DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == cookie) {
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

void CPassportStandin::SetLoggedIn(bool loggedIn, const std::wstring& userName) {
    m_loggedIn = loggedIn;
    m_userName = loggedIn ? userName : std::wstring();
}

void CPassportStandin::Login(const std::wstring& userName, bool vip) {
    SetLoggedIn(true, userName);
    m_vip = vip;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BOOL;
    arg.boolVal = VARIANT_TRUE;
    Fire(kDispidPassportLogin, arg);
}

void CPassportStandin::Logout() {
    SetLoggedIn(false);
    m_vip = false;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 0;
    Fire(kDispidPassportLogout, arg);
}

void CPassportStandin::Fire(DISPID dispid, VARIANT arg) {
    // A sink may unadvise from inside its call, so the calls go to a copy of the list.
    const auto sinks = m_sinks;
    for (const auto& sink : sinks) {
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        sink.second->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                            nullptr);
        VariantClear(&result);
    }
}

CComPtr<CPassportStandin> InstallPassport() {
    CComPtr<CPassportStandin> passport;
    passport.Attach(new (std::nothrow) CPassportStandin());
    if (!passport || FAILED(RegisterStandin(kPassportContract, static_cast<IPassport*>(passport.p)))) return nullptr;
    return passport;
}

}  // namespace host_standins
