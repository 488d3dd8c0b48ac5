// What render-tree nodes paint, read back from PNG pixels: pictures in each stretch mode,
// the nine-grid after its node was painted too small for it, text alignment and colours,
// hidden nodes, and animated pictures observing their image.
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/RenderPicture.h"
#include "graphics/RenderText.h"
#include "graphics/imgContainer.h"
#include "tests/graphics/SkinFixture.h"

using graphics_tests::Pixels;

namespace {

constexpr DWORD kNothing = 0x00000000;  // a canvas pixel nothing was drawn on

// 4 x 4 in four 2 x 2 quadrants.
DWORD Quadrant(int x, int y) {
    // The index is the quadrant's row times 2 plus its column: (3, 1) gives 0 * 2 + 1, green, and
    // (1, 3) gives 1 * 2 + 0, blue. Both coordinates must be 0 to 3.
    static const DWORD colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    return colors[(y / 2) * 2 + x / 2];
}

// 30 x 30 with a 10-pixel frame around a different centre.
DWORD Framed(int x, int y) {
    // The centre covers 10 to 19 in both directions, which matches margins of 10 on a 30-pixel
    // image.
    const bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
    return frame ? 0xFF204060 : 0xFFC0A080;
}

// The box around the pixels close to colour (0xAARRGGBB, alpha ignored), empty when none.
RECT BoxOf(const Pixels& p, DWORD color) {
    // Starts inside out, so the first match sets all four edges. With no match left stays above
    // right, which is why callers test left < right. The right and bottom edges are exclusive.
    RECT box = {p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const DWORD c = p.at(x, y);
            auto alike = [](DWORD a, DWORD b, int shift) {
                return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) < 60;
            };
            // Each channel may differ by less than 60, to take in smoothed glyph edges. The alpha
            // test is needed for black text: an untouched pixel is 0x00000000 and would otherwise
            // count as black.
            if (alike(c, color, 16) && alike(c, color, 8) && alike(c, color, 0) && (c >> 24) > 0x80) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    return box;
}

class RenderPaint : public graphics_tests::SkinFixture {};

// Paints a 4 x 4 picture into a 12 x 8 node and probes single pixels whose source quadrant differs
// between the modes.
TEST_F(RenderPaint, PicturesPaintInEachStretchMode) {
    WriteSkinImage(L"quad.png", 4, 4, Quadrant);
    struct Case {
        const char* mode;
        POINT probe;
        DWORD expect;
    } cases[] = {
        // 12 x 8 node: natural size sits at the top-left corner only.
        {"none", {1, 1}, Quadrant(1, 1)},   {"none", {3, 3}, Quadrant(3, 3)},   {"none", {6, 6}, kNothing},
        // Stretched: each quadrant becomes 6 x 4.
        {"stretch", {5, 3}, Quadrant(1, 1)}, {"stretch", {6, 4}, Quadrant(2, 2)}, {"stretch", {11, 7}, Quadrant(3, 3)},
        // Tiled from the image's corner, 1:1.
        {"tile", {5, 1}, Quadrant(1, 1)},   {"tile", {6, 6}, Quadrant(2, 2)},   {"tile", {11, 7}, Quadrant(3, 3)},
        // A nine-grid of margins 1: corners 1:1, the middle stretched.
        {"ninegrid", {0, 0}, Quadrant(0, 0)}, {"ninegrid", {11, 7}, Quadrant(3, 3)}, {"ninegrid", {5, 3}, Quadrant(1, 1)},
    };
    // Tiling takes coordinates modulo 4, so (6, 6) shows (2, 2). In the nine-grid the middle is
    // columns 1 to 10 and rows 1 to 6, filled from the image's inner 2 x 2 pixels; (5, 3) lies in
    // its upper left half and so shows pixel (1, 1).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.probe.x << "," << c.probe.y);
        Render render;
        const std::string xml = std::string(R"(<view><picture left="0" top="0" width="12" height="8" image="quad.png" stretchMode=")") +
                                c.mode + R"(" nineGridMargins="1,1,1,1"/></view>)";
        ASSERT_TRUE(render.LoadFromString(xml.c_str()));
        // The canvas is larger than the node, which leaves room for the probe at (13, 9) that must
        // stay blank.
        Pixels p = PaintTree(render, 16, 10);
        EXPECT_EQ(c.expect, p.at(c.probe.x, c.probe.y));
        EXPECT_EQ(kNothing, p.at(13, 9)) << "nothing outside the node";
    }
}

