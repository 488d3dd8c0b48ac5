/*
 * Keeps a login state in memory, answers the passport interface from it and tells advised sinks
 * when a user logs in or out. Login and Logout change the state first and fire afterwards, so a
 * sink that asks back from its handler sees the new state, while SetLoggedIn changes it without an
 * event. Counters record how often the state was read and the tip set.
 */
#include "standins/host/PassportStandin.h"

#include <oleauto.h>
#include <new>

#include "host/ContractId.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

constexpr wchar_t kPassportContract[] = HOST_CONTRACT(L"passport;1");

// An empty text still gives an allocated BSTR of length 0, so a null result means only that memory
// ran out.
HRESULT CopyText(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

CPassportStandin::CPassportStandin()
    : EventSource<NoTypeInfoDispatch<RefCounted<IPassport, IConnectionPointContainer, IConnectionPoint>>>(
          __uuidof(_IPassportEvents)) {}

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
        // SysStringLen answers 0 for a null BSTR, so a null tip clears the text; a tip with
        // embedded nulls keeps its full length. The catch keeps an allocation exception from
        // crossing the COM boundary.
        m_loginTip.assign(tip ? tip : L"", SysStringLen(tip));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    ++m_loginTipSets;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetLoginTip(BSTR* tip) { return CopyText(m_loginTip, tip); }

// The VIP flag counts only while a user is logged in: after SetVip(true) on a logged-out passport
// the answer is still VARIANT_FALSE.
HRESULT STDMETHODCALLTYPE CPassportStandin::IsVip(VARIANT_BOOL* vip) {
    if (!vip) return E_POINTER;
    *vip = m_loggedIn && m_vip ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPassportStandin::GetVipState(VARIANT_BOOL* vip) { return IsVip(vip); }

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
    m_eventSinks.Fire(kDispidPassportLogin, &arg, 1);
}

void CPassportStandin::Logout() {
    SetLoggedIn(false);
    m_vip = false;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 0;
    m_eventSinks.Fire(kDispidPassportLogout, &arg, 1);
}

CComPtr<CPassportStandin> InstallPassport() {
    CComPtr<CPassportStandin> passport;
    passport.Attach(new (std::nothrow) CPassportStandin());
    if (!passport || FAILED(RegisterStandin(kPassportContract, static_cast<IPassport*>(passport.p)))) return nullptr;
    return passport;
}

}  // namespace host_standins
