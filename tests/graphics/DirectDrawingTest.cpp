// The drawing stand-in writes fills, unscaled images and single-line text into a canvas's
// pixels itself instead of through GDI+. Each scene here is drawn both ways (the stand-in
// leaves everything to GDI+ on canvases made while TAMREL_VANTO_GDIPLUS is 1) and the two
// pictures must agree pixel for pixel.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxFont.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"

using graphics_tests::Pixels;
using testing_support::TempDir;

namespace {

// Every scene is laid out for this size, and the comparison loops run over it.
constexpr int kWidth = 160;
constexpr int kHeight = 48;

// Borrowed from the fixture, which creates these before a scene runs and frees them in TearDown; a
// scene must not delete them.
struct Tools {
    const CGfxFont* latin;
    const CGfxFont* cjk;
    const GfxImageRef* image;  // 12 x 10, translucent pixels
};

// Premultiplied pixels of every alpha, so the image composition is tried on each.
DWORD ImageColor(int x, int y) {
    // No channel may exceed alpha in a premultiplied pixel. x * 20 reaches 220 and y * 25 reaches
    // 225, both below 255, so the division keeps red and green under a. At (1, 1) alpha is 64, red
    // 5, green 6 and blue 32.
    const DWORD a = static_cast<DWORD>((x * 23 + y * 41) % 256);
    const DWORD r = a * static_cast<DWORD>(x * 20) / 255, g = a * static_cast<DWORD>(y * 25) / 255, b = a / 2;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Fill(GfxHandle canvas, float x, float y, float w, float h, GfxColor color, int blend) {
    const RectF r = {x, y, w, h};
    CanvasFillRect(canvas, &r, &color, blend);
}

// A translucent background of several alphas for whatever is drawn over it.
void Background(GfxHandle canvas) {
    // The bands start at x 40 and x 80, so a shape that runs from 10 to 110 crosses three
    // different backgrounds in each of its rows.
    Fill(canvas, 0, 0, kWidth, kHeight, 0xFF203040, 0);
    Fill(canvas, 40, 0, 40, kHeight, 0x80A0C0E0, 0);
    Fill(canvas, 80, 0, 40, kHeight, 0x10FFFFFF, 0);
}

void Text(GfxHandle canvas, const wchar_t* text, RECT rect, const CGfxFont* font, GfxColor color, UINT flags) {
    EXPECT_TRUE(CanvasDrawText(canvas, text, &rect, font, &color, flags, nullptr, 0.0f));
}

// draw runs twice, on two fresh canvases, and must do exactly the same both times; anything that
// varies between the runs would show as a difference.
struct Scene {
    const char* name;
    std::function<void(GfxHandle, const Tools&)> draw;
};

const Scene kScenes[] = {
    {"fills: opaque, translucent over translucent, replacing",
     [](GfxHandle c, const Tools&) {
         Background(c);
         Fill(c, 10, 5, 100, 20, 0xFFFF8000, 1);
         Fill(c, 30, 10, 100, 30, 0x60FF0080, 1);
         Fill(c, 50, 20, 20, 20, 0x40008000, 0);
         Fill(c, 130, 0, 30, 48, 0x00000000, 0);
         Fill(c, 135, 5, 20, 20, 0xC0FFFFFF, 1);
     }},
    {"fills under a clip and a whole-pixel shift",
     [](GfxHandle c, const Tools&) {
         Background(c);
         // Left 20, top 8, width 90, height 30. It is set before the shift and so stays at these
         // canvas pixels; set afterwards, it would move along with the fills.
         const RectF clip = {20, 8, 90, 30};
         GfxSetClipRect(c, &clip, kGfxCombineReplace);
         GfxHandle m = nullptr;
         GfxCreateMatrix(&m);
         // Moves by 7 right and 3 up. The first fill lands on x 7 to 77 and y -3 to 37, and the
         // clip leaves x 20 to 77 and y 8 to 37 of it.
         GfxSetMatrixElements(m, 1, 0, 0, 1, 7, -3);
         GfxSetTransform(c, m);
         Fill(c, 0, 0, 70, 40, 0xA0FFFF00, 1);
         Fill(c, 60, 10, 70, 40, 0xFF00FFFF, 1);
         GfxDeleteMatrix(m);
     }},
    {"unscaled images and parts of them, also cut by the clip",
     [](GfxHandle c, const Tools& t) {
         Background(c);
         // These are edges, not sizes. part and from both measure 8 x 6 and whole measures 12 x
         // 10, so nothing is scaled; a size that differed would leave the case this scene is for.
         RECT all = {0, 0, 12, 10}, whole = {3, 4, 15, 14}, part = {45, 20, 53, 26}, from = {2, 3, 10, 9};
         EXPECT_TRUE(CanvasDrawImage(c, t.image, &whole, &all, 0));
         EXPECT_TRUE(CanvasDrawImage(c, t.image, &part, &from, 0));
         // Covers x 84 to 90 inside an image drawn from 80 to 92, so only its columns 4 to 9
         // appear and both sides are cut.
         const RectF clip = {84, 0, 6, 48};
         GfxSetClipRect(c, &clip, kGfxCombineReplace);
         RECT cut = {80, 30, 92, 40};
         EXPECT_TRUE(CanvasDrawImage(c, t.image, &cut, &all, 0));
     }},
    {"text: alignments, translucent colours, a box too narrow",
     [](GfxHandle c, const Tools& t) {
         Background(c);
         Text(c, L"Night Train 14.9%", {0, 0, 160, 24}, t.latin, 0xFFFFFFFF, DT_SINGLELINE | DT_VCENTER);
         Text(c, L"743.0KB/S", {0, 24, 160, 48}, t.latin, 0x90FFE000, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
         Text(c, L"right", {0, 0, 156, 48}, t.latin, 0xFF00FF80, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
         // The box is 50 pixels wide and DT_NOCLIP is not given, so the text has to end at the
         // box's edge.
         Text(c, L"cut short here", {100, 0, 150, 20}, t.latin, 0xFFFFFFFF, DT_SINGLELINE);
     }},
    {"Chinese text, and text cut by a clip",
     [](GfxHandle c, const Tools& t) {
         Background(c);
         Text(c, L"\x4E0B\x8F7D\x8FDB\x5EA6 \x5269\x4F59\xFF1A 00:00:01", {4, 2, 160, 24}, t.cjk, 0xFFE0E0E0,
              DT_SINGLELINE);
         // The text starts at x 4 and the clip at x 30, so the cut can go through the middle of a
         // character.
         const RectF clip = {30, 26, 60, 14};
         GfxSetClipRect(c, &clip, kGfxCombineReplace);
         Text(c, L"\x6253\x5F00\x4E0B\x8F7D\x76EE\x5F55 MP4", {4, 24, 160, 48}, t.cjk, 0xFFFFFFFF, DT_SINGLELINE);
     }},
};

class DirectDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check, since every later step of the test draws through this library.
        ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
        m_latin = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 13.0f);
        m_cjk = CGfxFont::Create(L"\x5B8B\x4F53", kGfxFontRegular, 12.0f);
        ASSERT_NE(nullptr, m_latin);
        ASSERT_NE(nullptr, m_cjk);
        // Row by row from the top, the order in which the bitmap reads its 12 x 10 pixels.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) m_pixels.push_back(ImageColor(x, y));
        GfxCreateBitmapFromPixels(&m_image.handle, 12, 10, 1, m_pixels.data());
        m_image.kind = kGfxImageBitmap;
        ASSERT_NE(nullptr, m_image.handle);
    }
    void TearDown() override {
        // The variable belongs to the whole process, so it must not stay set for the tests that
        // follow.
        SetEnvironmentVariableW(L"TAMREL_VANTO_GDIPLUS", nullptr);
        GfxDeleteBitmap(m_image.handle, m_image.kind);
        CGfxFont::Destroy(m_latin);
        CGfxFont::Destroy(m_cjk);
    }
    Pixels Draw(const Scene& scene, bool gdiplusOnly, const wchar_t* file) {
        // A null value removes the variable. It needs to be set only while Create runs, because
        // the canvas settles its way of drawing there, and it is gone again before the scene is
        // drawn.
        SetEnvironmentVariableW(L"TAMREL_VANTO_GDIPLUS", gdiplusOnly ? L"1" : nullptr);
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(kWidth, kHeight));
        SetEnvironmentVariableW(L"TAMREL_VANTO_GDIPLUS", nullptr);
        scene.draw(canvas.Handle(), Tools{m_latin, m_cjk, &m_image});
        Pixels p;
        // Both ways of drawing pass through the same saving and reading, so a difference in the
        // result comes from the drawing.
        const std::wstring path = m_dir.File(file);
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p;
    }

