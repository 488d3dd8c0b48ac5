#pragma once
// The host's DLNA media server ("dlna;1"): it runs on demand and offers shared files to the
// devices of the local network under addresses of its own.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IDLNASERVICE_SLOTS(X)                                                                  \
    X(7, Start, ())                                                                            \
    HOST_RESERVED_SLOTS(X, 8, 31)                                                              \
    X(39, ShareFile, (BSTR path)) /* sharing a shared path again changes nothing */            \
    X(40, RemoveShare, (BSTR path))                                                            \
    HOST_RESERVED_SLOTS(X, 41, 2)                                                              \
    X(43, EnableSharing, ())                                                                   \
    X(44, DisableSharing, ())                                                                  \
    X(45, IsRunning, (VARIANT_BOOL* running))                                                  \
    HOST_RESERVED_SLOTS(X, 46, 8)                                                              \
    X(54, GetQrText, (BSTR* text)) /* what a phone scans to reach the server */                \
    X(55, GetFileAddress, (BSTR path, BSTR* address)) /* empty when the file is not offered */

struct IDlnaService : public IDispatch {
    HOST_SLOTS(IDLNASERVICE_SLOTS, 7)
};
__CRT_UUID_DECL(IDlnaService, 0x5b0e2d1a, 0x7c43, 0x4e8f, 0x9a, 0x61, 0x2f, 0x3d, 0x84, 0xc1, 0x0b, 0x57)

constexpr wchar_t kDlnaServiceContract[] = HOST_CONTRACT(L"dlna;1");
