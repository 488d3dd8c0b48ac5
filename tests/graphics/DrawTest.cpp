// Canvas routines checked on the pixels of saved PNG files, text layout, and drawing
// without the library.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDibBitmap.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "platform/DibSection.h"
#include "platform/GdiScope.h"
#include "platform/UniqueHandle.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"

using graphics_tests::Pixels;
using testing_support::TempDir;

namespace {

// Saved pictures read back as 0 wherever a canvas was left untouched. The colour functions in
// these tests set alpha to 0xFF, so none of their results can be mistaken for an untouched pixel.
constexpr DWORD kNone = 0;  // a pixel nothing was drawn on

// Each pixel tells where in the source it came from.
DWORD SourceColor(int x, int y) { return 0xFF000000u | ((x * 20 + 10) << 16) | ((y * 20 + 10) << 8) | 0x55; }

// A drawing-library bitmap over pixels the test keeps.
class TestImage {
public:
    // Calls the colour function once per pixel, row by row, so pixel (x, y) sits at y * w + x.
    // With SourceColor, pixel (3, 1) becomes 0xFF461E55: red is 3 * 20 + 10 = 70 and green is 1 *
    // 20 + 10 = 30. A coordinate above 12 would overflow its colour byte (13 gives 270), so images
    // coloured that way must stay small.
    TestImage(int w, int h, DWORD (*color)(int, int)) : m_pixels(static_cast<size_t>(w * h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m_pixels[static_cast<size_t>(y * w + x)] = color(x, y);
        // The vector has its full size from the initialiser list and is not resized later, so the
        // address handed to the library stays valid as long as this object lives.
        GfxCreateBitmapFromPixels(&m_ref.handle, w, h, 1, m_pixels.data());
        m_ref.kind = kGfxImageBitmap;
    }
    // The destructor body runs before the members are destroyed, so the library's bitmap is
    // deleted while the pixels under it still exist.
    ~TestImage() { GfxDeleteBitmap(m_ref.handle, m_ref.kind); }
    const GfxImageRef* ref() const { return &m_ref; }

private:
    std::vector<DWORD> m_pixels;
    GfxImageRef m_ref = {nullptr, 0};
};

// Canvas tests judge a drawing by saving it to a PNG and reading the file back, so a wrong pixel
// may come from the drawing routine or from the save. The ASSERT in SetUp keeps a test body from
// running when the library is not there.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test"; }
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; after a failed save or read the test goes on with whatever p holds. Reusing
    // the default name is fine, since the pixels are in memory before the next call overwrites the
    // file.
    Pixels Picture(const CGfxCanvas& canvas, const wchar_t* name = L"canvas.png") {
        Pixels p;
        std::wstring path = m_dir.File(name);
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p;
    }
    TempDir m_dir;
};

// Tiles start at columns 0, 10 and 20 and at rows 0 and 10, so the last column of tiles keeps 5 of
// its 10 pixels and the last row keeps 2. Pixel (23, 11), for example, must show source pixel (3,
// 1). The canvas is larger than the destination so that columns 25 to 29 and rows 12 to 19 reveal
// any spill.
TEST_F(Drawing, TileCutsTheLastColumnAndRowFromTheSourceCorner) {
    TestImage src(10, 10, SourceColor);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(30, 20));
    RECT dest = {0, 0, 25, 12}, source = {0, 0, 10, 10};
    EXPECT_TRUE(CanvasDrawImage(canvas.Handle(), src.ref(), &dest, &source, kDrawImageTile));
    Pixels p = Picture(canvas);
    ASSERT_EQ(30, p.width);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            DWORD want = x < 25 && y < 12 ? SourceColor(x % 10, y % 10) : kNone;
            ASSERT_EQ(want, p.at(x, y)) << x << "," << y;
        }
    }
}

