#pragma once
// Downloading tasks counted by step: what the tool buttons and the host's menu ask of a list.
#include "download/DownloadApi.h"

struct TaskCountInfo {
    long running = 0;  // the steps that hold a slot
    long paused = 0;
    long waiting = 0;
    long failed = 0;
    long valid = 0;    // 1 once filled, 0 for an empty cache

    // One more task in step; finished and unknown steps are not counted.
    void Count(long step) noexcept {
        if (TaskStepIsRunning(step)) ++running;
        else if (step == kTaskStepPaused) ++paused;
        else if (step == kTaskStepWaiting) ++waiting;
        else if (step == kTaskStepFailed) ++failed;
    }
    // The counter a flag names (0 running, 1 paused, 2 waiting, 3 failed); false for another.
    bool Get(long flag, long* out) const noexcept {
        switch (flag) {
        case 0: *out = running; return true;
        case 1: *out = paused; return true;
        case 2: *out = waiting; return true;
        case 3: *out = failed; return true;
        default: return false;
        }
    }
};
