#pragma once
// One run of a download on the downloader's worker thread: opens the source, resumes the
// working files, copies the data and reports through the library's callback.
#include <windows.h>
#include <atomic>
#include <string>

#include "host/IKyVodDownloader.h"
#include "platform/ComPtr.h"
#include "standins/kyvoddownload/KyVodLimits.h"

class KyVodTransfer {
public:
    // source: the start address without its prefix. stop and stopEvent are borrowed, outlive
    // the run and are set together: the flag is what each chunk checks, the event ends a wait.
    KyVodTransfer(std::wstring source, std::wstring savePath, IKyDownloadCallBack* callback,
                  const std::atomic<bool>* stop, HANDLE stopEvent, const KyVodLimits& limits);

    // Runs to the end of the download or until the stop event is set. After the stop event
    // is seen nothing more is reported.
    void Run() noexcept;
    static DWORD WINAPI ThreadProc(void* self) noexcept;

private:
    void RunThrowing();
    bool Stopped() const noexcept { return m_stop->load(std::memory_order_acquire); }
    void Report(LONGLONG progress, LONGLONG total, long status, const wchar_t* text);
    void Finish(long result, const std::wstring& text);
    LONGLONG FreeDiskBytes(const std::wstring& folder) const;

    std::wstring m_source;                  // the address after the prefix; never logged
    std::wstring m_savePath;                // the file to produce
    CComPtr<IKyDownloadCallBack> m_callback;  // the library's callback, released with the run
    const std::atomic<bool>* m_stop;        // borrowed from the downloader: true once the run must end
    HANDLE m_stopEvent;                     // borrowed from the downloader; set with m_stop
    KyVodLimits m_limits;                   // speed and free-space caps for this run
};
