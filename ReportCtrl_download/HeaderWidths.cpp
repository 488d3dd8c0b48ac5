/*
 * Turns lists of header items into pixel widths and drag limits by plain arithmetic, keeping no
 * state between calls. Both fitting functions give each item a first width, compare the sum with
 * the space there is, and then hand out the difference in a further pass. Sums run in 64 bits and
 * are cut back to int when a width is stored. For dragging, DividerTrackLimits yields the limits
 * that DividerClipRange turns into a mouse range, while ClampResizedWidth settles a dragged width.
 */
#include "ReportCtrl_download/HeaderWidths.h"

#include <algorithm>
#include <climits>

namespace {

// Covers the half-open range [from, to), cut off at the end of the list, so a range that starts
// past the last item sums to 0.
long long SumOf(const std::vector<HeaderItemWidth>& items, int HeaderItemWidth::*field, size_t from, size_t to) {
    long long sum = 0;
    for (size_t i = from; i < to && i < items.size(); ++i) sum += items[i].*field;
    return sum;
}

// Saturates instead of wrapping: 3,000,000,000 becomes INT_MAX.
int ToInt(long long value) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

}  // namespace

int BoundedMaxWidth(int maxWidth) noexcept { return maxWidth >= 1 ? maxWidth : kUnboundedWidth; }

int ClampItemWidth(int width, int minWidth, int maxWidth) noexcept {
    if (width < minWidth) width = minWidth;
    if (maxWidth >= 1 && width > maxWidth) width = maxWidth;
    return width;
}

// With 300 available, 350 taken and a minimum of 40 the result is max(-50, 40) = 40.
int FlexItemWidth(int available, int others, int minWidth) noexcept {
    return std::max(available - others, std::max(minWidth, 0));
}

ProportionalFit ComputeProportionalFit(const std::vector<HeaderItemWidth>& items, int total, int flexPos, bool grew) {
    const int n = static_cast<int>(items.size());
    ProportionalFit fit;
    fit.widths.resize(items.size());
    fit.maxima.resize(items.size());
    const long long minimums = SumOf(items, &HeaderItemWidth::minWidth, 0, items.size());
    // With equal minimums every share is total / n; all minimums 0 is that case too.
    auto share = [&](const HeaderItemWidth& item) {
        // Minimums of 50 and 150 in a total of 400 leave 200 to share, so the items get 50 + 50 =
        // 100 and 150 + 150 = 300. A total below the minimums turns the added term negative, and
        // the share falls below the item's minimum.
        if (minimums > 0) return ToInt(item.minWidth + (total - minimums) * item.minWidth / minimums);
        return n > 0 ? total / n : 0;
    };
    const bool hasFlex = flexPos >= 0 && flexPos < n;
    long long others = 0, shares = 0;
    for (int p = 0; p < n; ++p) {
        fit.maxima[p] = share(items[p]);
        fit.widths[p] = std::max(items[p].preferred, std::max(items[p].minWidth, 0));
        if (p == flexPos) continue;
        others += fit.widths[p];
        shares += fit.maxima[p];
    }
    // The flex item's maximum absorbs the rounding: three items without minimums in 100 pixels get
    // 33, 33 and, for the flex item, 34.
    if (grew && hasFlex) fit.maxima[flexPos] = ToInt(total - shares);
    long long excess = others - total;
    if (hasFlex) {
        fit.widths[flexPos] = FlexItemWidth(total, ToInt(others), items[flexPos].minWidth);
        // Above 0 only when the flex item was held at its minimum or at 0: others of 250, a total
        // of 300 and a flex minimum of 80 give -50 + 80 = 30.
        excess += fit.widths[flexPos];
    }
    if (excess <= 0) return fit;
    // Too wide: the others give way, each in proportion to its room above its minimum.
    long long room = 0;
    for (int p = 0; p < n; ++p) {
        if (p != flexPos) room += fit.widths[p] - std::max(items[p].minWidth, 0);
    }
    // The others already stand at their minimums, so the row stays wider than total.
    if (room <= 0) return fit;
    const long long cut = std::min(excess, room);
    long long taken = 0;
    for (int p = 0; p < n; ++p) {
        if (p == flexPos) continue;
        const long long own = fit.widths[p] - std::max(items[p].minWidth, 0);
        // As cut is at most room, no part exceeds the item's own room. Division rounds down: three
        // items with 10 to spare each and a cut of 10 give 3 apiece, which leaves 1.
        const long long part = cut * own / room;
        fit.widths[p] = ToInt(fit.widths[p] - part);
        taken += part;
    }
    // What the rounding left goes one pixel at a time to the items that still have room.
    for (int p = 0; p < n && taken < cut; ++p) {
        // One pass is enough: rounding loses less than a pixel per item, and when cut is below
        // room every item that had room still has some.
        if (p == flexPos || fit.widths[p] <= std::max(items[p].minWidth, 0)) continue;
        --fit.widths[p];
        ++taken;
    }
    return fit;
}

