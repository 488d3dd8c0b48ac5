#pragma once
// The step of a downloading task (preState, curState) and its stored form, the DownState
// column of the TaskInfo table.

enum TaskStep : long {
    kTaskStepBegun = 4,      // a download slot taken, download information requested
    kTaskStepSegments = 5,   // the downloader reported its segment information
    kTaskStepReceiving = 6,  // the downloader is receiving data
    kTaskStepPaused = 7,
    kTaskStepFailed = 8,
    kTaskStepFinished = 9,
    kTaskStepWaiting = 10,   // waiting for a free download slot
};

// Steps 4 to 6 hold a download slot.
bool TaskStepIsRunning(long step) noexcept;
// The DownState written for a step: 0 running, 1 paused (and anything unknown), 2 failed,
// 3 finished, 4 waiting.
int DownStateFromTaskStep(long step) noexcept;
// The step a stored task comes back with: running and waiting tasks come back paused, an
// unknown code as failed.
long TaskStepFromDownState(int downState) noexcept;
