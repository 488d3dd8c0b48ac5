#pragma once
// The host's passport ("passport;1"): login and VIP state, the login prompt text, and the
// login and logout events.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define IPASSPORT_SLOTS(X)                                                                               \
    HOST_RESERVED_SLOTS(X, 7, 2)                                                                         \
    X(9, GetUserName, (BSTR* name))                                                                      \
    HOST_RESERVED_SLOTS(X, 10, 4)                                                                        \
    X(14, GetLoginState, (long* state)) /* 0 while a user is logged in; any other value means no user */ \
    HOST_RESERVED_SLOTS(X, 15, 3)                                                                        \
    X(18, IsVip, (VARIANT_BOOL* vip))                                                                    \
    HOST_RESERVED_SLOT(X, 19)                                                                            \
    X(20, GetVipState, (VARIANT_BOOL* vip)) /* the same question as slot 18 */                           \
    HOST_RESERVED_SLOTS(X, 21, 24)                                                                       \
    X(45, SetLoginTip, (BSTR tip)) /* the text the passport shows when a login prompt follows */         \
    X(46, GetLoginTip, (BSTR* tip))

struct IPassport : public IDispatch {
    HOST_SLOTS(IPASSPORT_SLOTS, 7)
};
__CRT_UUID_DECL(IPassport, 0x3A209E9A, 0xDBCE, 0x463F, 0x89, 0xF7, 0xF9, 0xFC, 0x7A, 0x8E, 0xD5, 0xA1)

// Dispatch interface of the passport's events: dispid 1 login (one VARIANT_BOOL),
// dispid 5 logout (one long).
struct _IPassportEvents : public IDispatch {};
__CRT_UUID_DECL(_IPassportEvents, 0xA4AFD58B, 0x9844, 0x489A, 0x99, 0xC2, 0x74, 0xEB, 0x9C, 0x30, 0xAB, 0x9D)

constexpr DISPID kDispidPassportLogin = 1;
constexpr DISPID kDispidPassportLogout = 5;