// The expected positions follow from the sizes. A 4-pixel source centred in 10 starts at (10 - 4)
// / 2 = 3, and aligned right or bottom it starts at 6. In mode 0 the destination gives only the
// starting corner: canvas pixel (12, 12) lies outside the 5x5 destination at (5, 5) and still
// shows source pixel (7, 7).
TEST_F(Drawing, ImageModesPlaceTheSource) {
    struct Case {
        const char* name;
        RECT dest;
        RECT source;
        int mode;
        POINT probe;      // canvas pixel
        POINT fromSource;  // the source pixel it must show, {-1,-1} for nothing drawn
    } cases[] = {
        {"mode 0, source larger: 1:1 at the top-left, past the destination", {5, 5, 10, 10}, {0, 0, 10, 10}, 0,
         {12, 12}, {7, 7}},
        {"mode 0 keeps the source's own corner", {5, 5, 10, 10}, {0, 0, 10, 10}, 0, {5, 5}, {0, 0}},
        {"centred both ways", {0, 0, 10, 10}, {0, 0, 4, 4}, kAlignHCenter | kAlignVCenter, {3, 3}, {0, 0}},
        {"centred: outside the placed box", {0, 0, 10, 10}, {0, 0, 4, 4}, kAlignHCenter | kAlignVCenter, {2, 2},
         {-1, -1}},
        {"right and bottom", {0, 0, 10, 10}, {0, 0, 4, 4}, kAlignRight | kAlignBottom, {9, 9}, {3, 3}},
        {"centre flag wins over right", {0, 0, 10, 10}, {0, 0, 4, 4}, kAlignHCenter | kAlignRight, {3, 0}, {0, 0}},
        {"same size: 1:1 from a source part", {2, 2, 5, 5}, {4, 4, 7, 7}, kDrawImageTile, {2, 2}, {4, 4}},
        {"empty destination draws nothing", {2, 2, 2, 9}, {0, 0, 4, 4}, 0, {2, 2}, {-1, -1}},
    };
    TestImage src(10, 10, SourceColor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxCanvas canvas;
        ASSERT_TRUE(canvas.Create(20, 20));
        // TRUE is expected for every case, the empty destination included: having nothing to draw
        // does not count as a failure.
        EXPECT_TRUE(CanvasDrawImage(canvas.Handle(), src.ref(), &c.dest, &c.source, c.mode));
        Pixels p = Picture(canvas);
        DWORD want = c.fromSource.x < 0 ? kNone : SourceColor(c.fromSource.x, c.fromSource.y);
        EXPECT_EQ(want, p.at(c.probe.x, c.probe.y));
    }
}

// Each source pixel grows to a 10x10 block, with the seams at column and row 12. The colour probes
// sit one pixel inside the outer corners, well away from the seams, where smoothing could mix
// neighbouring colours. Right and bottom are exclusive, so (22, 22) is already outside.
TEST_F(Drawing, StretchFillsTheDestination) {
    TestImage src(2, 2, SourceColor);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(24, 24));
    RECT dest = {2, 2, 22, 22}, source = {0, 0, 2, 2};
    EXPECT_TRUE(CanvasDrawImage(canvas.Handle(), src.ref(), &dest, &source, kDrawImageStretch));
    Pixels p = Picture(canvas);
    EXPECT_EQ(SourceColor(0, 0), p.at(3, 3));
    EXPECT_EQ(SourceColor(1, 1), p.at(20, 20));
    EXPECT_EQ(SourceColor(1, 0), p.at(20, 3));
    EXPECT_EQ(kNone, p.at(1, 1));
    EXPECT_EQ(kNone, p.at(22, 22));
}

// Only a position is passed, so the size has to come from the image itself: 4x3 at (5, 6) covers
// columns 5 to 8 and rows 6 to 8, and everything around it must stay untouched.
TEST_F(Drawing, ImageAtAPointKeepsItsNaturalSize) {
    TestImage src(4, 3, SourceColor);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(16, 12));
    EXPECT_TRUE(CanvasDrawImageAt(canvas.Handle(), src.ref(), 5, 6, 1));
    Pixels p = Picture(canvas);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 9;
            ASSERT_EQ(inside ? SourceColor(x - 5, y - 6) : kNone, p.at(x, y)) << x << "," << y;
        }
    }
    // A reference without a handle is refused just like a missing reference, even though its kind
    // is set.
    GfxImageRef none = {nullptr, kGfxImageBitmap};
    EXPECT_FALSE(CanvasDrawImageAt(canvas.Handle(), &none, 0, 0, 1));
    EXPECT_FALSE(CanvasDrawImageAt(canvas.Handle(), nullptr, 0, 0, 1));
}

