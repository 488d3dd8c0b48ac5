// An opaque picture drawn as the fills of its flat areas must show what drawing the picture
// itself shows, pixel for pixel, over any background and within any clip; a picture the
// fills cannot stand for is refused.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "graphics/SolidRects.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"

using graphics_tests::Pixels;
using testing_support::TempDir;

namespace {

constexpr int kCanvasWidth = 64;
constexpr int kCanvasHeight = 40;

struct Picture {
    int width;
    int height;
    std::vector<DWORD> pixels;  // premultiplied, top-down
};

Picture Make(int width, int height, DWORD (*color)(int, int)) {
    Picture p{width, height, std::vector<DWORD>(static_cast<size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels[static_cast<size_t>(y * width + x)] = color(x, y);
    return p;
}

// A row background stretched from a narrow strip: a light left part, a dark rest.
DWORD TwoTone(int x, int) { return x < 9 ? 0xFF3C7CD8 : 0xFF2E4A70; }
// Bands down the picture, each row its own colour but for a repeated pair.
DWORD Bands(int, int y) { return y == 3 || y == 4 ? 0xFF101010 : 0xFF000000u | static_cast<DWORD>(y * 0x0A0B0C); }
// Blocks that change along both directions, with rows that repeat and rows that do not.
DWORD Blocks(int x, int y) { return ((x / 5 + y / 3) & 1) ? 0xFFF0E0D0 : 0xFF102030; }
DWORD Flat(int, int) { return 0xFF808000; }

class SolidRects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test"; }

    // What is under the picture: opaque, half transparent and clear parts.
    static void Background(GfxHandle canvas) {
        const RectF all{0, 0, kCanvasWidth, kCanvasHeight};
        const RectF half{20, 0, 20, kCanvasHeight};
        const GfxColor under = 0xFF336699, translucent = 0x80C0A000;
        CanvasFillRect(canvas, &all, &under, 0);
        CanvasFillRect(canvas, &half, &translucent, 0);
        const RectF clear{40, 0, 10, kCanvasHeight};
        const GfxColor none = 0;
        CanvasFillRect(canvas, &clear, &none, 0);
    }
    Pixels Read(const CGfxCanvas& canvas, const wchar_t* name) {
        Pixels p;
        const std::wstring path = m_dir.File(name);
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p;
    }
    // The picture at (x, y) both ways, under the clip (none: the whole canvas); the number of
    // pixels that differ.
    int Differing(const Picture& picture, const CSolidRects& solid, int x, int y, const RectF* clip) {
        CGfxCanvas fills, drawn;
        EXPECT_TRUE(fills.Create(kCanvasWidth, kCanvasHeight));
        EXPECT_TRUE(drawn.Create(kCanvasWidth, kCanvasHeight));
        Background(fills.Handle());
        Background(drawn.Handle());
        if (clip) {
            GfxSetClipRect(fills.Handle(), clip, kGfxCombineReplace);
            GfxSetClipRect(drawn.Handle(), clip, kGfxCombineReplace);
        }
        EXPECT_TRUE(solid.Draw(fills.Handle(), x, y));
        std::vector<DWORD> pixels = picture.pixels;
        GfxImageRef ref{nullptr, kGfxImageBitmap};
        GfxCreateBitmapFromPixels(&ref.handle, picture.width, picture.height, 1, pixels.data());
        EXPECT_NE(nullptr, ref.handle);
        EXPECT_TRUE(CanvasDrawImageAt(drawn.Handle(), &ref, x, y, 1));
        GfxDeleteBitmap(ref.handle, ref.kind);
        const Pixels a = Read(fills, L"fills.png");
        const Pixels b = Read(drawn, L"drawn.png");
        EXPECT_EQ(b.argb.size(), a.argb.size());
        int differing = 0;
        for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i) differing += a.argb[i] != b.argb[i];
        return differing;
    }
    TempDir m_dir;
};

TEST_F(SolidRects, FillsShowWhatThePictureShows) {
    const struct {
        const char* name;
        Picture picture;
        size_t budget;  // the fewest areas the picture has, when rows alike are taken together
    } cases[] = {
        {"two tones side by side", Make(48, 12, TwoTone), 2},
        {"bands down the picture", Make(30, 8, Bands), 7},
        {"blocks", Make(23, 9, Blocks), 15},
        {"one colour", Make(5, 5, Flat), 1},
    };
    const RectF cut{12, 6, 30, 20};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSolidRects solid;
        ASSERT_TRUE(solid.Build(c.picture.pixels.data(), c.picture.width, c.picture.height, c.budget));
        EXPECT_EQ(0, Differing(c.picture, solid, 7, 5, nullptr));
        EXPECT_EQ(0, Differing(c.picture, solid, 7, 5, &cut)) << "within a clip that cuts the picture";
        EXPECT_EQ(0, Differing(c.picture, solid, 0, 0, &cut));
    }
}

TEST_F(SolidRects, PicturesTheFillsCannotStandForAreRefused) {
    Picture seeThrough = Make(20, 6, TwoTone);
    seeThrough.pixels[static_cast<size_t>(3 * 20 + 15)] = 0x80171738;  // half transparent: it must blend
    Picture blocks = Make(23, 9, Blocks);
    const struct {
        const char* name;
        const Picture& picture;
        size_t budget;
    } cases[] = {
        {"a pixel not wholly opaque", seeThrough, 100},
        {"more areas than allowed", blocks, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSolidRects solid;
        ASSERT_TRUE(solid.Build(Make(4, 4, Flat).pixels.data(), 4, 4, 4));
        EXPECT_FALSE(solid.Build(c.picture.pixels.data(), c.picture.width, c.picture.height, c.budget));
        EXPECT_TRUE(solid.Empty()) << "nothing of the picture before is kept";
        CGfxCanvas canvas;
        ASSERT_TRUE(canvas.Create(kCanvasWidth, kCanvasHeight));
        EXPECT_FALSE(solid.Draw(canvas.Handle(), 0, 0));
    }
    CSolidRects none;
    EXPECT_FALSE(none.Build(nullptr, 4, 4, 10));
    EXPECT_FALSE(none.Build(Make(4, 4, Flat).pixels.data(), 0, 4, 10));
}

}  // namespace
