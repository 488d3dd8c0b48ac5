#pragma once
// The stored form of a downloading task's step (DownloadApi.h), the DownState column of the
// TaskInfo table.
#include "download/DownloadApi.h"

// The DownState written for a step: 0 running, 1 paused (and anything unknown), 2 failed,
// 3 finished, 4 waiting.
int DownStateFromTaskStep(long step) noexcept;
// The step a stored task comes back with: running and waiting tasks come back paused, an
// unknown code as failed.
long TaskStepFromDownState(int downState) noexcept;