// The scope lends the caller's bitmap to the library: the library sees its pixels, and when
// the scope ends the bitmap, pixels written back, is still the caller's to use and delete.
TEST_F(Drawing, DibBitmapScopeLendsTheBitmapAndLeavesItToItsOwner) {
    platform::UniqueBitmap bitmap;
    {
        platform::WindowDc screen(nullptr);
        // The screen's device context gives the bitmap the screen's colour format. A fresh memory
        // context would give a monochrome one, which could not hold the blue written below.
        bitmap.reset(CreateCompatibleBitmap(screen.dc(), 8, 8));
    }
    ASSERT_TRUE(bitmap);
    DWORD blue[64];
    // The top byte is 0 here, yet the picture is later expected to show 0xFF0000FF: a bitmap lent
    // through the scope must come out opaque, not invisible.
    for (DWORD& p : blue) p = 0x000000FF;
    BITMAPINFO info = platform::TopDown32Info(8, 8);
    {
        platform::WindowDc screen(nullptr);
        // SetDIBits returns the number of rows it copied, so 8 means the whole bitmap was filled.
        ASSERT_EQ(8, SetDIBits(screen.dc(), bitmap.get(), 0, 8, blue, &info, DIB_RGB_COLORS));
    }
    {
        CGfxDibBitmap scope(bitmap.get(), kGfxImageBitmap);
        ASSERT_NE(nullptr, scope.Handle());
        CGfxCanvas canvas;
        ASSERT_TRUE(canvas.Create(10, 10));
        GfxImageRef ref = {scope.Handle(), scope.Kind()};
        EXPECT_TRUE(CanvasDrawImageAt(canvas.Handle(), &ref, 1, 1, 1));
        // Drawn at (1, 1), the 8x8 bitmap covers columns and rows 1 to 8, which makes (9, 9) the
        // first pixel past its corner.
        Pixels p = Picture(canvas);
        EXPECT_EQ(0xFF0000FFu, p.at(4, 4));
        EXPECT_EQ(kNone, p.at(9, 9));
    }
    // This has to come after the scope's closing brace, because it is the scope's destructor that
    // is being checked. GetObjectType returns 0 for a handle that is no longer valid.
    ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), GetObjectType(bitmap.get())) << "the scope deleted its caller's bitmap";
    DWORD back[64] = {};
    platform::WindowDc screen(nullptr);
    ASSERT_EQ(8, GetDIBits(screen.dc(), bitmap.get(), 0, 8, back, &info, DIB_RGB_COLORS));
    // Index 27 is row 3, column 3 of the 8-pixel rows. The top byte is masked off because GDI
    // gives it no meaning in 32-bit RGB data.
    EXPECT_EQ(0x0000FFu, back[27] & 0x00FFFFFFu);
}

// A vertical strip of two 6x6 frames: frame 0 all grey; frame 1 with corners, edges and
// centre in their own colours (margins 2).
DWORD NineGridColor(int x, int y) {
    // Grey appears in no other part of the strip, so a grey probe means frame 0 was read in place
    // of frame 1.
    if (y < 6) return 0xFF808080;
    y -= 6;
    // From here y counts within frame 1. Column 3, strip row 7 becomes y = 1: the column is in the
    // middle and the row is in the margin, so the pixel is an edge.
    bool edgeX = x < 2 || x >= 4, edgeY = y < 2 || y >= 4;
    if (edgeX && edgeY) return 0xFFFF0000;  // corner
    if (edgeX || edgeY) return 0xFF00FF00;  // edge
    return 0xFF0000FF;                      // centre
}

// The 20x14 destination keeps 2-pixel corners at columns 2 to 3 and 20 to 21 and at rows 2 to 3
// and 14 to 15. The 2x2 centre of the frame is stretched over columns 4 to 19 and rows 4 to 13, so
// the probes (4, 4) and (19, 13) are its first and last pixels and catch a border that is off by
// one.
TEST_F(Drawing, NineGridKeepsCornersAndStretchesTheRest) {
    TestImage strip(6, 12, NineGridColor);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(24, 18));
    RECT dest = {2, 2, 22, 16};
    RECT margins = {2, 2, 2, 2};
    EXPECT_TRUE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, strip.ref(), &margins, 1, FALSE, 2, kDrawImageStretch));
    Pixels p = Picture(canvas);
    struct Probe {
        int x, y;
        DWORD want;
    } probes[] = {{2, 2, 0xFFFF0000},   {3, 3, 0xFFFF0000},   {21, 2, 0xFFFF0000},  {2, 15, 0xFFFF0000},
                  {21, 15, 0xFFFF0000}, {12, 2, 0xFF00FF00},  {12, 15, 0xFF00FF00}, {2, 9, 0xFF00FF00},
                  {21, 9, 0xFF00FF00},  {12, 9, 0xFF0000FF},  {4, 4, 0xFF0000FF},   {19, 13, 0xFF0000FF},
                  {1, 1, kNone},        {22, 16, kNone}};
    for (const Probe& pr : probes) EXPECT_EQ(pr.want, p.at(pr.x, pr.y)) << pr.x << "," << pr.y;
}

// The four frames get blue values 0x30, 0x60, 0x90 and 0xC0. Row 45, for instance, is in frame 2
// and gives 3 * 0x30 = 0x90.
DWORD FrameRowColor(int, int y) { return 0xFF000000u | static_cast<DWORD>((y / 20 + 1) * 0x30); }

