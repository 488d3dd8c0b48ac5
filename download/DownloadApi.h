#pragma once
// What the folders above the download manager may know of it besides its COM interfaces
// (tamrel.h): the two kinds of task and their folders, the steps of a downloading task, the
// codes its listeners are called with, and the check of a downloaded file. The manager's
// object, its folders and its store stay behind this header.
#include <string>

// ITask::taskType, and the folder type IDownloadMgr::GetTaskFolder and GetTask take.
enum TaskType : long {
    kTaskTypeDownloading = 1,
    kTaskTypeFinished = 2,
};

// The step of a downloading task (IDownloadingTask::preState, curState).
enum TaskStep : long {
    kTaskStepBegun = 4,      // a download slot taken, download information requested
    kTaskStepSegments = 5,   // the downloader reported its segment information
    kTaskStepReceiving = 6,  // the downloader is receiving data
    kTaskStepPaused = 7,
    kTaskStepFailed = 8,
    kTaskStepFinished = 9,
    kTaskStepWaiting = 10,   // waiting for a free download slot
};

// The steps that hold a download slot.
constexpr bool TaskStepIsRunning(long step) noexcept {
    return step == kTaskStepBegun || step == kTaskStepSegments || step == kTaskStepReceiving;
}

// What the manager tells its listeners of (IDownloadMgr::requestEvent takes the codes too).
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

// The file exists and is not empty; a file another process holds open (the downloader, for
// one) counts as valid, since it cannot be looked into.
bool IsDownloadFileValid(const std::wstring& path) noexcept;
