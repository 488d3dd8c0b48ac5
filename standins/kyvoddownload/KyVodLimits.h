#pragma once
// The process-wide limits behind KyVodSetLimits.
#include <windows.h>

struct KyVodLimits {
    LONGLONG bytesPerSecond;  // 0 unlimited
    LONGLONG freeDiskBytes;   // below 0: the disk's real free space
};

KyVodLimits KyVodCurrentLimits() noexcept;
void KyVodStoreLimits(const KyVodLimits& limits) noexcept;
// Writes one line to the debugger output; the text never carries the source address.
void KyVodLog(const wchar_t* format, ...) noexcept;