// The destination has exactly the size of one frame and the margins are zero, so no scaling is
// involved. Checking the first and the last pixel shows a frame offset that is wrong by even one
// row, because a neighbouring frame's colour would appear.
TEST_F(Drawing, NineGridFramesOfAVerticalStrip) {
    TestImage strip(20, 80, FrameRowColor);  // four frames, 20 rows each
    RECT dest = {0, 0, 20, 20}, margins = {0, 0, 0, 0};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        CGfxCanvas canvas;
        ASSERT_TRUE(canvas.Create(20, 20));
        EXPECT_TRUE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, strip.ref(), &margins, frame, FALSE, 4, 16));
        Pixels p = Picture(canvas);
        EXPECT_EQ(FrameRowColor(0, frame * 20), p.at(0, 0));
        EXPECT_EQ(FrameRowColor(0, frame * 20), p.at(19, 19));
    }
    // A frame beyond the strip reads nothing outside the image.
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(20, 20));
    // Frame 4 would begin at row 80, just past the last row, and frame -1 at row -20. Both must be
    // refused before anything is drawn, which the untouched pixel at the end confirms.
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, strip.ref(), &margins, 4, FALSE, 4, 16));
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, strip.ref(), &margins, -1, FALSE, 4, 16));
    EXPECT_EQ(kNone, Picture(canvas).at(10, 10));
}

// In the first case left and right need 10 + 10 = 20 pixels but the destination is 15 wide, while
// top and bottom still fit. The probes use the middle of the dropped direction (column 7 of 15,
// then row 7 of 15), because the frame's red corners are stretched along with the rest and would
// show near the ends.
TEST_F(Drawing, NineGridLeavesTheCallersMarginsAlone) {
    // Margins too large for the destination in one direction are dropped for this paint
    // only: the edges and the centre then reach across that whole direction.
    struct Case {
        const char* name;
        RECT margins;
        RECT dest;
        POINT centre;  // a pixel that shows the centre once the margins are dropped
        POINT edge;    // a pixel that shows the edge the other margins still make
    } cases[] = {
        {"too narrow for left and right", {10, 2, 10, 2}, {0, 0, 15, 20}, {7, 10}, {7, 1}},
        {"too short for top and bottom", {2, 10, 2, 10}, {0, 0, 20, 15}, {10, 7}, {1, 7}},
    };
    TestImage strip(6, 12, NineGridColor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxCanvas canvas;
        ASSERT_TRUE(canvas.Create(20, 20));
        // The call gets a copy, so the table entry stays as the reference for the comparison after
        // it.
        RECT margins = c.margins;
        EXPECT_TRUE(CanvasDrawImageNineGrid(canvas.Handle(), &c.dest, strip.ref(), &margins, 1, FALSE, 2, 16));
        EXPECT_TRUE(EqualRect(&c.margins, &margins)) << "the caller's margins changed";
        Pixels p = Picture(canvas);
        EXPECT_EQ(0xFF0000FF, p.at(c.centre.x, c.centre.y));
        EXPECT_EQ(0xFF00FF00, p.at(c.edge.x, c.edge.y));
    }
}

// Each call breaks one condition and keeps the others valid: a destination of zero width, a strip
// of 0 frames, no image reference, and a reference with no handle. A frame count of 0 leaves no
// frame height to work out.
TEST_F(Drawing, NineGridRefusesWhatCannotBeDrawn) {
    TestImage strip(6, 12, NineGridColor);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(20, 20));
    RECT margins = {1, 1, 1, 1}, dest = {0, 0, 10, 10}, empty = {5, 5, 5, 10};
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &empty, strip.ref(), &margins, 0, FALSE, 2, 16));
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, strip.ref(), &margins, 0, FALSE, 0, 16));
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, nullptr, &margins, 0, FALSE, 2, 16));
    GfxImageRef none = {nullptr, kGfxImageBitmap};
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &dest, &none, &margins, 0, FALSE, 2, 16));
}

// Half-transparent black over white gives 255 * (255 - 128) / 255 = 127, or 0x7F, with 2 allowed
// either way for rounding. The result must stay opaque. The last fill shows that colours are
// blended and not copied: a copied clear colour would have left alpha 0 in the left half.
TEST_F(Drawing, FillBlendsAndCanvasCopiesToADeviceContext) {
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(8, 8));
    RectF all = {0, 0, 8, 8}, left = {0, 0, 4, 8};
    GfxColor white = 0xFFFFFFFF, halfBlack = 0x80000000, clear = 0;
    CanvasFillRect(canvas.Handle(), &all, &white, 1);
    CanvasFillRect(canvas.Handle(), &left, &halfBlack, 1);
    CanvasFillRect(canvas.Handle(), &left, &clear, 1);  // alpha 0 draws nothing
    Pixels p = Picture(canvas);
    EXPECT_EQ(0xFFFFFFFFu, p.at(6, 3));
    DWORD blended = p.at(1, 3);
    EXPECT_EQ(0xFFu, blended >> 24);
    EXPECT_NEAR(0x7F, static_cast<int>(blended & 0xFF), 2);
}

