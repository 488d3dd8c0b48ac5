#pragma once
// The host's passport ("passport;1"): login and VIP state, the login prompt text, and the
// login and logout events.
#include <windows.h>
#include <oaidl.h>

struct IPassport : public IDispatch {
    // 0 while a user is logged in; any other value means no user.
    virtual HRESULT STDMETHODCALLTYPE GetLoginState(long* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserName(BSTR* name) = 0;
    // The text the passport shows when a login prompt follows.
    virtual HRESULT STDMETHODCALLTYPE SetLoginTip(BSTR tip) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLoginTip(BSTR* tip) = 0;
    // VARIANT_TRUE for a VIP user (two host operations answer the same question).
    virtual HRESULT STDMETHODCALLTYPE IsVip(VARIANT_BOOL* vip) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVipState(VARIANT_BOOL* vip) = 0;
};
__CRT_UUID_DECL(IPassport, 0x3A209E9A, 0xDBCE, 0x463F, 0x89, 0xF7, 0xF9, 0xFC, 0x7A, 0x8E, 0xD5, 0xA1)

// Dispatch interface of the passport's events: dispid 1 login (one VARIANT_BOOL),
// dispid 5 logout (one long).
struct _IPassportEvents : public IDispatch {};
__CRT_UUID_DECL(_IPassportEvents, 0xA4AFD58B, 0x9844, 0x489A, 0x99, 0xC2, 0x74, 0xEB, 0x9C, 0x30, 0xAB, 0x9D)

constexpr DISPID kDispidPassportLogin = 1;
constexpr DISPID kDispidPassportLogout = 5;
