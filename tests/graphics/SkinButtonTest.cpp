// The skinned button: its state frames and nine-grid margins read from pixels, its fill, the
// clicks its parent receives, its cursors and what its skin element sets.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/graphics/SkinFixture.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/SkinHostWindow.h"
#include "tests/support/TraceLines.h"

using graphics_tests::Pixels;
using testing_support::MessageRecorder;
using testing_support::RecordedMessage;
using testing_support::SkinHostWindow;

namespace {

// Each load of a single-button skin is expected to give its button this same first id; the click
// test compares against it after every reload.
constexpr UINT kButtonId = testing_support::kFirstSkinButtonId;

// A 60 x 120 strip of four 30-pixel frames; each pixel tells its column, its row in the
// frame and the frame.
DWORD StripPixel(int x, int y) {
    // For example y = 95 is row 5 of frame 3. The factors keep each channel within a byte: at most
    // 59 * 4 = 236, 29 * 8 = 232 and 3 * 60 + 30 = 210. Blue is at least 30, so no strip pixel
    // looks like an empty black canvas.
    const int frame = y / 30, row = y % 30;
    return 0xFF000000u | (static_cast<DWORD>(x * 4) << 16) | (static_cast<DWORD>(row * 8) << 8) |
           static_cast<DWORD>(frame * 60 + 30);
}
// The expected colour by frame and row: Source(2, 5, 3) is the strip's pixel at (5, 63).
DWORD Source(int frame, int x, int row) { return StripPixel(x, frame * 30 + row); }

// A monochrome 32 x 32 cursor file.
std::string CursorFileBytes() {
    std::string s;
    // Cursor files are little-endian: the low byte goes first, and dword below likewise writes its
    // low half first.
    auto word = [&](int v) { s.push_back(static_cast<char>(v & 0xFF)); s.push_back(static_cast<char>((v >> 8) & 0xFF)); };
    auto dword = [&](DWORD v) { word(static_cast<int>(v & 0xFFFF)); word(static_cast<int>(v >> 16)); };
    word(0); word(2); word(1);                             // a cursor directory of one image
    s.push_back(32); s.push_back(32); s.push_back(0); s.push_back(0);
    word(1); word(1);                                      // hot spot
    // The size of the image data, then its offset: a 40-byte header, 8 bytes of palette and two
    // bitmaps of 32 rows at 4 bytes each, starting after the 6-byte directory and its 16-byte
    // entry. Changing any part written below means changing this sum.
    dword(40 + 8 + 128 + 128); dword(6 + 16);
    // The header states height 64 for a 32-pixel cursor because the image and its mask are stacked
    // in one bitmap.
    dword(40); dword(32); dword(64); word(1); word(1); dword(0); dword(256); dword(0); dword(0); dword(2); dword(0);
    dword(0x000000); dword(0xFFFFFF);                      // palette
    for (int i = 0; i < 128; ++i) s.push_back(static_cast<char>(i < 64 ? 0xF0 : 0x0F));  // image
    s.append(128, '\0');                                   // mask: all opaque
    return s;
}

class SkinButtons : public graphics_tests::SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        WriteSkinImage(L"strip.png", 60, 120, StripPixel);
        // Shifted by 90 rows, this image equals the strip's fourth frame, so a button drawing it
        // shows the colours of frame 3.
        WriteSkinImage(L"single.png", 60, 30, [](int x, int y) { return StripPixel(x, y + 90); });
        // The strip with its colour bits inverted and its alpha kept, which makes a pixel of the
        // down image distinguishable from the same pixel of the strip.
        WriteSkinImage(L"down.png", 60, 120, [](int x, int y) { return StripPixel(x, y) ^ 0x00FFFFFFu; });
        ASSERT_NE(nullptr, m_host.Create(nullptr, 300, 200));
    }
    // One button at (10, 10), 100 x 50, from the attributes given.
    CSkinButton* Load(const std::string& attributes) {
        const std::string xml = R"(<window width="300" height="200"><button id="b" left="10" top="10" width="100" height="50" )" +
                                attributes + "/></window>";
        // EXPECT and not ASSERT, because an ASSERT cannot stand in a function that returns a
        // value. Callers should use the button of their latest Load, since each call loads a new
        // skin into the same host.
        EXPECT_TRUE(m_host.LoadSkin(xml.c_str()));
        return m_host.Button("b");
    }
    // The button's pixel at (x, y) of its client area.
    DWORD ButtonPixel(int x, int y) { return WindowPicture(m_host).at(10 + x, 10 + y); }
    SkinHostWindow m_host;
};