// A COLORREF keeps red in its lowest byte, so RGB(0x99, 0x66, 0x33) is 0x00336699. The conversion
// has to swap red and blue and set alpha to 0xFF, and c starts at 0 so that a missing alpha would
// show.
TEST(ColorRef, ToArgb) {
    GfxColor c = 0;
    ColorRefToArgb(&c, RGB(0x99, 0x66, 0x33));
    EXPECT_EQ(0xFF996633u, c);
}

// AlignRect reads the size of the box and replaces the container with the placed box. A 4x6 box in
// a container from (10, 20) to (20, 30) is centred at 10 + 3 = 13 across and 20 + 2 = 22 down, and
// aligned right and bottom it starts at 16 and 24. When centre and edge flags are both given,
// centre wins in both directions.
TEST(AlignRect, PlacesBoxes) {
    struct Case {
        int flags;
        RECT want;
    } cases[] = {{0, {10, 20, 14, 26}}, {kAlignHCenter, {13, 20, 17, 26}}, {kAlignRight, {16, 20, 20, 26}},
                 {kAlignVCenter, {10, 22, 14, 28}}, {kAlignBottom, {10, 24, 14, 30}},
                 {kAlignHCenter | kAlignRight | kAlignVCenter | kAlignBottom, {13, 22, 17, 28}}};
    RECT box = {0, 0, 4, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Declared inside the loop because each call overwrites it with the result.
        RECT container = {10, 20, 20, 30};
        EXPECT_TRUE(AlignRect(&box, &container, c.flags));
        EXPECT_TRUE(EqualRect(&c.want, &container));
        // A RectF holds position and size, not two corners, so the same container is written here
        // as 10, 20 with width 10 and height 10.
        RectF boxF = {0, 0, 4, 6}, containerF = {10, 20, 10, 10};
        EXPECT_TRUE(AlignRectF(&boxF, &containerF, c.flags));
        EXPECT_EQ(c.want.left, static_cast<LONG>(containerF.x));
        EXPECT_EQ(c.want.top, static_cast<LONG>(containerF.y));
        EXPECT_EQ(4.0f, containerF.width);
    }
    // AlignRectInside takes the container first and writes the result into the box, the other way
    // round from AlignRect. A box 12 wide does not fit into 10, so the call fails and leaves the
    // box empty.
    RECT container = {0, 0, 10, 10}, big = {0, 0, 12, 4}, small = {0, 0, 4, 4};
    EXPECT_FALSE(AlignRectInside(&container, &big, kAlignHCenter));
    EXPECT_TRUE(IsRectEmpty(&big));
    EXPECT_TRUE(AlignRectInside(&container, &small, kAlignRight | kAlignBottom));
    RECT placed = {6, 6, 10, 10};
    EXPECT_TRUE(EqualRect(&placed, &small));
}

