// The width arithmetic of the header, without a window: limits, the flex column, the
// proportional fit, fitting to a target and the range of a divider drag.
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/HeaderWidths.h"

namespace {

// Used for failure messages only. An item reads as {#0 w100 0..120}: index, width, then minimum
// and maximum.
std::string Describe(const std::vector<HeaderItemWidth>& items) {
    std::ostringstream os;
    for (const HeaderItemWidth& i : items) os << "{#" << i.index << " w" << i.width << " " << i.minWidth << ".." << i.maxWidth << "} ";
    return os.str();
}

TEST(HeaderWidths, ItemAndFlexLimits) {
    // The minimum is applied first and the maximum after it, which decides the case where they
    // contradict each other: 30 is raised to 60, then lowered to 50.
    struct Case {
        int width, minWidth, maxWidth, want;
    } cases[] = {
        {50, 40, 0, 50},     // within, unbounded
        {30, 40, 0, 40},     // raised to the minimum
        {200, 40, 120, 120}, // lowered to the maximum
        {30, 60, 50, 50},    // a maximum below the minimum wins
        {30, 40, -5, 40},    // a negative maximum is no maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " in " << c.minWidth << ".." << c.maxWidth);
        EXPECT_EQ(c.want, ClampItemWidth(c.width, c.minWidth, c.maxWidth));
    }
    // The flex item gets what the others leave, 500 - 100 = 400. In the next case 300 - 400 is
    // negative, so its minimum of 25 is used instead.
    EXPECT_EQ(400, FlexItemWidth(500, 100, 0));
    EXPECT_EQ(25, FlexItemWidth(300, 400, 25)) << "others wider than the header leave the flex item its minimum";
    EXPECT_EQ(0, FlexItemWidth(300, 400, -10)) << "and never a negative width";
    // Zero and negative maximums both mean "no maximum" and become one large number, so callers
    // can compare without a special case.
    EXPECT_EQ(kUnboundedWidth, BoundedMaxWidth(0));
    EXPECT_EQ(kUnboundedWidth, BoundedMaxWidth(-1));
    EXPECT_EQ(7, BoundedMaxWidth(7));
}

TEST(HeaderWidths, ProportionalFit) {
    // Items: index, current width, minimum, maximum, preferred width.
    struct Case {
        const char* name;
        // The results are in this order too. The item's own index need not match its place in the
        // list.
        std::vector<HeaderItemWidth> items;  // display order
        // A flexPos outside the list, such as -1 or 5, means that no column is flexible; a grown
        // header may then keep unused room, as with 60 + 120 + 60 in 400.
        int total, flexPos;
        // Growing first brings the preferred widths back and then widens the flex column: in 420,
        // preferred widths of 100, 150 and 150 leave 20 more for it, giving 120.
        bool grew;
        // The maxima share the total by the minimums: 400 over 50, 100 and 50 gives 100, 200 and
        // 100. Rounded shares need not add up to the total, as 38 + 75 + 38 = 151 for 150 shows.
        // With all minimums 0 the shares are equal and the last takes the remainder, 133 + 133 +
        // 134.
        std::vector<int> widths, maxima;
    } cases[] = {
        {"grown: the others keep their widths, the flex column takes the rest; shares follow the minimums",
         {{0, 60, 50, 0, 60}, {1, 120, 100, 0, 120}, {2, 60, 50, 0, 60}}, 400, 2, true, {60, 120, 220}, {100, 200, 100}},
        {"shrunk a little: only the flex column gives way",
         {{0, 120, 50, 0, 100}, {1, 150, 100, 0, 150}, {2, 150, 50, 0, 150}}, 380, 0, false, {80, 150, 150}, {95, 190, 95}},
        {"shrunk past the flex column's minimum: the others give way in proportion to their room",
         {{0, 80, 50, 0, 100}, {1, 150, 100, 0, 150}, {2, 150, 50, 0, 150}}, 300, 0, false, {50, 133, 117}, {75, 150, 75}},
        {"grown again: the preferred widths come back",
         {{0, 50, 50, 0, 100}, {1, 133, 100, 0, 150}, {2, 117, 50, 0, 150}}, 420, 0, true, {120, 150, 150}, {105, 210, 105}},
        {"narrower than the minimums: every column at its minimum",
         {{0, 100, 50, 0, 100}, {1, 150, 100, 0, 150}, {2, 150, 50, 0, 150}}, 150, 0, false, {50, 100, 50}, {38, 75, 38}},
        {"grown with all minimums 0: equal shares",
         {{0, 100, 0, 0, 100}, {1, 100, 0, 0, 100}, {2, 100, 0, 0, 100}}, 400, 2, true, {100, 100, 200}, {133, 133, 134}},
        {"shrunk with all minimums 0: the flex column gives way first",
         {{0, 100, 0, 0, 100}, {1, 100, 0, 0, 100}, {2, 100, 0, 0, 100}}, 240, 1, false, {100, 40, 100}, {80, 80, 80}},
        {"grown, the others wider than the header: the flex column keeps its minimum, the others give way",
         {{0, 200, 0, 0, 200}, {1, 200, 0, 0, 200}, {2, 50, 30, 0, 50}}, 300, 2, true, {135, 135, 30}, {0, 0, 300}},
        {"a flex position past the items: no column takes the rest",
         {{0, 60, 50, 0, 60}, {1, 120, 100, 0, 120}, {2, 60, 50, 0, 60}}, 400, 5, true, {60, 120, 60}, {100, 200, 100}},
        {"no flex column, too narrow: all give way",
         {{0, 60, 50, 0, 60}, {1, 120, 100, 0, 120}, {2, 60, 50, 0, 60}}, 220, -1, false, {55, 110, 55}, {55, 110, 55}},
        {"the flex position is a display position",
         {{2, 60, 50, 0, 60}, {0, 120, 100, 0, 120}, {1, 60, 50, 0, 60}}, 400, 0, true, {220, 120, 60}, {100, 200, 100}},
        {"widths too large for an int sum stay within the header's bounds",
         {{0, kUnboundedWidth, 0, 0, kUnboundedWidth}, {1, kUnboundedWidth, 0, 0, kUnboundedWidth}}, 300, 1, false,
         {300, 0}, {150, 150}},
        {"no items", {}, 300, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the 300 wide case the flex column stops at its minimum of 50, leaving 250 for two
        // columns of 150. The missing 50 is split by their room above the minimum, 50 and 100:
        // they lose about 17 and 33 and end at 133 and 117.
        const ProportionalFit fit = ComputeProportionalFit(c.items, c.total, c.flexPos, c.grew);
        EXPECT_EQ(c.widths, fit.widths);
        EXPECT_EQ(c.maxima, fit.maxima);
    }
}

TEST(HeaderWidths, FitToTarget) {
    struct Case {
        const char* name;
        std::vector<HeaderItemWidth> items;
        int target;
        // In list order, not index order. Limits come before the target: minimums of 80 and 90
        // stand although they exceed 100. What the maximums leave over goes to the highest index
        // even past its own maximum: 50 + 60 leaves 90 of 200, so index 2 ends at 140.
        std::vector<int> want;
    } cases[] = {
        {"scaled to the target", {{0, 100, 0, 0}, {1, 100, 0, 0}}, 300, {150, 150}},
        {"a maximum caps a column, the others take the rest", {{0, 100, 0, 120}, {1, 100, 0, 0}}, 300, {120, 180}},
        {"what no limit lets spread goes to the highest index", {{0, 100, 0, 120}, {1, 100, 0, 100}}, 300, {120, 180}},
        {"the highest index among the fitted items, wherever it stands", {{2, 100, 0, 50}, {1, 100, 0, 60}}, 200, {140, 60}},
        {"minimums above the target: no column under its minimum", {{0, 100, 80, 0}, {1, 100, 90, 0}}, 100, {80, 90}},
        {"columns of no width", {{0, 0, 0, 0}, {1, 0, 0, 0}}, 300, {300, 0}},
        {"no items", {}, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ": " << Describe(c.items));
        EXPECT_EQ(c.want, FitWidthsToTarget(c.items, c.target));
    }
}

TEST(HeaderWidths, ResizedItemKeepsRoomForTheOthers) {
    struct Case {
        HeaderItemWidth item;
        // The room is target - left - minimumsAfter, in the second case 300 - 0 - 100 = 200. In
        // the last case it is 300 - 280 - 100 = -80, and the item's minimum of 40 wins.
        int left, target, minimumsAfter, want;
    } cases[] = {
        {{0, 150, 40, 0}, 0, 300, 100, 150},   // fits
        {{0, 250, 40, 0}, 0, 300, 100, 200},   // the others keep their minimums
        {{0, 20, 40, 0}, 0, 300, 100, 40},     // its own minimum
        {{0, 250, 40, 120}, 0, 300, 100, 120}, // its own maximum
        {{0, 90, 40, 0}, 280, 300, 100, 40},   // no room at all: still its minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Describe({c.item}) << "at " << c.left);
        EXPECT_EQ(c.want, ClampResizedWidth(c.item, c.left, c.target, c.minimumsAfter));
    }
}

TEST(HeaderWidths, DividerDragRange) {
    // The minimums of 30 and 20 after the first item are what fit mode holds back for it: 300 - 50
    // = 250 is its widest.
    const std::vector<HeaderItemWidth> items = {{0, 100, 40, 0}, {1, 100, 30, 150}, {2, 100, 20, 0}};
    struct Case {
        const char* name;
        int pos;
        bool fitMode;
        RECT item;  // on the screen
        // The press may lie beside the divider. Pressed at 108 with the item's edge at 110, the
        // mouse stays 2 pixels to the left, so the range starts at 10 + 40 - 2 = 48.
        int pressX;
        bool confined;
        // The range is half-open like a clip rectangle, hence the + 1 in the right ends: a width
        // of up to 150 from 110, pressed 1 pixel before the edge, gives 259 as the last position
        // and 260 as the end.
        LONG left, right;
    } cases[] = {
        {"a minimum: the divider stops there, the mouse keeps its distance", 0, false, {10, 0, 110, 30}, 108, true,
         10 + 40 - 2, 10 + kUnboundedWidth - 2 + 1},
        {"a minimum and a maximum", 1, false, {110, 0, 210, 30}, 209, true, 110 + 30 - 1, 110 + 150 - 1 + 1},
        {"fit mode: the items after keep their minimums", 0, true, {10, 0, 110, 30}, 110, true, 10 + 40,
         10 + 300 - 50 + 1},
        {"fit mode, last item: its own limits", 2, true, {210, 0, 310, 30}, 310, true, 210 + 20,
         210 + kUnboundedWidth + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first call works in widths, the second turns them into screen positions of the
        // mouse.
        const DividerLimits limits = DividerTrackLimits(items, c.pos, c.fitMode, 300);
        // No case expects -1, so an output that was not written shows up as a failure.
        LONG left = -1, right = -1;
        EXPECT_EQ(c.confined, DividerClipRange(c.item, c.pressX, limits, &left, &right));
        EXPECT_EQ(c.left, left);
        EXPECT_EQ(c.right, right);
    }
    // Equal limits still leave a range one pixel wide, 98 to 99, since an empty one would hold no
    // position at all.
    LONG left = 0, right = 0;
    EXPECT_TRUE(DividerClipRange(RECT{0, 0, 100, 30}, 98, DividerLimits{100, 100}, &left, &right))
        << "a width that cannot change holds the mouse where it pressed";
    EXPECT_EQ(98, left);
    EXPECT_EQ(99, right);
    // Limits of 0 and 0 stand for "none", unlike equal limits above 0, which pin the mouse.
    EXPECT_FALSE(DividerClipRange(RECT{0, 0, 100, 30}, 98, DividerLimits{0, 0}, &left, &right)) << "no limits, no confinement";
    // Three items make 2 the last valid position; 3 yields a low limit of 0 instead of reading
    // past the list.
    EXPECT_EQ(0, DividerTrackLimits(items, 3, false, 300).low) << "no item at that position";
}

}  // namespace
