#pragma once
// The player frame's download-information component ("KyFrame;1" makes it through its
// script method "CreateComponent" with 0). One object serves one request; the answer
// comes later through IDownloadMgr::KyPDownloadCallBack with the channel id.
#include <windows.h>
#include <unknwn.h>

struct IVideoInfo : public IUnknown {
    // Starts the request; success means an answer will follow.
    virtual HRESULT STDMETHODCALLTYPE RequestDownloadInfo(long channelId, long catalogId, long channelIdAgain,
                                                          long reserved, BSTR clientType) = 0;
    // Cancels a request under way: no answer follows.
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPlayInfoFlag(long flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStartMode(long startMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOpenEpg(VARIANT_BOOL open) = 0;
    // The request id (GUID text without braces).
    virtual HRESULT STDMETHODCALLTYPE SetVVId(BSTR vvid) = 0;
};
__CRT_UUID_DECL(IVideoInfo, 0xA77F4250, 0x9B65, 0x4BF6, 0xA3, 0xC3, 0x58, 0xFF, 0x3F, 0xF7, 0x77, 0x95)
