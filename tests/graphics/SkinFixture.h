#pragma once
// A skin folder of the test's own behind the skin manager stand-in, and pictures of what a
// render tree or a window paints, for the tests of the render tree and the skinned button.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GfxCanvas.h"
#include "graphics/GfxLibrary.h"
#include "graphics/Render.h"
#include "graphics/SkinImageCache.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/host/TimerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"
#include "testsupport/WindowPicture.h"

namespace graphics_tests {

class SkinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, host_standins::RegisterTimerComponent());
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
        CSkinImageCache::GetInstance()->SetSkinPath(m_skin.path().c_str());
    }
    void TearDown() override {
        CSkinImageCache::GetInstance()->ClearCache();
        UbexShutdown();
    }
    // An image file of the skin folder, pixel by pixel from color(x, y).
    template <class F>
    void WriteSkinImage(const wchar_t* name, int width, int height, F&& color) {
        Pixels p;
        p.width = width;
        p.height = height;
        p.argb.resize(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p.argb[static_cast<size_t>(y * width + x)] = color(x, y);
        ASSERT_TRUE(WriteImageFile(m_skin.File(name), p, L"image/png"));
    }
    // What the tree paints onto a fresh canvas of width x height.
    Pixels PaintTree(Render& render, int width, int height) {
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(width, height));
        render.Paint(&canvas);
        std::wstring path = m_out.File(L"tree.png");
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        Pixels p;
        EXPECT_TRUE(ReadImagePixels(path, &p));
        return p;
    }
    // A picture of a window and its children, through a PNG file as the demo writes them.
    Pixels WindowPicture(HWND window) {
        std::wstring path = m_out.File(L"window.png");
        EXPECT_EQ(S_OK, testing_support::SaveWindowPicture(window, path));
        Pixels p;
        EXPECT_TRUE(ReadImagePixels(path, &p));
        return p;
    }

    testing_support::TempDir m_skin;
    testing_support::TempDir m_out;
};

}  // namespace graphics_tests
