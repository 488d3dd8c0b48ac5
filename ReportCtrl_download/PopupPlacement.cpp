/*
 * Works out the screen corner of a pop-up by plain arithmetic and looks up a monitor's work area.
 * The two functions share no state; the second answers a rectangle of the kind the first takes as
 * `work`.
 */
#include "ReportCtrl_download/PopupPlacement.h"

#include <algorithm>

POINT PlacePopupOutsideBand(SIZE size, POINT cursor, const RECT& band, const RECT& work) noexcept {
    // Computed in 64 bits: a hostile or broken rectangle must not wrap into the band.
    const long long width = std::max<long long>(size.cx, 0), height = std::max<long long>(size.cy, 0);
    long long x = static_cast<long long>(cursor.x) + kPopupBandGap;
    x = std::min<long long>(x, static_cast<long long>(work.right) - width);
    // Applied after the right edge, so a pop-up wider than the work area starts at its left edge.
    x = std::max<long long>(x, work.left);

    const long long above = static_cast<long long>(band.top) - kPopupBandGap - height;
    const long long below = static_cast<long long>(band.bottom) + kPopupBandGap;
    long long y;
    if (above >= work.top) {
        y = above;
    } else if (below + height <= work.bottom) {
        y = below;
    } else {
        const long long roomAbove = static_cast<long long>(band.top) - work.top;
        const long long roomBelow = static_cast<long long>(work.bottom) - band.bottom;
        // With work 0 to 100, band 40 to 70 and height 50, above is -12 and below 72; the upper
        // side has more room, and the clamps bring y to 0.
        y = roomAbove >= roomBelow ? above : below;
        y = std::min<long long>(y, static_cast<long long>(work.bottom) - height);
        y = std::max<long long>(y, work.top);
    }
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

RECT PopupWorkArea(POINT point) noexcept {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcWork;
    // The primary screen's full size is filled in first as the value to fall back on.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}
