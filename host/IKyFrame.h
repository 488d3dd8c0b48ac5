#pragma once
// The player frame ("KyFrame;1") as the side panel reaches it: the object a programme is handed
// over to for the frame's own list, and the main frame ("mframe;1") that takes a picture of
// what plays before a share.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IKYFRAME_SLOTS(X)                                                                                \
    HOST_RESERVED_SLOTS(X, 7, 54)                                                                        \
    X(61, GetHandOverTarget, (IUnknown** target)) /* answers IFrameHandOver */

struct IKyFrame : public IDispatch {
    HOST_SLOTS(IKYFRAME_SLOTS, 7)
};
__CRT_UUID_DECL(IKyFrame, 0x5D8E2C61, 0x3B0A, 0x4F7E, 0x9C, 0x41, 0x2A, 0x6B, 0x1F, 0x08, 0xD3, 0x77)

// The frame's hand-over target: a programme (its values passed through unread), then the end
// of the hand-over.
#define IFRAMEHANDOVER_SLOTS(X)                                                                          \
    HOST_RESERVED_SLOT(X, 7)                                                                             \
    X(8, EndHandOver, (long reserved0, long reserved1))                                                  \
    X(9, HandOver, (long catalogId, long channelId, BSTR name, VARIANT_BOOL series, long source,          \
                    long startMode, BSTR userName, long reserved0, long reserved1, long reserved2,        \
                    long reserved3, long reserved4, long reserved5, long reserved6))

struct IFrameHandOver : public IDispatch {
    HOST_SLOTS(IFRAMEHANDOVER_SLOTS, 7)
};
__CRT_UUID_DECL(IFrameHandOver, 0xBCC6C58A, 0x902D, 0x48A1, 0x9A, 0xDF, 0x1E, 0x58, 0x9D, 0xDD, 0x51, 0x7D)

#define IMFRAME_SLOTS(X)                                                                                 \
    HOST_RESERVED_SLOTS(X, 7, 43)                                                                        \
    X(50, CaptureSharePicture, ()) /* the picture of what plays goes with the next share */

struct IMFrame : public IDispatch {
    HOST_SLOTS(IMFRAME_SLOTS, 7)
};
__CRT_UUID_DECL(IMFrame, 0x7E1C9A02, 0x64D5, 0x4B8B, 0xA1, 0x3F, 0x55, 0x90, 0xC2, 0x7D, 0x4E, 0x16)

constexpr wchar_t kPlayerFrameContract[] = HOST_CONTRACT(L"KyFrame;1");
constexpr wchar_t kMainFrameContract[] = HOST_CONTRACT(L"mframe;1");
constexpr wchar_t kShareWithPicContract[] = HOST_CONTRACT(L"ShareWithPic;1");
