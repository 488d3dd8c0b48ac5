/*
 * Computes scroll limits, thumb placement and hit tests from plain numbers, with the system
 * metrics as the one thing asked of Windows. CoolSB_Thumb turns a position into pixels,
 * CoolSB_PartFromPoint builds on it, and CoolSB_DragStep goes the other way from pixels to a
 * position. Differences of range limits are taken in 64 bits, as they may not fit an int.
 */
#include "ReportCtrl_download/CoolSBGeometry.h"

#include <algorithm>
#include <climits>

namespace {
int ClampToInt(long long value) noexcept {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}
}  // namespace

UINT CoolSB_ClampPage(int nMin, int nMax, UINT page) noexcept {
    const long long range = static_cast<long long>(nMax) - nMin + 1;
    // Limits of 0 and -1 give a range of 0 and so no page; limits of 0 and 99 cut a page of 500 to
    // 100.
    if (range <= 0) return 0;
    return static_cast<UINT>(std::min<long long>(page, range));
}

int CoolSB_ClampPos(int nMin, int nMax, UINT nPage, int pos) noexcept {
    // In wide signed arithmetic: for a page of 0, nPage - 1 must not wrap to 0xFFFFFFFF.
    const long long keep = std::max<long long>(static_cast<long long>(nPage) - 1, 0);
    // For 0 to 99 with a page of 10 the last position is 99 - 9 = 90. A page larger than the range
    // would push the bound below nMin, so nMin is its floor.
    const long long upper = std::max<long long>(static_cast<long long>(nMax) - keep, nMin);
    return ClampToInt(std::min<long long>(std::max<long long>(pos, nMin), upper));
}

bool CoolSB_IsActive(const SCROLLINFO& info) noexcept {
    return info.nPage <= static_cast<UINT>(info.nMax) && info.nMax > info.nMin && info.nMax != 0;
}

bool CoolSB_WantsVisible(const SCROLLINFO& info, UINT fMask) noexcept {
    if (fMask & SIF_DISABLENOSCROLL) return true;
    if (info.nPage > static_cast<UINT>(info.nMax)) return false;
    if (info.nPage == 0 && info.nMax == 0) return false;
    return info.nMax > info.nMin;
}

int CoolSB_Size(int setting, int metric) noexcept {
    return setting >= 0 ? setting : -setting * GetSystemMetrics(metric);
}

CoolSBThumb CoolSB_Thumb(const SCROLLINFO& info, int barLength, int arrowLength, int minThumb) noexcept {
    const int work = barLength - 2 * arrowLength;
    const long long range = static_cast<long long>(info.nMax) - info.nMin + 1;
    CoolSBThumb thumb{0, 0};
    if (info.nPage == 0) thumb.length = arrowLength;
    else if (range >= 1) thumb.length = std::max(MulDiv(static_cast<int>(info.nPage), work, ClampToInt(range)), minThumb);
    if (range >= 1) {
        // The divisor is the number of steps, so the last position puts the thumb at the track's
        // end. In that example it is 90 and the travel 149, so position 45 gives offset 75.
        const long long divisor = range - (info.nPage == 0 ? 1 : static_cast<long long>(info.nPage));
        const int travel = work - thumb.length;
        // MulDiv answers -1 for a zero divisor (a thumb that fills the track); the clamp makes that 0.
        const int offset = MulDiv(ClampToInt(static_cast<long long>(info.nPos) - info.nMin), travel, ClampToInt(divisor));
        thumb.offset = std::max(0, std::min(offset, travel));
    }
    return thumb;
}

int CoolSB_PartFromPoint(const SCROLLINFO& info, const RECT& bar, int arrowLength, int minThumb, int x,
                         int y) noexcept {
    if (y < bar.top || y >= bar.bottom) return kCoolSBNone;
    const int length = bar.right - bar.left;
    // A bar of 21 with arrows of 17 gets two arrows of 10 and one pixel between them.
    const int arrow = length <= 2 * arrowLength ? length / 2 : arrowLength;
    if (x >= bar.left && x < bar.left + arrow) return kCoolSBArrowFirst;
    if (x >= bar.right - arrow && x < bar.right) return kCoolSBArrowLast;
    const CoolSBThumb thumb = CoolSB_Thumb(info, length, arrow, minThumb);
    if (thumb.length >= length - 2 * arrow) return kCoolSBNone;
    const int thumbStart = bar.left + arrow + thumb.offset;
    if (x >= thumbStart && x < thumbStart + thumb.length) return kCoolSBThumb;
    if (x >= bar.left + arrow && x < thumbStart) return kCoolSBPageBefore;
    if (x >= thumbStart + thumb.length && x < bar.right - arrow) return kCoolSBPageAfter;
    return kCoolSBNone;
}

CoolSBDrag CoolSB_DragStep(const SCROLLINFO& info, int trackStart, int trackLength, int thumbLength, int x,
                           int mouseOffset) noexcept {
    const int travel = trackLength - thumbLength;
    CoolSBDrag drag;
    drag.thumbStart = std::max(trackStart, std::min(x - mouseOffset, trackStart + std::max(travel, 0)));
    const int offset = drag.thumbStart - trackStart;
    if (static_cast<long long>(info.nMax) - info.nMin >= 1) {
        const long long span = static_cast<long long>(info.nMax) - info.nMin - info.nPage + 1;
        // Reverses CoolSB_Thumb: offset 75 of a travel of 149 over 90 steps gives position 45
        // again.
        drag.position = travel > 0 ? ClampToInt(info.nMin + static_cast<long long>(MulDiv(offset, ClampToInt(span), travel)))
                                   : info.nMin;
    } else {
        drag.position = offset;
    }
    return drag;
}

RECT CoolSB_Rotate(const RECT& rect) noexcept {
    return RECT{rect.top, rect.left, rect.bottom, rect.right};
}
