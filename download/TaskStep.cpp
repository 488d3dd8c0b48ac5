/*
 * Maps a task's live step to its stored code and back. The round trip loses detail: running (0)
 * and waiting (4) both return as paused.
 */
#include "download/TaskStep.h"

int DownStateFromTaskStep(long step) noexcept {
    switch (step) {
    case kTaskStepBegun:
    case kTaskStepSegments:
    case kTaskStepReceiving: return 0;
    case kTaskStepPaused: return 1;
    case kTaskStepFailed: return 2;
    case kTaskStepFinished: return 3;
    case kTaskStepWaiting: return 4;
    default: return 1;
    }
}

long TaskStepFromDownState(int downState) noexcept {
    switch (downState) {
    case 0:
    case 1:
    case 4: return kTaskStepPaused;
    case 2: return kTaskStepFailed;
    case 3: return kTaskStepFinished;
    // A code outside 0 to 4.
    default: return kTaskStepFailed;
    }
}
