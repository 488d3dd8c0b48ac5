#pragma once
// The batch download dialog in the demo host: a collection of eight episodes added as the
// playlist adds them, the dialog opened over them, a few rows unticked and the definition
// drop-down opened with clicks on the list, a picture taken, the ticked ones started into a
// folder of their own, and the download window shown with them finished.
#include <windows.h>
#include <string>

#include "demo/DemoHost.h"

namespace demo {

// Runs in a host of its own; the pictures go into pictureFolder and their paths are printed.
// False when a step did not happen.
bool RunBatchDownloadDemo(DemoHost& host, const std::wstring& port, const std::wstring& pictureFolder,
                          const std::wstring& saveFolder);

}  // namespace demo