// Conflicting flags are settled differently from AlignRect: right wins over centre, and bottom
// wins over vertical centre. An end ellipsis also wins over the word trimming that DT_WORDBREAK
// gives on its own. Each expected layout has kGfxTextNoWrap, even the ones for DT_WORDBREAK.
TEST(TextLayout, FromDrawTextFlags) {
    struct Case {
        UINT flags;
        GfxTextLayout want;  // format flags, text align, line align, trimming
    } cases[] = {
        {0x8024, {kGfxTextNoWrap, 0, 1, kGfxTrimEllipsisChar}},
        {0x8025, {kGfxTextNoWrap, 1, 1, kGfxTrimEllipsisChar}},
        {0x8026, {kGfxTextNoWrap, 2, 1, kGfxTrimEllipsisChar}},
        {0x8020, {kGfxTextNoWrap, 0, 0, kGfxTrimEllipsisChar}},
        {0x8028, {kGfxTextNoWrap, 0, 2, kGfxTrimEllipsisChar}},
        {0x124, {kGfxTextNoWrap | kGfxTextNoClip, 0, 1, kGfxTrimNone}},
        {DT_WORDBREAK, {kGfxTextNoWrap, 0, 0, kGfxTrimEllipsisWord}},
        {DT_PATH_ELLIPSIS | DT_RIGHT, {kGfxTextNoWrap, 2, 0, kGfxTrimEllipsisPath}},
        {DT_END_ELLIPSIS | DT_WORDBREAK, {kGfxTextNoWrap, 0, 0, kGfxTrimEllipsisChar}},
        {DT_RTLREADING | DT_CENTER | DT_RIGHT, {kGfxTextNoWrap | kGfxTextRightToLeft, 2, 0, kGfxTrimNone}},
        {DT_BOTTOM | DT_VCENTER, {kGfxTextNoWrap, 0, 2, kGfxTrimNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        GfxTextLayout l = TextLayoutFromDtFlags(c.flags);
        EXPECT_EQ(c.want.formatFlags, l.formatFlags);
        EXPECT_EQ(c.want.textAlign, l.textAlign);
        EXPECT_EQ(c.want.lineAlign, l.lineAlign);
        EXPECT_EQ(c.want.trimming, l.trimming);
    }
}

// Ink: pixels clearly darker than the white background, counted per area.
int InkIn(const Pixels& p, int x0, int y0, int x1, int y1) {
    // The right and bottom limits are exclusive. Looking at the blue byte is enough for black text
    // on white, and the limit of 0x80 skips the faint pixels of smoothed glyph edges.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((p.at(x, y) & 0xFF) < 0x80) ++n;
    return n;
}

class Text : public Drawing {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so the lines below
        // still run. Without the library CGfxFont::Create returns null, and the ASSERT then stops
        // the test here too.
        Drawing::SetUp();
        m_font = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 14.0f);
        ASSERT_NE(nullptr, m_font);
    }
    void TearDown() override { CGfxFont::Destroy(m_font); }
    Pixels Draw(const wchar_t* text, UINT flags, const CGfxFont* font, SIZE* size = nullptr) {
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(120, 40));
        RectF all = {0, 0, 120, 40};
        GfxColor white = 0xFFFFFFFF, black = 0xFF000000;
        // InkIn depends on this white background: an untouched pixel reads as 0, which would count
        // as ink.
        CanvasFillRect(canvas.Handle(), &all, &white, 1);
        RECT rect = {0, 0, 120, 40};
        EXPECT_TRUE(CanvasDrawText(canvas.Handle(), text, &rect, font, &black, flags, size, 0.0f));
        return Picture(canvas, L"text.png");
    }
    // Starts as null because gtest calls TearDown even when SetUp failed before a font was
    // created.
    CGfxFont* m_font = nullptr;
};

// The checked areas leave a gap between them, so the test depends on the side the text is on and
// not on exact glyph widths: left text must end before column 60, right text must begin after it,
// and bottom text must leave the top 15 rows empty.
TEST_F(Text, FlagsPlaceTheText) {
    Pixels left = Draw(L"Hi", DT_VCENTER | DT_SINGLELINE, m_font);
    Pixels right = Draw(L"Hi", DT_RIGHT | DT_VCENTER | DT_SINGLELINE, m_font);
    Pixels bottom = Draw(L"Hi", DT_BOTTOM | DT_SINGLELINE, m_font);
    EXPECT_GT(InkIn(left, 0, 0, 40, 40), 10);
    EXPECT_EQ(0, InkIn(left, 60, 0, 120, 40));
    EXPECT_GT(InkIn(right, 80, 0, 120, 40), 10);
    EXPECT_EQ(0, InkIn(right, 0, 0, 60, 40));
    EXPECT_EQ(0, InkIn(bottom, 0, 0, 120, 15));
    EXPECT_GT(InkIn(bottom, 0, 20, 120, 40), 10);
}

TEST_F(Text, MeasuresWhatItDraws) {
    SIZE wide = {}, narrow = {}, measured = {};
    Draw(L"WWWW", DT_SINGLELINE, m_font, &wide);
    Draw(L"ii", DT_SINGLELINE, m_font, &narrow);
    EXPECT_GT(wide.cx, narrow.cx * 2);
    EXPECT_GT(wide.cy, 10);
    CGfxCanvas canvas;
    // The canvas is narrower than the text on purpose: measuring must give the width found while
    // drawing on the larger canvas, not one cut to this size.
    ASSERT_TRUE(canvas.Create(10, 10));
    EXPECT_TRUE(CanvasMeasureText(canvas.Handle(), L"WWWW", m_font, &measured));
    EXPECT_EQ(wide.cx, measured.cx);
    EXPECT_FALSE(CanvasMeasureText(canvas.Handle(), nullptr, m_font, &measured));
    // The previous successful call left a width above 0 here, so reading 0 proves that the failed
    // call reset the size.
    EXPECT_EQ(0, measured.cx);
    EXPECT_FALSE(CanvasMeasureText(canvas.Handle(), L"x", nullptr, &measured));
}

