#pragma once
// The two statistics reports of a download, "clientapp" records posted through the host's
// COM manager from a short worker thread, so the user-interface thread never waits for the
// network.
#include "tamrel.h"

// The start of a download, for a task just added to the downloading folder.
void ReportStartDownload(IDownloadingTask* task) noexcept;
// A download's successful end, for the new finished task; nothing for a task without a cost time.
void ReportDownloadOk(ITask* task) noexcept;
