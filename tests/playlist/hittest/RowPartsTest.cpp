// Where the row parts lie: the hover toolbar at each step of its slide, and the parts that are
// placed by measured texts (the "NEW" badge, the retry link) on both sides of their limits.
#include <windows.h>

#include <gtest/gtest.h>

#include "playlist/PlayListRowParts.h"

namespace playlist_tests {
namespace {

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

constexpr RECT kCell{0, 100, 300, 127};

TEST(PlayListRowParts, ToolbarSlidesInFromTheCellsRightEnd) {
    RowToolbarPictures withChildren;
    withChildren.remove = SIZE{20, 21};
    withChildren.reverse = SIZE{24, 21};
    withChildren.favorite = SIZE{30, 21};
    RowToolbarPictures leaf = withChildren;
    leaf.reverse = SIZE{0, 0};
    struct Case { const RowToolbarPictures* pictures; int offset; RECT favorite; RECT reverse; };
    const Case cases[] = {
        {&withChildren, 10, {290, 100, 320, 121}, {320, 100, 344, 121}},
        {&withChildren, 50, {250, 100, 280, 121}, {280, 100, 304, 121}},
        {&withChildren, 99, {201, 100, 231, 121}, {231, 100, 255, 121}},
        // Without children the favourite sits left of the delete picture, whatever the slide.
        {&leaf, 10, {250, 100, 280, 121}, {0, 0, 0, 0}},
        {&leaf, 99, {250, 100, 280, 121}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RowToolbarLayout layout = LayOutRowToolbar(kCell, c.offset, *c.pictures);
        EXPECT_TRUE(SameRect(RECT{280, 100, 300, 121}, layout.remove)) << c.offset << Text(layout.remove);
        EXPECT_TRUE(SameRect(c.favorite, layout.favorite)) << c.offset << Text(layout.favorite);
        EXPECT_TRUE(SameRect(c.reverse, layout.reverse)) << c.offset << Text(layout.reverse);
    }
}

TEST(PlayListRowParts, ToolbarHitsWhatIsSeen) {
    RowToolbarPictures pictures;
    pictures.remove = SIZE{20, 21};
    pictures.reverse = SIZE{24, 21};
    pictures.favorite = SIZE{30, 21};
    struct Case { int offset; int x; int y; long part; };
    const Case cases[] = {
        {10, 285, 105, kPartDelete},          // the favourite slid under the delete picture
        {10, 275, 105, 0},
        {30, 275, 105, kPartFavoriteButton},  // only its first ten pixels show
        {30, 299, 105, kPartDelete},
        {70, 270, 105, kPartReverseButton},
        {70, 281, 105, kPartDelete},          // the reverse picture goes on under it
        {70, 235, 105, kPartFavoriteButton},
        {70, 229, 105, 0},
        {99, 201, 105, kPartFavoriteButton},
        {99, 231, 105, kPartReverseButton},
        {99, 260, 105, 0},                    // between the reverse and the delete picture
        {99, 290, 121, 0},                    // below the pictures
        {99, 290, 100, kPartDelete},
    };
    for (const Case& c : cases) {
        const RowToolbarLayout layout = LayOutRowToolbar(kCell, c.offset, pictures);
        EXPECT_EQ(c.part, HitTestRowToolbar(layout, POINT{c.x, c.y})) << c.offset << " (" << c.x << "," << c.y << ")";
    }
}

TEST(PlayListRowParts, BadgeFollowsTheTitleUntilItMustMoveToTheEnd) {
    const RECT draw{14, 100, 299, 127};
    const SIZE badge{25, 11};
    struct Case { int title; int right; int left; };
    const Case cases[] = {
        {100, 299, 129},   // 29 + 100, well before the edge
        {400, 250, 225},   // a long title pushes it against the right edge left for it
        {230, 250, 225},   // 259 + 25 passes 250 too
    };
    for (const Case& c : cases) {
        const RECT r = RowNewBadgeRect(draw, 29, c.right, c.title, badge);
        EXPECT_EQ(c.left, r.left) << c.title;
        EXPECT_EQ(r.left + badge.cx, r.right);
        EXPECT_EQ(108, r.top) << "centred: 100 + (27 - 11) / 2";
    }
}

TEST(PlayListRowParts, RetryLinkAndEmptyPagePicture) {
    const RECT draw{14, 100, 299, 127};
    // box 9, element space 6, indent 20, message 72, gap 8: 14 + 15 + 20 + 72 + 8 = 129.
    const RECT link = RowRetryLinkRect(draw, SIZE{9, 9}, 6, 72, SIZE{26, 15});
    EXPECT_TRUE(SameRect(RECT{129, 106, 157, 121}, link)) << Text(link);
    const RECT none = RowRetryLinkRect(draw, SIZE{9, 9}, 6, 72, SIZE{0, 0});
    EXPECT_TRUE(IsRectEmpty(&none)) << "no link without its text";

    const RECT picture = RowEmptyPageTryRect(RECT{0, 0, 321, 601}, SIZE{40, 30});
    EXPECT_TRUE(SameRect(RECT{180, 320, 220, 350}, picture)) << Text(picture);
}

}  // namespace
}  // namespace playlist_tests
