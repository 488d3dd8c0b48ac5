#pragma once
// The player's download information for one channel, handed to
// IDownloadMgr::KyPDownloadCallBack and kept by a downloading task as its PlayOption.
// Its values are the player's and the downloader's; the library only carries them.
#include <windows.h>
#include <oaidl.h>

struct IKyPlayOption : public IDispatch {
    // The format the user chose; later reads answer for it.
    virtual HRESULT STDMETHODCALLTYPE SetSelFt(long selFt) = 0;
    // The address the downloader fetches (without the "kyvoddownload://" prefix).
    virtual HRESULT STDMETHODCALLTYPE GetDownloadUrl(BSTR* url) = 0;
    // The four play parameters handed to the downloader, in their order.
    virtual HRESULT STDMETHODCALLTYPE GetPlayParam0(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlayParam1(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlayParam2(long* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPlayParam3(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClientParam(BSTR* value) = 0;
    // The format parameter of the default format, and of a given one.
    virtual HRESULT STDMETHODCALLTYPE GetFtParam(long* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFtParamOf(long selFt, long* value) = 0;
    // 2 is super HD.
    virtual HRESULT STDMETHODCALLTYPE GetDefinitionType(long* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCollectionId(long* hjId) = 0;
    // The download key's expiry as an HTTP date; null when the player gives none.
    virtual HRESULT STDMETHODCALLTYPE GetKeyExpireTime(BSTR* httpDate) = 0;
    // The server's time of the answer, a VT_DATE.
    virtual HRESULT STDMETHODCALLTYPE GetServerTime(VARIANT* time) = 0;
};
__CRT_UUID_DECL(IKyPlayOption, 0xCB778B5B, 0x4DE3, 0x4FBB, 0xB1, 0x86, 0x91, 0x70, 0xBD, 0x79, 0xAD, 0x0B)
