#pragma once
// What a broadcast to the manager's listeners carries: one code and one record.
#include <windows.h>
#include <oaidl.h>

#include "download/DownloadApi.h"
#include "platform/ComPtr.h"

struct TaskEventData {
    CComPtr<IDispatch> task;  // the task the event is about; null means nothing to broadcast
    long long curSize = 0;    // bytes received so far
    long long totalSize = 0;  // total size in bytes
    long curSpeed = 0;        // bytes per second as the downloader adapter computed it
    long statusCode = 0;      // the downloader's status of the report
    long errorCode = 0;       // -15 disk full; a task's disableDownload for its own notices
    bool beginNextWaiting = true;  // a stop (16) begins the next waiting task; false when the
                                   // cause would fail that task too (no player to ask)
};
