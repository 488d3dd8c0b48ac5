// Window nodes of a render tree: where layout moves their windows, what they paint of their
// own background, parents painting what lies behind a child, and paints into a given DC.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "tests/graphics/SkinFixture.h"
#include "testsupport/SkinHostWindow.h"

using graphics_tests::Pixels;
using testing_support::SkinHostWindow;

namespace {

// A window position relative to its parent's client area.
POINT PlaceInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT p = {r.left, r.top};
    // GetWindowRect answers in screen coordinates, so the corner is mapped back into the parent's
    // client area.
    ScreenToClient(GetParent(window), &p);
    return p;
}

// The outer size, taken from the screen rectangle, so it includes any frame the window has.
SIZE WindowSize(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Red grows along x: the colour tells the column it was painted for.
DWORD Gradient(int x, int) { return 0xFF000000u | (static_cast<DWORD>(x) << 16) | 0x4080u; }

// Each test gets a fresh host of 300 x 200 with no parent window. The base SetUp runs first, and a
// host that cannot be created ends the set-up with a fatal failure, so the test body does not run.
class RenderWindows : public graphics_tests::SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        ASSERT_NE(nullptr, m_host.Create(nullptr, 300, 200));
    }
    SkinHostWindow m_host;
};

// Views and pictures have no window of their own, so their offsets add up to the nearest window
// above. "inView" lands at 100 + 10, 40 + 5 and "nested" also adds the picture's 3, giving 113,
// 48. At the declared size an anchored button stays at its declared offset.
TEST_F(RenderWindows, LayoutMovesAWindowNodeToItsOffsetInTheNearestWindow) {
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200">
        <view left="100" top="40" width="150" height="100">
            <picture left="3" top="3" width="100" height="60"><button id="nested" left="10" top="5" width="40" height="20"/></picture>
            <button id="inView" left="10" top="5" width="40" height="20"/>
        </view>
        <button id="direct" left="10" top="5" width="40" height="20"/>
        <button id="anchored" left="10" top="5" width="40" height="20" horizontalAlignment="right"/>
    </window>)"));
    struct Case {
        const char* id;
        POINT at;
    } cases[] = {{"inView", {110, 45}}, {"nested", {113, 48}}, {"direct", {10, 5}}, {"anchored", {10, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CSkinButton* button = m_host.Button(c.id);
        ASSERT_NE(nullptr, button);
        const POINT at = PlaceInParent(*button);
        EXPECT_EQ(c.at.x, at.x);
        EXPECT_EQ(c.at.y, at.y);
        EXPECT_EQ(40, WindowSize(*button).cx);
    }
    // Resizing the window is enough to lay the tree out again. The right margin is 300 - 10 - 40 =
    // 250, so x becomes 400 - 250 - 40 = 110.
    m_host.MoveWindow(0, 0, 400, 200);
    EXPECT_EQ(110, PlaceInParent(*m_host.Button("anchored")).x) << "the right margin stays as the window grows";
}

TEST_F(RenderWindows, StoringASizeMovesNothingUntilTheNextLayout) {
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200"><button id="b" left="10" top="5" width="40" height="20"/></window>)"));
    CSkinButton* button = m_host.Button("b");
    button->SetWidth(80);
    button->SetPos(30, 30);
    EXPECT_EQ(40, WindowSize(*button).cx);
    EXPECT_EQ(10, PlaceInParent(*button).x);
    // The same size as before still runs a layout, and that pass is what carries the stored width
    // and position to the window.
    m_host.SetSize(300, 200);
    EXPECT_EQ(80, WindowSize(*button).cx);
    EXPECT_EQ(30, PlaceInParent(*button).x);
}

// The offsets add up to 5 + 20 = 25, so the 30-pixel button covers 25 to 54 on both axes, and 24
// and 55 already show the white of the window.
TEST_F(RenderWindows, AWindowNodePaintsItsBackgroundFromItsOwnOrigin) {
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200" backgroundColor="#fff">
        <view left="5" top="5" width="200" height="100"><button id="b" left="20" top="20" width="30" height="30" backgroundColor="#00ff00"/></view>
    </window>)"));
    Pixels p = WindowPicture(m_host);
    EXPECT_EQ(0xFF00FF00u, p.at(26, 26)) << "the button's top-left corner";
    EXPECT_EQ(0xFF00FF00u, p.at(54, 54)) << "its bottom-right corner";
    EXPECT_EQ(0xFFFFFFFFu, p.at(24, 24));
    EXPECT_EQ(0xFFFFFFFFu, p.at(55, 55));
}

TEST_F(RenderWindows, AButtonOverAParentGradientShowsThePartOfTheGradientBehindIt) {
    WriteSkinImage(L"gradient.png", 256, 1, Gradient);
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200">
        <picture left="0" top="0" width="256" height="200" image="gradient.png" stretchMode="stretch"/>
        <button id="b" left="60" top="30" width="50" height="20"/>
    </window>)"));
    CSkinButton* button = m_host.Button("b");
    button->SetBitmapButtonExtendedStyle(kSkinButtonParentBackground);
    Pixels p = WindowPicture(m_host);
    // The picture is drawn at its natural width, so column x has red x. The samples are the
    // button's first column, one inside and its last, 60 + 50 - 1 = 109. A parent painting from
    // the button's corner would put red 0 at column 60.
    for (int x : {60, 85, 109}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Gradient(x, 0), p.at(x, 35));
    }
    button->SetBitmapButtonExtendedStyle(0);
    // The OR sets the alpha bits on the result, so the comparison is about colour and holds for
    // whatever alpha the empty canvas has.
    EXPECT_EQ(0xFF000000u, WindowPicture(m_host).at(85, 35) | 0xFF000000u)
        << "without the style the button's canvas starts empty";
}

TEST_F(RenderWindows, APaintIntoAGivenDcLeavesTheUpdateRegionAlone) {
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200" backgroundColor="#123456"/>)"));
    // Brings the window up to date first, so the region found at the end is the one invalidated on
    // the next line.
    ASSERT_NE(FALSE, m_host.UpdateWindow());
    InvalidateRect(m_host, nullptr, FALSE);
    Pixels p = WindowPicture(m_host);
    EXPECT_EQ(0xFF123456u, p.at(150, 100));
    RECT pending;
    // BeginPaint would validate the region and leave nothing to report. The FALSE asks for no
    // background erase, so the query itself changes nothing.
    EXPECT_TRUE(GetUpdateRect(m_host, &pending, FALSE)) << "no BeginPaint ran";
}

TEST_F(RenderWindows, DestroyingTheTreeDetachesWindowNodesAndDeletesTheRest) {
    ASSERT_TRUE(m_host.LoadSkin(R"(<window width="300" height="200"><view><button id="b" width="40" height="20"/></view></window>)"));
    CSkinButton* button = m_host.Button("b");
    // Shows the button was attached before, or the null after Destroy would prove nothing.
    ASSERT_NE(nullptr, button->ParentNode());
    // The qualified name selects the tree's Destroy, which empties the node tree. Button windows
    // are not the tree's to delete, so the pointer stays usable afterwards.
    m_host.Render::Destroy();
    EXPECT_EQ(nullptr, button->ParentNode());
    EXPECT_EQ(nullptr, m_host.FirstChild()) << "the window is its own root: only its children went";
    EXPECT_TRUE(button->IsWindow());
}

}  // namespace
