#pragma once
// The downloader DLL ("KyVodDownload.dll"): one downloader object per download, made by the
// DLL's own class object, and the callback through which it reports to the library.
#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

// Status codes of IKyDownloadCallBack::OnProgress.
enum KyVodProgressStatus : long {
    kKyVodStatusSegment = 9,     // segment information (progressMax is the total size)
    kKyVodStatusDataBegin = 10,  // data begins at progress of progressMax
    kKyVodStatusData = 11,       // data received; the text ends in ":<bytes per second>"
    kKyVodStatusDataEnd = 12,    // all data received
};

// Results of IKyDownloadCallBack::OnStopBinding.
enum KyVodStopResult : long {
    kKyVodResultOk = 0,               // the file is complete at the save path
    kKyVodResultNone = -1,            // no outcome
    kKyVodResultSourceMissing = -2,   // the source does not exist
    kKyVodResultTransferBroken = -3,  // the connection failed or ended early
    kKyVodResultWriteFailed = -4,     // the working or target file could not be written
    kKyVodResultBadAddress = -5,      // the start address names no source the downloader knows
    kKyVodResultDiskFull = -15,       // too little free space; the text ends in ":<free bytes>"
};

// Implemented by the library. The downloader calls it on a thread of its own.
struct IKyDownloadCallBack : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnStartBinding() = 0;
    // progress and progressMax in bytes; text may be null.
    virtual HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                                 const wchar_t* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnStopBinding(long result, const wchar_t* text) = 0;
};
__CRT_UUID_DECL(IKyDownloadCallBack, 0x80f81851, 0x834d, 0x4855, 0xbe, 0x14, 0xed, 0xe7, 0x7e, 0x1c, 0x30, 0x3f)

// Every operation answers an HRESULT; any non-negative value is success. The Reserved slots
// keep the layout of operations the library does not call.
struct IKyVodDownloader : public IUnknown {
    // address: "kyvoddownload://" followed by the source; savePath: the file to write.
    virtual HRESULT STDMETHODCALLTYPE Start(BSTR address, long reserved, BSTR savePath,
                                            IKyDownloadCallBack* callback) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPlayParams(BSTR param1, VARIANT param2, long param3, BSTR param4,
                                                    long tkCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClientParams(BSTR clientType, BSTR vvid, BSTR clientParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFtParam(long ftParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetChannelId(LONGLONG channelId) = 0;
};
__CRT_UUID_DECL(IKyVodDownloader, 0x9ED717C6, 0xF6A6, 0x4DCE, 0xA4, 0x10, 0xD6, 0x64, 0xE2, 0x51, 0xAC, 0x5F)

// The class object's CLSID, asked for through the DLL's DllGetClassObject.
// {17AB796C-8D04-4565-8832-E895DC325A1F}
static const CLSID CLSID_KyVodDownloader = {0x17AB796C, 0x8D04, 0x4565, {0x88, 0x32, 0xE8, 0x95, 0xDC, 0x32, 0x5A, 0x1F}};

// The start address prefix the downloader expects.
#define KYVOD_ADDRESS_PREFIX L"kyvoddownload://"
