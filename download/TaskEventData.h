#pragma once
// What a broadcast to the manager's listeners carries: one code and one record.
#include <windows.h>
#include <oaidl.h>

#include "platform/ComPtr.h"

enum TaskEventCode : long {
    kTaskEventItemAdded = 1,
    kTaskEventItemRemoved = 2,
    kTaskEventStarted = 4,
    kTaskEventProgress = 8,
    kTaskEventStopped = 16,           // the manager then begins the next waiting task
    kTaskEventStepChanged = 32,
    kTaskEventAlreadyFinished = 128,  // no listener call; the manager moves the task to the finish folder
    kTaskEventCurrentPlaying = 512,   // sent to one listener through requestEvent, never broadcast
};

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