std::vector<int> FitWidthsToTarget(const std::vector<HeaderItemWidth>& items, int target) {
    std::vector<int> widths(items.size());
    if (items.empty()) return widths;
    // At least 1, so items whose widths are all 0 do not cause a division by zero.
    const long long sumWidths = std::max<long long>(1, SumOf(items, &HeaderItemWidth::width, 0, items.size()));
    long long total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const HeaderItemWidth& item = items[i];
        const int scaled = ToInt(static_cast<long long>(item.width) * target / sumWidths);
        widths[i] = std::min(std::max(scaled, item.minWidth), BoundedMaxWidth(item.maxWidth));
        total += widths[i];
    }
    // Earlier positions take the difference first: three items of width 100 fitted to 200 scale to
    // 66 each, and the first gets the missing 2 if its maximum allows.
    for (size_t i = 0; i < items.size() && total != target; ++i) {
        const int low = items[i].minWidth, high = BoundedMaxWidth(items[i].maxWidth);
        if (total < target && widths[i] < high) {
            const int grow = ToInt(std::min<long long>(target - total, high - widths[i]));
            widths[i] += grow;
            total += grow;
        } else if (total > target && widths[i] > low) {
            const int shrink = ToInt(std::min<long long>(total - target, widths[i] - low));
            widths[i] -= shrink;
            total -= shrink;
        }
    }
    if (total != target) {
        size_t last = 0;
        for (size_t i = 1; i < items.size(); ++i) {
            if (items[i].index > items[last].index) last = i;
        }
        // The minimum can keep the sum above target: two items with a minimum of 100 and a target
        // of 150 stay at 100 each.
        widths[last] = std::max(ToInt(widths[last] + target - total), std::max(items[last].minWidth, 0));
    }
    return widths;
}

int ClampResizedWidth(const HeaderItemWidth& item, int left, int target, int minimumsAfter) noexcept {
    // With target 500, left 200 and 120 kept for the later items, at most 180 remains; a minimum
    // of 200 would still override that.
    int width = std::min(item.width, target - minimumsAfter - left);
    width = std::max(width, item.minWidth);
    width = std::min(width, BoundedMaxWidth(item.maxWidth));
    return std::max(width, 0);
}

DividerLimits DividerTrackLimits(const std::vector<HeaderItemWidth>& items, int pos, bool fitMode,
                                 int clientWidth) noexcept {
    const int n = static_cast<int>(items.size());
    // DividerClipRange reads a pair of zeros as no confinement.
    if (pos < 0 || pos >= n) return DividerLimits{0, 0};
    DividerLimits limits{items[pos].minWidth, items[pos].maxWidth};
    if (fitMode && pos + 1 < n) {
        const long long before = SumOf(items, &HeaderItemWidth::width, 0, static_cast<size_t>(pos));
        const long long after = SumOf(items, &HeaderItemWidth::minWidth, static_cast<size_t>(pos) + 1, items.size());
        limits.high = ToInt(clientWidth - before - after);
    }
    return limits;
}

bool DividerClipRange(const RECT& itemOnScreen, int pressX, DividerLimits limits, LONG* left, LONG* right) noexcept {
    if (!left || !right) return false;
    if (limits.low <= 0 && limits.high < 1) return false;
    // The mouse keeps its distance from the divider, so the width at the release is the
    // divider's place and not the mouse's.
    const int offset = pressX - itemOnScreen.right;
    // An item from 100 to 200 pressed at 203 has an offset of 3; limits of 50 and 300 then give
    // the range [153, 404), and the mouse at 403 means a width of 300.
    const int high = BoundedMaxWidth(limits.high);
    if (high <= limits.low) {
        *left = pressX;
        *right = pressX + 1;
        return true;
    }
    *left = itemOnScreen.left + limits.low + offset;
    *right = itemOnScreen.left + high + offset + 1;
    return true;
}