    TempDir m_dir;
    CGfxFont* m_latin = nullptr;
    CGfxFont* m_cjk = nullptr;
    std::vector<DWORD> m_pixels;
    GfxImageRef m_image = {nullptr, 0};
};

TEST_F(DirectDrawing, EveryPixelIsTheOneGdiplusDraws) {
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        const Pixels direct = Draw(scene, false, L"direct.png");
        const Pixels gdiplus = Draw(scene, true, L"gdiplus.png");
        // Equal widths and equal pixel counts mean equal heights too. These checks are fatal
        // because the loops below index both pictures by the same coordinates.
        ASSERT_EQ(kWidth, direct.width);
        ASSERT_EQ(kWidth, gdiplus.width);
        ASSERT_EQ(direct.argb.size(), gdiplus.argb.size());
        int differing = 0, firstX = -1, firstY = -1;
        DWORD want = 0, got = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (direct.at(x, y) == gdiplus.at(x, y)) continue;
                // Counts every differing pixel but keeps the place and colours of the first one
                // only, for the message.
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                    want = gdiplus.at(x, y);
                    got = direct.at(x, y);
                }
            }
        }
        EXPECT_EQ(0, differing) << "first at " << firstX << "," << firstY << ": GDI+ " << std::hex << want
                                << ", direct " << got;
        // The scene drew something: a blank picture agrees with anything.
        int ink = 0;
        // Each pixel unlike the top left one adds 1. Counting in one picture is enough, as the
        // other has just been compared with it.
        for (DWORD c : direct.argb) ink += c != direct.argb[0];
        EXPECT_GT(ink, 100);
    }
}

}  // namespace