// Text, font and colour are left out one at a time. The null size pointer is not what gets these
// calls refused, since drawing without one succeeds in Draw.
TEST_F(Text, RefusesMissingArguments) {
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(10, 10));
    RECT rect = {0, 0, 10, 10};
    GfxColor black = 0xFF000000;
    EXPECT_FALSE(CanvasDrawText(canvas.Handle(), nullptr, &rect, m_font, &black, 0, nullptr, 0));
    EXPECT_FALSE(CanvasDrawText(canvas.Handle(), L"x", &rect, nullptr, &black, 0, nullptr, 0));
    EXPECT_FALSE(CanvasDrawText(canvas.Handle(), L"x", &rect, m_font, nullptr, 0, nullptr, 0));
}

TEST_F(Text, ChineseTextRendersWithAFallbackFont) {
    CGfxFont* missing = CGfxFont::Create(L"No Such Font Family", kGfxFontBold, 20.0f);
    // An unknown family name must still produce a font object; finding glyphs for the text is then
    // left to the fallback.
    ASSERT_NE(nullptr, missing);
    Pixels zhong = Draw(L"\x4E2D", DT_SINGLELINE, missing);
    Pixels wen = Draw(L"\x6587", DT_SINGLELINE, missing);
    // The font can go before the checks, because both pictures already hold their own pixels.
    CGfxFont::Destroy(missing);
    int inkZhong = InkIn(zhong, 0, 0, 120, 40), inkWen = InkIn(wen, 0, 0, 120, 40);
    EXPECT_GT(inkZhong, 20);
    EXPECT_GT(inkWen, 20);
    // Missing glyphs would all draw the same box; real glyphs differ.
    EXPECT_NE(zhong.argb, wen.argb);
}

TEST_F(Text, TextOptionOutlinesTheGlyphs) {
    CGfxCanvas plain, outlined;
    ASSERT_TRUE(plain.Create(60, 30));
    ASSERT_TRUE(outlined.Create(60, 30));
    RECT rect = {0, 0, 60, 30};
    GfxColor black = 0xFF000000;
    EXPECT_TRUE(CanvasDrawText(plain.Handle(), L"I", &rect, m_font, &black, 0, nullptr, 0.0f));
    EXPECT_TRUE(CanvasDrawText(outlined.Handle(), L"I", &rect, m_font, &black, 0, nullptr, 3.0f));
    // The canvases are not painted white here, so the background stays transparent and alpha tells
    // glyph from background. InkIn would count every pixel.
    auto opaque = [](const Pixels& p) {
        int n = 0;
        for (DWORD c : p.argb) n += (c >> 24) > 0x80;
        return n;
    };
    EXPECT_GT(opaque(Picture(outlined, L"o.png")), opaque(Picture(plain, L"p.png")));
}

