#pragma once
// The downloading task as its downloader adapter (CKyVodDownloadObj) reaches it. The adapter
// calls these only on the thread that created it, never from the downloader's own thread.
#include <windows.h>

// Event codes the adapter raises through IKyVodDownloadSink::TranslateEvent.
enum KyVodTaskEvent : long {
    kKyVodEventProgress = 8,  // sizes, speed or step changed
    kKyVodEventStopped = 16,  // the download ended with an error
};

// What travels with an adapter event; the task adds itself as the event's task.
struct KyVodEventValues {
    LONGLONG curSize = 0;    // bytes received, 0 for a stop event
    LONGLONG totalSize = 0;  // total bytes; for a full disk the free bytes the downloader saw
    long curSpeed = 0;       // bytes per second, 0 when not measured
    long statusCode = 0;     // the downloader's report status (9 to 12), 0 for a stop event
    long errorCode = 0;      // -15 for a full disk, otherwise 0
};

struct IKyVodDownloadSink {
    virtual long GetChannelId() const = 0;
    // Owned by the task; may be null; valid for the length of the call.
    virtual const wchar_t* GetOrigName() const = 0;
    virtual LONGLONG GetFileSize() const = 0;
    virtual void PutFileSize(LONGLONG bytes) = 0;
    virtual void PutCurrentSize(LONGLONG bytes) = 0;
    virtual long GetCostTime() const = 0;  // milliseconds spent downloading
    virtual void PutCostTime(long ms) = 0;
    virtual void PutCurSpeed(long bytesPerSecond) = 0;
    // preState := curState, curState := step; no event.
    virtual void MoveToStep(long step) = 0;
    // Broadcasts code with the values (CDownloadingTask::TranslateEvent).
    virtual void TranslateEvent(KyVodTaskEvent code, const KyVodEventValues& values) = 0;
    // The downloader reported success (CDownloadingTask::OnDownloadStop). The task may
    // release the adapter from inside this call.
    virtual void OnDownloadStop() = 0;

protected:
    ~IKyVodDownloadSink() = default;
};