// These margins leave one column, 30, and one row, 15, to stretch. In a 100 x 50 button that
// column fills 30 to 70 and that row 15 to 35. Beyond them the source is a plain shift: (71, 36)
// comes from (71 - 40, 36 - 20) = (31, 16).
TEST_F(SkinButtons, AFourFrameStripKeepsItsCornersAndStretchesOnlyItsMiddle) {
    Load(R"(image="strip.png")");
    // Margins of a 60 x 30 frame: left 30, right 29, top 15, bottom 14.
    struct Case {
        POINT at;
        POINT source;
    } cases[] = {{{0, 0}, {0, 0}},     {{29, 14}, {29, 14}}, {{99, 49}, {59, 29}}, {{71, 36}, {31, 16}},
                 {{50, 5}, {30, 5}},   {{70, 20}, {30, 15}}, {{30, 40}, {30, 20}}, {{5, 25}, {5, 15}}};
    Pixels p = WindowPicture(m_host);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(Source(0, c.source.x, c.source.y), p.at(10 + c.at.x, 10 + c.at.y));
    }
}

TEST_F(SkinButtons, TheNoMarginsStyleStretchesTheWholeFrame) {
    CSkinButton* button = Load(R"(image="strip.png")");
    button->SetBitmapButtonExtendedStyle(kSkinButtonNoMargins);
    // Without margins the whole frame scales by 60 / 100 and 30 / 50, so (20, 10) comes from (12,
    // 6), and the last pixel still comes from the frame's last.
    EXPECT_EQ(Source(0, 12, 6), ButtonPixel(20, 10));
    EXPECT_EQ(Source(0, 59, 29), ButtonPixel(99, 49));
}