// Painting at a size the margins do not fit must not change how the picture is drawn later, so the
// same pixel is checked before and after.
TEST_F(RenderPaint, ANineGridComesBackAfterItsNodeWasPaintedTooSmallForItsMargins) {
    WriteSkinImage(L"framed.png", 30, 30, Framed);
    Render render;
    ASSERT_TRUE(render.LoadFromString(R"(<view width="40" height="40"><picture image="framed.png" width="40" height="40"
        horizontalAlignment="stretch" verticalAlignment="stretch" stretchMode="ninegrid" nineGridMargins="10,10,10,10"/></view>)"));
    // Pixel (12, 20) lies in the stretched centre of the nine-grid; a plain stretch of the
    // image would put frame there.
    const POINT centre = {12, 20};
    // In a plain stretch from 30 to 40 pixels, column 12 would come from 12 * 30 / 40 = 9, which
    // is still frame. With margins of 10 the centre spans 10 to 29, so the pixel shows the centre
    // colour.
    render.SetSize(40, 40);
    EXPECT_EQ(Framed(15, 15), PaintTree(render, 40, 40).at(centre.x, centre.y));
    // 15 pixels are fewer than the 20 that the two margins need. The result of this paint is not
    // checked; it is there for its effect on the next one.
    render.SetSize(15, 15);
    PaintTree(render, 40, 40);
    render.SetSize(40, 40);
    Pixels p = PaintTree(render, 40, 40);
    EXPECT_EQ(Framed(15, 15), p.at(centre.x, centre.y));
    EXPECT_EQ(Framed(0, 0), p.at(5, 5));
    EXPECT_EQ(Framed(29, 29), p.at(35, 35));
}

TEST_F(RenderPaint, TextIsPlacedByItsAlignmentWords) {
    struct Case {
        const char* alignment;
        bool left, right, top, bottom;  // which edge of the 200 x 60 node the text hugs
    } cases[] = {
        {"left top", true, false, true, false},
        {"right bottom", false, true, false, true},
        {"bottom", false, false, false, true},
        {"center vcenter", false, false, false, false},
    };
    // A case with neither edge set in a direction expects centred text there, so "bottom" alone
    // also means centred across.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        Render render;
        const std::string xml = std::string(R"(<view><text left="0" top="0" width="200" height="60" value="WWW" fontFace="DejaVu Sans" fontSize="16" foregroundColor="#000" textAlignment=")") +
                                c.alignment + R"("/></view>)";
        ASSERT_TRUE(render.LoadFromString(xml.c_str()));
        Pixels p = PaintTree(render, 200, 60);
        RECT ink = BoxOf(p, 0xFF000000);
        ASSERT_LT(ink.left, ink.right) << "the text was drawn";
        // Centred text is judged by the middle of its ink against half the node, 100 and 30. The
        // bottom edge gets a wider allowance than the others, because a line of text keeps room
        // for descenders that W does not have.
        const int middleX = (ink.left + ink.right) / 2, middleY = (ink.top + ink.bottom) / 2;
        if (c.left) EXPECT_LT(ink.left, 10);
        else if (c.right) EXPECT_GT(ink.right, 190);
        else EXPECT_NEAR(100, middleX, 6);
        if (c.top) EXPECT_LT(ink.top, 10);
        else if (c.bottom) EXPECT_GT(ink.bottom, 48);
        else EXPECT_NEAR(30, middleY, 6);
    }
}

