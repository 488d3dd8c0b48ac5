#pragma once
// The downloader object: one download, run on a worker thread of its own.
#include <windows.h>
#include <atomic>
#include <memory>
#include <string>

#include "host/IKyVodDownloader.h"
#include "platform/CritSec.h"
#include "platform/UniqueHandle.h"
#include "standins/kyvoddownload/KyVodTransfer.h"

class CKyVodDownloader final : public IKyVodDownloader {
public:
    static HRESULT CreateInstance(REFIID iid, void** out) noexcept;
    static LONG LiveCount() noexcept;  // objects alive in this process

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IKyVodDownloader
    HRESULT STDMETHODCALLTYPE Start(BSTR address, long reserved, BSTR savePath, IKyDownloadCallBack* callback) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Reserved1() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPlayParams(BSTR param1, VARIANT param2, long param3, BSTR param4,
                                            long tkCount) override;
    HRESULT STDMETHODCALLTYPE SetClientParams(BSTR clientType, BSTR vvid, BSTR clientParam) override;
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFtParam(long ftParam) override;
    HRESULT STDMETHODCALLTYPE SetChannelId(LONGLONG channelId) override;

private:
    CKyVodDownloader() noexcept;
    ~CKyVodDownloader();
    CKyVodDownloader(const CKyVodDownloader&) = delete;
    CKyVodDownloader& operator=(const CKyVodDownloader&) = delete;

    // Sets the stop flag and event and waits for the worker; the run and its callback are released.
    void EndRun() noexcept;
    bool RunActive() const noexcept;

    volatile LONG m_ref = 1;            // references; the object deletes itself at 0
    CComAutoCriticalSection m_lock;     // guards the run against Start, Stop and Pause from several threads
    std::unique_ptr<KyVodTransfer> m_run;  // the current or last run, null when none
    platform::UniqueHandleKernel m_thread;     // the worker of m_run, null when none
    std::atomic<bool> m_stop{false};           // set to end the worker; the run checks it per chunk
    platform::UniqueHandleKernel m_stopEvent;  // manual-reset; set with m_stop, ends the worker's waits
};
