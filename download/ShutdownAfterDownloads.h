#pragma once
// Shutting the computer down once the downloads are done: the values the download windows
// and the host set, the decision after each change of the downloading tasks, and the host's
// countdown dialog before the system manager's shutdown. Runs on the host's user-interface
// thread only.
#include <windows.h>

#include "tamrel.h"

class ShutdownAfterDownloads {
public:
    // ShutDownType bits.
    static constexpr long kHostCountdownShown = 1;   // the host's timed-shutdown countdown is showing
    static constexpr long kHostShutdownWaiting = 2;  // a timed shutdown of the host is waiting
    static constexpr long kCountdownShown = 4;       // this countdown dialog is showing
    static constexpr long kAskedDuringHostCountdown = 8;

    using FindDownloadHostFn = bool (*)(IDownloadHost** out);

    long clkShutDown = 0;   // the person asked for a shutdown after the downloads; 1 on, 0 off
    long lockShutDown = 0;  // 1 while a caller adds a batch of tasks: an idle folder counts as busy
    long hasItemDown = 0;   // the last check found tasks running or waiting
    long shutDownType = 0;  // the bits above
    long shutWithEnd = 0;   // kept for the host, read by nobody here

    // Whether to shut down now, given the downloading folder's running and waiting counts:
    // true at the first idle check after a busy one while the person asked for it.
    bool NeedShutDown(long running, long waiting) noexcept;
    // Shows the countdown and, when it runs out, shuts down; S_FALSE while the host's own
    // countdown shows.
    HRESULT PopShutDown(FindDownloadHostFn findDownloadHost) noexcept;
    // Minimises a full-screen window of this process, so the countdown is seen.
    static void HasFullScreenQuit() noexcept;
};