// Every operation without a library: nothing is called through a null entry point.
TEST(NoLibrary, EveryOperationIsHarmless) {
    // The library setting is shared by all tests in the process, so it must be restored at the
    // end. The checks up to that point are EXPECT, because a failing ASSERT would return early and
    // leave later tests without a library.
    SetGfxLibrary(nullptr);
    // A made-up non-null value: finding null after a create call then proves that the call wrote
    // to it. It is put back before each create call that follows.
    GfxHandle out = reinterpret_cast<GfxHandle>(1);
    RectF r = {0, 0, 5, 5};
    RECT ir = {0, 0, 5, 5};
    GfxColor color = 0xFF000000;
    float elements[6] = {};
    int delays[2] = {};
    auto reset = [&] { out = reinterpret_cast<GfxHandle>(1); };
    GfxCreateCanvas(&out, 5, 5, 0, 0);
    EXPECT_EQ(nullptr, out);
    GfxDestroyCanvas(nullptr);
    GfxDrawCanvasToDC(nullptr, nullptr, 0, 0, &ir);
    GfxGetTransform(nullptr, nullptr);
    GfxSetTransform(nullptr, nullptr);
    GfxSetClipRect(nullptr, &r, kGfxCombineReplace);
    GfxSetClipRegion(nullptr, nullptr, kGfxCombineReplace);
    GfxGetClip(nullptr, nullptr);
    GfxDrawLine(nullptr, 0, 0, 1, 1, &color, 1.0f);
    GfxDrawRect(nullptr, &r, &color, 1.0f);
    GfxFillRect(nullptr, &r, nullptr, 1);
    GfxDrawString(nullptr, L"x", 1, &r, nullptr, 0, 0, 0, nullptr, 12);
    // Filled with ones for the same reason, so that a zero width shows the bounds were really
    // cleared.
    RectF bounds = {1, 1, 1, 1};
    EXPECT_EQ(0.0f, GfxMeasureString(nullptr, L"x", 1, &bounds, nullptr, nullptr, 12));
    EXPECT_EQ(0.0f, bounds.width);
    GfxDrawImage(nullptr, nullptr, 0, 0, 3, nullptr);
    GfxDrawImageRect(nullptr, nullptr, &r, &r, 3, nullptr);
    reset();
    GfxCreatePaint(&out);
    EXPECT_EQ(nullptr, out);
    GfxDeletePaint(nullptr);
    GfxSetPaintColor(nullptr, color);
    GfxSetPaintArgb(nullptr, 1, 2, 3, 4);
    GfxSetTextAlign(nullptr, 1);
    GfxSetPaintOption(nullptr, 1);
    reset();
    GfxCreateTextOption(&out, 1.0f, 1, 0);
    EXPECT_EQ(nullptr, out);
    GfxSetPaintTextOption(nullptr, nullptr);
    GfxReleaseTextOption(nullptr);
    reset();
    GfxCreateMatrix(&out);
    EXPECT_EQ(nullptr, out);
    GfxDeleteMatrix(nullptr);
    GfxGetMatrixElements(nullptr, elements);
    GfxSetMatrixElements(nullptr, 1, 0, 0, 1, 0, 0);
    reset();
    GfxCreateRegion(&out);
    EXPECT_EQ(nullptr, out);
    reset();
    GfxCreateRegionRect(&r, &out);
    EXPECT_EQ(nullptr, out);
    GfxDeleteRegion(nullptr);
    GfxRegionOpRect(&r, nullptr, kGfxCombineUnion);
    bounds = RectF{1, 1, 1, 1};
    GfxGetRegionBounds(nullptr, &bounds);
    EXPECT_EQ(0.0f, bounds.x);
    reset();
    GfxCreateFont(&out, L"DejaVu Sans", 0);
    EXPECT_EQ(nullptr, out);
    GfxDeleteFont(nullptr);
    reset();
    GfxCreateFontVariant(nullptr, &out, 1);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0.0f, GfxGetFontHeight(nullptr));
    DWORD pixels[4] = {};
    reset();
    GfxCreateBitmapFromPixels(&out, 2, 2, 1, pixels);
    EXPECT_EQ(nullptr, out);
    GfxDeleteBitmap(nullptr, 1);
    EXPECT_FALSE(GfxSaveImageFile(nullptr, L"x.png", kGfxFormatPng, 1));
    EXPECT_EQ(0, GfxGetImageWidth(nullptr, 1));
    EXPECT_EQ(0, GfxGetImageHeight(nullptr, 1));
    EXPECT_FALSE(GfxImageIsInvalid(nullptr, 1));
    EXPECT_EQ(0, GfxGetFrameCount(nullptr, 2));
    GfxGetFrameDelays(nullptr, delays, 2, 2);
    EXPECT_EQ(0, GfxGetLoopCount(nullptr, 2));
    GfxSelectFrame(nullptr, 1, 2);
    reset();
    GfxGetFrameBitmap(nullptr, &out);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(nullptr, GfxAlloc(16));
    GfxFree(nullptr);

    // The routines over them draw nothing and report it.
    CGfxCanvas canvas;
    EXPECT_FALSE(canvas.Create(10, 10));
    EXPECT_EQ(nullptr, CGfxFont::Create(L"DejaVu Sans", 0, 12.0f));
    GfxImageRef image = {nullptr, kGfxImageMultiFrame};
    // TRUE does not mean that pixels were drawn: CanvasDrawImage reports success even with no
    // library and no image handle, while the nine-grid routine below returns FALSE for the same
    // image.
    EXPECT_TRUE(CanvasDrawImage(canvas.Handle(), &image, &ir, &ir, kDrawImageTile));
    EXPECT_FALSE(CanvasDrawImageNineGrid(canvas.Handle(), &ir, &image, &ir, 0, TRUE, 1, 16));
    EXPECT_NE(S_OK, CanvasSaveToPng(canvas, L"never.png"));

    // Back to the library for the other tests.
    SetGfxLibrary(LoadGfxLibrary());
    ASSERT_NE(nullptr, GetGfxLibrary());
    // Creating a real paint shows that the restored library is in use again, beyond its pointer
    // being set.
    GfxCreatePaint(&out);
    EXPECT_NE(nullptr, out);
    GfxDeletePaint(out);
}

}  // namespace
