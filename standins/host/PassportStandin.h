#pragma once
// The host's passport ("passport;1"): login and VIP state set by the test or the demo, the
// login prompt text it was given, and the login and logout events to advised sinks.
#include <windows.h>
#include <ocidl.h>
#include <string>

#include "host/IPassport.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/EventSinks.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CPassportStandin
    : public EventSource<NoTypeInfoDispatch<RefCounted<IPassport, IConnectionPointContainer, IConnectionPoint>>> {
public:
    CPassportStandin();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS


    HRESULT STDMETHODCALLTYPE GetLoginState(long* state) override;
    HRESULT STDMETHODCALLTYPE GetUserName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE SetLoginTip(BSTR tip) override;
    HRESULT STDMETHODCALLTYPE GetLoginTip(BSTR* tip) override;
    HRESULT STDMETHODCALLTYPE IsVip(VARIANT_BOOL* vip) override;
    HRESULT STDMETHODCALLTYPE GetVipState(VARIANT_BOOL* vip) override;

    // State. A logged-out passport answers a login state of 1 and no user name.
    void SetLoggedIn(bool loggedIn, const std::wstring& userName = L"user");
    void SetVip(bool vip) { m_vip = vip; }
    // Sets the state and fires the event to every sink.
    void Login(const std::wstring& userName, bool vip);
    void Logout();

    const std::wstring& loginTip() const { return m_loginTip; }
    int loginTipSets() const { return m_loginTipSets; }
    int loginStateReads() const { return m_loginStateReads; }

private:

    bool m_loggedIn = false;        // a user is logged in
    std::wstring m_userName;        // the logged-in user's name
    bool m_vip = false;             // the user is a VIP
    std::wstring m_loginTip;        // last text given to SetLoginTip
    int m_loginTipSets = 0;         // SetLoginTip calls
    int m_loginStateReads = 0;      // GetLoginState calls
};

// A passport registered as "passport;1"; null before UbexStartup.
CComPtr<CPassportStandin> InstallPassport();

}  // namespace host_standins
