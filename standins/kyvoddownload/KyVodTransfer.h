#pragma once
// One run of a download on the downloader's worker thread: opens the source, resumes the
// working files, copies the data and reports through the library's callback.
#include <windows.h>
#include <string>

#include "host/IKyVodDownloader.h"
#include "platform/ComPtr.h"
#include "standins/kyvoddownload/KyVodLimits.h"

class KyVodTransfer {
public:
    // source: the start address without its prefix; stopEvent is borrowed and outlives the run.
    KyVodTransfer(std::wstring source, std::wstring savePath, IKyDownloadCallBack* callback, HANDLE stopEvent,
                  const KyVodLimits& limits);

    // Runs to the end of the download or until the stop event is set. After the stop event
    // is seen nothing more is reported.
    void Run() noexcept;
    static DWORD WINAPI ThreadProc(void* self) noexcept;

private:
    void RunThrowing();
    bool Stopped() const noexcept { return WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0; }
    void Report(LONGLONG progress, LONGLONG total, long status, const wchar_t* text);
    void Finish(long result, const std::wstring& text);
    LONGLONG FreeDiskBytes(const std::wstring& folder) const;

    std::wstring m_source;                  // the address after the prefix; never logged
    std::wstring m_savePath;                // the file to produce
    CComPtr<IKyDownloadCallBack> m_callback;  // the library's callback, released with the run
    HANDLE m_stopEvent;                     // borrowed from the downloader
    KyVodLimits m_limits;                   // speed and free-space caps for this run
};