// With red and blue swapped, the background would read as red and the letters as blue. Pure
// colours make that show at once.
TEST_F(RenderPaint, TextColoursKeepRedAndBlueTheRightWayRound) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(R"(<view><text left="0" top="0" width="120" height="40" value="MMMM" fontFace="DejaVu Sans"
        fontSize="24" fontStyle="Bold" foregroundColor="#f00" backgroundColor="#0000ff"/><text left="0" top="40" width="120"
        height="10" backgroundColor="#80ff0000"/></view>)"));
    Pixels p = PaintTree(render, 120, 50);
    EXPECT_EQ(0xFF0000FFu, p.at(1, 1)) << "a blue background";
    RECT red = BoxOf(p, 0xFFFF0000);
    EXPECT_LT(red.left, red.right) << "red text on it";
    // Eight digits put alpha first, so 80 is the alpha and ff the red. Row 45 lies in the second
    // text, which spans rows 40 to 49.
    EXPECT_EQ(0x80FF0000u, p.at(5, 45)) << "a text without a value draws its background, alpha kept";
}

// The first text has no visible attribute of its own and is hidden through its parent; the second
// shows that the value is read in either letter case. The third is drawn, which proves that the
// blanks are not a failed paint.
TEST_F(RenderPaint, HiddenNodesAndTheirChildrenPaintNothing) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(R"(<view><view visible="false"><text width="20" height="20" backgroundColor="#f00"/></view>
        <text left="20" width="20" height="20" backgroundColor="#0f0" visible="FALSE"/>
        <text left="40" width="20" height="20" backgroundColor="#00f"/></view>)"));
    Pixels p = PaintTree(render, 60, 20);
    EXPECT_EQ(kNothing, p.at(5, 5));
    EXPECT_EQ(kNothing, p.at(25, 5));
    EXPECT_EQ(0xFF0000FFu, p.at(45, 5));
}

// Holds both containers itself, so it can ask them about their state while the tree lives and
// after it is gone.
TEST_F(RenderPaint, AnAnimatedPictureObservesItsImageWhileItsTreeLives) {
    const DWORD palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<graphics_tests::GifFrame> two = {{std::vector<BYTE>(16, 0), 10}, {std::vector<BYTE>(16, 1), 10}};
    ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"spin.gif"), 4, 4, palette, two, 0));
    ASSERT_TRUE(graphics_tests::WriteGif(m_skin.File(L"still.gif"), 4, 4, palette, {two[0]}, -1));
    CComPtr<imgContainer> spin, still;
    // The cache keeps one container per name, so this is the one the picture node will observe.
    ASSERT_EQ(S_OK, CSkinImageCache::GetInstance()->GetAnimatedImage(&spin, L"spin.gif"));
    ASSERT_EQ(S_OK, CSkinImageCache::GetInstance()->GetAnimatedImage(&still, L"still.gif"));
    {
        Render render;
        ASSERT_TRUE(render.LoadFromString(R"(<view><picture width="4" height="4" image="spin.gif"/>
            <picture width="4" height="4" image="still.gif"/></view>)"));
        PaintTree(render, 4, 4);
        EXPECT_TRUE(spin->IsAnimating());
        EXPECT_FALSE(still->IsAnimating());
        // S_FALSE says the node was not in the container's observer list, so there was nothing to
        // remove.
        EXPECT_EQ(S_FALSE, still->RemoveObserver(static_cast<RenderPicture*>(render.GetRoot()->FirstChild()->NextSibling())))
            << "a one-frame image is never observed";
        // The observer is the node itself, also as IUnknown.
        auto* picture = static_cast<RenderPicture*>(render.GetRoot()->FirstChild());
        IUnknown* unknown = nullptr;
        EXPECT_EQ(S_OK, picture->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
        // COM identity: asking for IUnknown has to give the same pointer as the observer
        // interface, because that is how an object is recognised.
        EXPECT_EQ(static_cast<imgIContainerObserver*>(picture), unknown);
        EXPECT_EQ(E_NOINTERFACE, picture->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&unknown)));
        EXPECT_EQ(E_POINTER, picture->QueryInterface(IID_IUnknown, nullptr));
    }
    // The tree was destroyed at the end of the block while spin still holds the container.
    // Animation stops only because its one observer was removed, and a node left in the list would
    // be called after its end.
    EXPECT_FALSE(spin->IsAnimating()) << "the destroyed tree's picture left the container";
}

}  // namespace
