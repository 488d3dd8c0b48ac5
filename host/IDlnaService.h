#pragma once
// The host's DLNA media server ("dlna;1"): it runs on demand and offers shared files to the
// devices of the local network under addresses of its own.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IDLNASERVICE_SLOTS(X)                                                                  \
    X(7, Start, ())                                                                            \
    HOST_RESERVED_SLOT(X, 8)                                                                   \
    HOST_RESERVED_SLOT(X, 9)                                                                   \
    HOST_RESERVED_SLOT(X, 10)                                                                  \
    HOST_RESERVED_SLOT(X, 11)                                                                  \
    HOST_RESERVED_SLOT(X, 12)                                                                  \
    HOST_RESERVED_SLOT(X, 13)                                                                  \
    HOST_RESERVED_SLOT(X, 14)                                                                  \
    HOST_RESERVED_SLOT(X, 15)                                                                  \
    HOST_RESERVED_SLOT(X, 16)                                                                  \
    HOST_RESERVED_SLOT(X, 17)                                                                  \
    HOST_RESERVED_SLOT(X, 18)                                                                  \
    HOST_RESERVED_SLOT(X, 19)                                                                  \
    HOST_RESERVED_SLOT(X, 20)                                                                  \
    HOST_RESERVED_SLOT(X, 21)                                                                  \
    HOST_RESERVED_SLOT(X, 22)                                                                  \
    HOST_RESERVED_SLOT(X, 23)                                                                  \
    HOST_RESERVED_SLOT(X, 24)                                                                  \
    HOST_RESERVED_SLOT(X, 25)                                                                  \
    HOST_RESERVED_SLOT(X, 26)                                                                  \
    HOST_RESERVED_SLOT(X, 27)                                                                  \
    HOST_RESERVED_SLOT(X, 28)                                                                  \
    HOST_RESERVED_SLOT(X, 29)                                                                  \
    HOST_RESERVED_SLOT(X, 30)                                                                  \
    HOST_RESERVED_SLOT(X, 31)                                                                  \
    HOST_RESERVED_SLOT(X, 32)                                                                  \
    HOST_RESERVED_SLOT(X, 33)                                                                  \
    HOST_RESERVED_SLOT(X, 34)                                                                  \
    HOST_RESERVED_SLOT(X, 35)                                                                  \
    HOST_RESERVED_SLOT(X, 36)                                                                  \
    HOST_RESERVED_SLOT(X, 37)                                                                  \
    HOST_RESERVED_SLOT(X, 38)                                                                  \
    X(39, ShareFile, (BSTR path)) /* sharing a shared path again changes nothing */            \
    X(40, RemoveShare, (BSTR path))                                                            \
    HOST_RESERVED_SLOT(X, 41)                                                                  \
    HOST_RESERVED_SLOT(X, 42)                                                                  \
    X(43, EnableSharing, ())                                                                   \
    X(44, DisableSharing, ())                                                                  \
    X(45, IsRunning, (VARIANT_BOOL* running))                                                  \
    HOST_RESERVED_SLOT(X, 46)                                                                  \
    HOST_RESERVED_SLOT(X, 47)                                                                  \
    HOST_RESERVED_SLOT(X, 48)                                                                  \
    HOST_RESERVED_SLOT(X, 49)                                                                  \
    HOST_RESERVED_SLOT(X, 50)                                                                  \
    HOST_RESERVED_SLOT(X, 51)                                                                  \
    HOST_RESERVED_SLOT(X, 52)                                                                  \
    HOST_RESERVED_SLOT(X, 53)                                                                  \
    X(54, GetQrText, (BSTR* text)) /* what a phone scans to reach the server */                \
    X(55, GetFileAddress, (BSTR path, BSTR* address)) /* empty when the file is not offered */

struct IDlnaService : public IDispatch {
    HOST_SLOTS(IDLNASERVICE_SLOTS, 7)
};
__CRT_UUID_DECL(IDlnaService, 0x5b0e2d1a, 0x7c43, 0x4e8f, 0x9a, 0x61, 0x2f, 0x3d, 0x84, 0xc1, 0x0b, 0x57)

constexpr wchar_t kDlnaServiceContract[] = HOST_CONTRACT(L"dlna;1");
