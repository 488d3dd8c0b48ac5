#pragma once
// The arithmetic of the flat header's column widths, apart from the window: limits, the flex
// column, fitting the columns proportionally or to a target width, and the range the mouse
// may move in while a divider is dragged. Items are given in display order; the header
// reads them from the system control and applies the widths that come back.
#include <windows.h>
#include <vector>

// A maximum of 0 or less means unbounded; where a number is needed it counts as this.
constexpr int kUnboundedWidth = 16384;

struct HeaderItemWidth {
    int index;     // item index in the system header
    int width;     // current width, pixels
    int minWidth;  // pixels, 0 none
    int maxWidth;  // pixels, 0 or less unbounded
    int preferred = 0;  // the width its owner or the user last gave it, pixels
};

int BoundedMaxWidth(int maxWidth) noexcept;
// Raised to the minimum, then lowered to the maximum when there is one (so a maximum below
// the minimum wins).
int ClampItemWidth(int width, int minWidth, int maxWidth) noexcept;
// The width the flex column gets from `available` when the others take `others`: never below
// its minimum nor below 0, so columns wider than the header push the flex column no further.
int FlexItemWidth(int available, int others, int minWidth) noexcept;

// For FitProportional: the header is `total` wide now. Per display position, the width the item
// gets and the maximum its record takes.
struct ProportionalFit {
    std::vector<int> widths;
    std::vector<int> maxima;
};
// Every item gets its share of the width as maximum. A share is proportional to the item's
// minimum; when all minimums are 0 the items share the width equally. The widths come from
// the preferred ones whichever way the header changed, so a header that narrows and widens
// again (a scroll bar that comes and goes) ends where it began: the items keep their preferred
// widths and the item at flexPos takes what they leave; when that is less than its minimum, the
// others give way in proportion to what they have above their minimums, none below it.
// `grew` only decides the flex item's maximum.
ProportionalFit ComputeProportionalFit(const std::vector<HeaderItemWidth>& items, int total, int flexPos, bool grew);

// FitColumnsToWidth for the items it fits: their widths scaled by target / their sum and kept
// within their limits, the difference then spread over those with room, and what no limit
// lets spread given to the one with the highest index (over its maximum if need be, never
// under its minimum). Widths per given item.
std::vector<int> FitWidthsToTarget(const std::vector<HeaderItemWidth>& items, int target);

// The width a divider drag left for the item at `left` (client x) when the items after it must
// keep `minimumsAfter` within `target`: no wider than that space allows, then within its limits.
int ClampResizedWidth(const HeaderItemWidth& item, int left, int target, int minimumsAfter) noexcept;

// Divider tracking: the width limits of the item at display position `pos`. high 0 or less
// means unbounded. In fit mode an item that is not the last may take only the space that
// remains when every item after it shrinks to its minimum.
struct DividerLimits {
    int low;
    int high;
};
DividerLimits DividerTrackLimits(const std::vector<HeaderItemWidth>& items, int pos, bool fitMode,
                                 int clientWidth) noexcept;
// The horizontal range [left, right) the mouse is confined to while the divider at the item's
// right edge is dragged (screen coordinates of the item and of the press); false when the
// limits call for no confinement.
bool DividerClipRange(const RECT& itemOnScreen, int pressX, DividerLimits limits, LONG* left, LONG* right) noexcept;