// The frames are normal, focused or hovered, pressed, disabled. Focus wins over disabled, and in
// hover mode the mouse picks frame 1 while focus does not. A checked button takes its frames from
// the down image, with the focus choosing among them in the same way.
TEST_F(SkinButtons, TheStateChoosesTheFrame) {
    struct Case {
        const char* name;
        const char* attributes;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*setUp)(CSkinButton&);
        int frame;
        const wchar_t* image;  // the image the frame comes from
    } cases[] = {
        {"normal", R"(image="strip.png")", [](CSkinButton&) {}, 0, L"strip"},
        {"focused", R"(image="strip.png")", [](CSkinButton& b) { b.SetFocus(); }, 1, L"strip"},
        {"pressed", R"(image="strip.png")",
         [](CSkinButton& b) { SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, 2, L"strip"},
        {"disabled", R"(image="strip.png")", [](CSkinButton& b) { b.EnableWindow(FALSE); }, 3, L"strip"},
        {"disabled and focused", R"(image="strip.png")",
         [](CSkinButton& b) {
             b.SetFocus();
             b.EnableWindow(FALSE);
             // Sent by hand after the button is disabled, so the focused state is set last,
             // whatever disabling did to it.
             SendMessageW(b, WM_SETFOCUS, 0, 0);
         },
         1, L"strip"},
        {"hover mode, mouse over", R"(image="strip.png")",
         [](CSkinButton& b) {
             b.SetBitmapButtonExtendedStyle(BMPBTN_HOVER);
             SendMessageW(b, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
         },
         1, L"strip"},
        {"hover mode, focused", R"(image="strip.png")",
         [](CSkinButton& b) {
             b.SetBitmapButtonExtendedStyle(BMPBTN_HOVER);
             b.SetFocus();
         },
         0, L"strip"},
        {"single frame, pressed", R"(image="single.png" normalImageMultiState="false")",
         [](CSkinButton& b) { SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, 3, L"strip"},
        {"down state", R"(image="strip.png" downImage="down.png")",
         [](CSkinButton& b) { SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0); }, 0, L"down"},
        {"down state, focused", R"(image="strip.png" downImage="down.png")",
         [](CSkinButton& b) {
             SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
             b.SetFocus();
         },
         1, L"down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButton* button = Load(c.attributes);
        ASSERT_NE(nullptr, button);
        // A new button is in hover mode; the cases choose their mode themselves.
        EXPECT_EQ(BMPBTN_HOVER | BMPBTN_AUTOSIZE, button->GetBitmapButtonExtendedStyle());
        button->SetBitmapButtonExtendedStyle(0);
        c.setUp(*button);
        // The corner pixel lies inside the margins and is copied unscaled, so its blue value names
        // the frame: 30, 90, 150 or 210.
        DWORD expect = Source(c.frame, 0, 0);
        if (std::wstring(c.image) == L"down") expect ^= 0x00FFFFFFu;
        EXPECT_EQ(expect, ButtonPixel(0, 0));
        // Some cases leave the mouse captured or the focus on the button; both are given up here
        // so that the next case starts from neither.
        ReleaseCapture();
        SetFocus(nullptr);
    }
}

// The multi-state attribute of the normal image must not reach the down image. Single.png is drawn
// whole and shows row 90 of the strip, while the checked and focused button still picks frame 1
// out of four.
TEST_F(SkinButtons, MultiStateSettingsAreEachTheirOwn) {
    Load(R"(image="single.png" downImage="strip.png" normalImageMultiState="false")");
    CSkinButton* button = m_host.Button("b");
    button->SetBitmapButtonExtendedStyle(0);
    EXPECT_EQ(StripPixel(0, 90), ButtonPixel(0, 0)) << "one frame, the whole image";
    SendMessageW(*button, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(BST_CHECKED, SendMessageW(*button, BM_GETCHECK, 0, 0));
    button->SetFocus();
    EXPECT_EQ(Source(1, 0, 0), ButtonPixel(0, 0)) << "the down image is still a strip of four";
}

TEST_F(SkinButtons, TheFillStyleFillsOpaqueWithTheOwnersColour) {
    CSkinButton* button = Load("");
    button->SetBitmapButtonExtendedStyle(kSkinButtonFillBackground);
    // RGB keeps red in its low byte while the pixels read back have it in bits 16 to 23, so red is
    // expected as 0xFFFF0000, with full alpha.
    button->SetFillColor(RGB(255, 0, 0));
    EXPECT_EQ(0xFFFF0000u, ButtonPixel(50, 25));
    button->SetBitmapButtonExtendedStyle(0);
    EXPECT_EQ(0xFF000000u, ButtonPixel(50, 25)) << "an empty canvas shows black";
}

TEST_F(SkinButtons, TheParentReceivesOneCommandPerClick) {
    using Step = std::vector<UINT>;  // the mouse messages sent, in order, all at (5, 5) unless outside
    // Markers for the table alone: the loop below turns them into real mouse messages at the right
    // place and does not send these values themselves.
    constexpr UINT kUpOutside = WM_APP;
    constexpr UINT kMoveOutside = WM_APP + 1, kMoveInside = WM_APP + 2;
    struct Case {
        const char* name;
        DWORD style;
        Step mouse;
        // Windows replaces the second press of a double click with WM_LBUTTONDBLCLK. That pair
        // adds no command of its own, so the whole sequence counts 1, with the command on the
        // press or on the release.
        size_t commands;
    } cases[] = {
        {"click", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"released outside", 0, {WM_LBUTTONDOWN, kUpOutside}, 0},
        {"dragged out and released outside", 0, {WM_LBUTTONDOWN, kMoveOutside, kUpOutside}, 0},
        {"dragged out and back in", 0, {WM_LBUTTONDOWN, kMoveOutside, kMoveInside, WM_LBUTTONUP}, 1},
        {"dragged out, released over it", 0, {WM_LBUTTONDOWN, kMoveOutside, WM_LBUTTONUP}, 1},
        {"release without a press", 0, {WM_LBUTTONUP}, 0},
        {"double click", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1},
        {"command on down", kSkinButtonCommandOnDown, {WM_LBUTTONDOWN}, 1},
        {"command on down, released", kSkinButtonCommandOnDown, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"command on down, double click", kSkinButtonCommandOnDown,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1},
        {"capture on down", kSkinButtonCaptureOnDown, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"capture on down, released outside", kSkinButtonCaptureOnDown, {WM_LBUTTONDOWN, kUpOutside}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButton* button = Load(R"(image="strip.png")");
        button->SetBitmapButtonExtendedStyle(c.style);
        // Created after the skin is loaded and anew for each case, so it holds the commands of
        // this case's mouse messages alone.
        MessageRecorder parent(m_host, {WM_COMMAND});
        for (UINT m : c.mouse) {
            // The cast packs -20 into the low 16 bits of the parameter; read back as a signed
            // coordinate it lies left of the button.
            const LPARAM inside = MAKELPARAM(5, 5), outside = MAKELPARAM(static_cast<WORD>(-20), 5);
            if (m == kUpOutside) SendMessageW(*button, WM_LBUTTONUP, 0, outside);
            else if (m == kMoveOutside) SendMessageW(*button, WM_MOUSEMOVE, MK_LBUTTON, outside);
            else if (m == kMoveInside) SendMessageW(*button, WM_MOUSEMOVE, MK_LBUTTON, inside);
            else SendMessageW(*button, m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, inside);
        }
        // The parentheses ask for that many copies of one record. A count of 0 gives an empty
        // list, which also fails on a command that should not have come.
        const std::vector<RecordedMessage> expect(c.commands, RecordedMessage{WM_COMMAND, BN_CLICKED, kButtonId});
        EXPECT_EQ(expect, parent.records());
        EXPECT_NE(*button, GetCapture()) << "the mouse is free again";
    }
}

TEST_F(SkinButtons, CursorsComeFromKeywordsOrFromFilesOfTheSkinFolder) {
    ASSERT_TRUE(testing_support::WriteFileBytes(m_skin.File(L"arrow.cur"), CursorFileBytes()));
    // Two levels above the skin folder, where "..\..\" would reach.
    testing_support::TempDir outside;
    const std::wstring skin = outside.File(L"a");
    CreateDirectoryW(skin.c_str(), nullptr);
    CreateDirectoryW((skin + L"\\skin").c_str(), nullptr);
    // The file really exists where the relative path leads, so the refusal is due to the path and
    // not to a missing file.
    ASSERT_TRUE(testing_support::WriteFileBytes(outside.File(L"x.cur"), CursorFileBytes()));
    struct Case {
        const char* cursor;
        const wchar_t* skinFolder;  // null: the fixture's
        int kind;                   // 0 none, 1 the system cursor below, 2 from a file
        LPCWSTR system;
        const wchar_t* log;
    } cases[] = {
        {"Hand", nullptr, 1, IDC_HAND, nullptr},
        {"sizewe", nullptr, 1, IDC_SIZEWE, nullptr},
        {"system", nullptr, 1, IDC_APPSTARTING, nullptr},
        {"arrow.cur", nullptr, 2, nullptr, nullptr},
        {"missing.cur", nullptr, 0, nullptr, L"does not load"},
        {"..\\..\\x.cur", L"a\\skin", 0, nullptr, L"not a file of the skin folder"},
        {"C:\\windows\\x.cur", nullptr, 0, nullptr, L"not a file of the skin folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        const std::wstring folder = c.skinFolder ? outside.File(c.skinFolder) : m_skin.path();
        // Set before Load, because the cursor name is resolved against this folder. Cases with no
        // folder of their own set the fixture's again, which undoes the change an earlier case
        // made.
        CSkinImageCache::GetInstance()->SetSkinPath(folder.c_str());
        testing_support::TraceLines log;
        CSkinButton* button = Load(std::string("cursor=\"") + c.cursor + "\"");
        // Clears the cursor, so what GetCursor reports below was set by the button's handling of
        // WM_SETCURSOR and is not left over from the previous case.
        SetCursor(nullptr);
        const LRESULT set = SendMessageW(*button, WM_SETCURSOR, reinterpret_cast<WPARAM>(button->m_hWnd),
                                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // A non-zero answer means the button chose the cursor itself; with none loaded the message
        // must come back as 0.
        EXPECT_EQ(c.kind != 0, set != 0);
        HCURSOR shown = GetCursor();
        if (c.kind == 1) {
            EXPECT_EQ(LoadCursorW(nullptr, c.system), shown);
        }
        // The handle of a cursor made from a file is not known in advance, so the test can check
        // just that there is one and that it is not the default arrow.
        if (c.kind == 2) {
            EXPECT_NE(nullptr, shown);
            EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), shown);
        }
        if (c.log) {
            EXPECT_TRUE(log.Has({c.log}));
        }
    }
}

TEST_F(SkinButtons, OnlyCursorsLoadedFromFilesAreDestroyedWithTheButton) {
    ASSERT_TRUE(testing_support::WriteFileBytes(m_skin.File(L"arrow.cur"), CursorFileBytes()));
    HCURSOR fromFile = nullptr;
    {
        // The inner scope ends the host's life, and its buttons' with it, before the handles are
        // tested again.
        SkinHostWindow host;
        ASSERT_NE(nullptr, host.Create(nullptr, 100, 100));
        ASSERT_TRUE(host.LoadSkin(R"(<window><button id="f" cursor="arrow.cur"/><button id="h" cursor="hand"/></window>)"));
        // The button does not hand out its cursor, so the test lets it set the cursor and reads
        // the handle back.
        SendMessageW(*host.Button("f"), WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        fromFile = GetCursor();
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(fromFile, &info));
        // GetIconInfo creates new bitmaps that belong to the caller. A monochrome cursor has no
        // colour bitmap, hence the check on the next line.
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        // Another cursor is shown before the host goes, because a cursor must not be destroyed
        // while it is in use.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    ICONINFO info = {};
    // Querying the old handle fails once the cursor is destroyed, which is how the test sees that
    // it went.
    EXPECT_FALSE(GetIconInfo(fromFile, &info)) << "the file cursor went with its button";
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    EXPECT_TRUE(GetIconInfo(hand, &info)) << "the shared hand cursor stays";
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
}

// Hiding applies to the window and to its node alike, and a hidden button still receives its
// declared size. In the second load "yes" is not the word "false", so the button is shown.
TEST_F(SkinButtons, TheSkinElementSetsVisibilityAndSize) {
    CSkinButton* button = Load(R"(visible="false" image="strip.png")");
    EXPECT_FALSE(button->IsWindowVisible());
    EXPECT_FALSE(button->IsVisible());
    RECT r;
    button->GetClientRect(&r);
    EXPECT_EQ(100, r.right);
    EXPECT_EQ(50, r.bottom);
    EXPECT_EQ(100, button->GetWidth()) << "the node follows its window's size";
    button = Load(R"(visible="yes")");
    EXPECT_TRUE(button->IsWindowVisible());
}

}  // namespace
