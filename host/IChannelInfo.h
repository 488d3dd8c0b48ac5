#pragma once
// A channel node of the host's channel manager.
#include <windows.h>
#include <oaidl.h>

struct IChannelInfo : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GetId(long* channelId) = 0;
    // 5 is a live channel.
    virtual HRESULT STDMETHODCALLTYPE GetChannelType(long* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetKindValue(long* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGroupValue(long* group) = 0;

    // The channel id under the name the live caption uses; the same host operation.
    HRESULT GetChannelId(long* channelId) { return GetId(channelId); }
};
__CRT_UUID_DECL(IChannelInfo, 0x952B0A7D, 0x9DB6, 0x4914, 0x88, 0x9A, 0xC3, 0xE1, 0x73, 0xDE, 0xDC, 0x0D)

constexpr long kChannelTypeLive = 5;
