#pragma once
// The host's channel manager: what the live caption reads of it, a channel's programme
// schedule, and the host's local list, which the download window hands finished files to.
#include <windows.h>
#include <oaidl.h>

struct IEpgSchedule : public IDispatch {
    // Index of the programme now on air, -1 when none.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentIndex(long* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTitle(long index, BSTR* title) = 0;
};
__CRT_UUID_DECL(IEpgSchedule, 0x161ACD2E, 0x5FFC, 0x4BDE, 0xA0, 0xFB, 0x2B, 0x49, 0x2B, 0x0B, 0x81, 0x6B)

struct IChannelManager : public IDispatch {
    // The programme schedule of a channel (answers IEpgSchedule), or null.
    virtual HRESULT STDMETHODCALLTYPE GetEpgSchedule(long channelId, IUnknown** schedule) = 0;
    // Adds a downloaded file to the host's local list; flags 0.
    virtual HRESULT STDMETHODCALLTYPE AddLocalFile(BSTR path, long flags) = 0;
};
__CRT_UUID_DECL(IChannelManager, 0x0BC0B8F4, 0xDE58, 0x45EF, 0x92, 0x45, 0xA3, 0xFB, 0x70, 0x31, 0xB8, 0xC1)
