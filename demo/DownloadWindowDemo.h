#pragma once
// The download window in the demo host: embedded while its downloads run, driven by mouse
// messages to its own buttons and list as a user's clicks would be, and pictured at three
// moments.
#include <windows.h>
#include <string>
#include <vector>

#include "demo/DemoHost.h"

namespace demo {

// Runs in a host of its own over dataFolder: queues the programmes, takes the pictures into
// pictureFolder and prints their paths. False when a step did not happen.
bool RunDownloadWindowDemo(DemoHost& host, const std::vector<Programme>& programmes, const std::wstring& port,
                           const std::wstring& pictureFolder);

}  // namespace demo
