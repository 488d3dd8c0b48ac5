// File names from hostile skins: every name a skin gives reaches files of the skin folder
// only, a refusal or a failed load is logged once, and a skin of endless elements is cut.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"
#include "graphics/Render.h"
#include "graphics/SkinFileName.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"

using testing_support::TempDir;
using testing_support::TraceLines;

namespace {

// Checks a skin's file names at two depths: first the name test by itself over a table, then real
// loads and paints against a folder tree where a climbing or absolute name would hit an existing
// image. The fixture builds that tree, registers its inner folder as the skin and points the
// shared image cache at it. The colour of one painted pixel then tells which file was reached,
// while the captured log shows how often a fault was reported.
constexpr DWORD kInside = 0xFF00C000;   // the skin's own image
constexpr DWORD kOutside = 0xFFE00000;  // files a hostile name would reach

// Counts lines, not hits: a line that holds the part twice adds 1, and an empty part would match
// any line.
size_t LinesWith(const TraceLines& log, const std::wstring& part) {
    size_t n = 0;
    for (const std::wstring& line : log.lines()) n += line.find(part) != std::wstring::npos ? 1 : 0;
    return n;
}

// Dots are judged by whole path component: a..b and x..png pass, while "..", "..." and mixes of
// dots and blanks are refused. One leading separator passes as the skin folder's root; two are
// refused.
TEST(SkinFileNames, OnlyNamesThatStayInsideTheFolderPass) {
    const struct {
        const wchar_t* name;
        bool inside;
    } cases[] = {
        {L"x.png", true},
        {L"download\\state_wait.png", true},
        {L"\\batdownload\\bat_check.png", true},  // from the skin folder's root
        {L"download/x.png", true},
        {L".\\x.png", true},
        {L"a..b\\x..png", true},
        {L"", false},
        {L"\\", false},
        {L"..\\..\\outside\\x.png", false},
        {L"download\\..\\..\\..\\x.png", false},
        {L"download\\..\\x.png", false},  // inside, but no name climbs
        {L"..", false},
        {L"download\\..", false},
        {L"../x.png", false},
        {L"download\\...\\x.png", false},
        {L"download\\.. \\x.png", false},
        {L"download\\. .\\x.png", false},
        {L"C:\\windows\\x.png", false},
        {L"C:x.png", false},
        {L"\\\\server\\share\\x.png", false},
        {L"//server/share/x.png", false},
        {L"\\\\?\\C:\\x.png", false},
        {L"\\\\.\\pipe\\x", false},
        {L"\\\\x.png", false},
        {L"x.png:hidden", false},
        {L"down\x01load\\x.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << '"');
        EXPECT_EQ(c.inside, SkinFileNameIsInside(c.name));
    }
    EXPECT_FALSE(SkinFileNameIsInside(nullptr));
}

// A skin folder two levels below a folder where files lie that "..\.." and absolute names
// would reach.
class HostileSkins : public ::testing::Test {
protected:
    // CreateDirectoryW makes one level at a time, so skins comes before hostile and hostile before
    // download.
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary());
        m_skin = m_root.File(L"skins\\hostile");
        CreateDirectoryW(m_root.File(L"skins").c_str(), nullptr);
        CreateDirectoryW(m_skin.c_str(), nullptr);
        CreateDirectoryW((m_skin + L"\\download").c_str(), nullptr);
        CreateDirectoryW(m_root.File(L"outside").c_str(), nullptr);
        ASSERT_TRUE(WriteImage(m_skin + L"\\download\\own.png", kInside));
        // Real targets for the climbs: from skins\hostile, ..\..\outside\x.png ends here, and
        // download\..\..\..\x.png climbs three levels to the x.png of the root. An escape would
        // therefore load and paint kOutside, not just fail.
        ASSERT_TRUE(WriteImage(m_root.File(L"outside\\x.png"), kOutside));
        ASSERT_TRUE(WriteImage(m_root.File(L"x.png"), kOutside));
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.c_str()));
        CSkinImageCache::GetInstance()->SetSkinPath(m_skin.c_str());
    }
    // The cache is a single shared instance, so it is emptied between tests, and while Ubex is
    // still running.
    void TearDown() override {
        CSkinImageCache::GetInstance()->ClearCache();
        UbexShutdown();
    }
    static bool WriteImage(const std::wstring& path, DWORD argb) {
        return graphics_tests::WriteImageFile(path, graphics_tests::SolidPixels(4, 4, argb), L"image/png");
    }
    // What a render tree of one stretched picture of the image shows in its middle.
    DWORD PictureShows(const std::wstring& image) {
        // Each call builds a new tree, so what is remembered between calls lives outside it. The
        // name goes into the XML unescaped and must hold no quote, ampersand or less-than sign. A
        // picture without an image leaves the clear canvas, read back as 0.
        Render render;
        const std::string xml = "<view><picture left=\"0\" top=\"0\" width=\"8\" height=\"8\" stretchMode=\"stretch\" image=\"" + Utf8(image) + "\"/></view>";
        EXPECT_TRUE(render.LoadFromString(xml.c_str()));
        render.SetSize(8, 8);
        CGfxCanvas canvas;
        EXPECT_TRUE(canvas.Create(8, 8));
        render.Paint(&canvas);
        const std::wstring path = m_out.File(L"shown.png");
        EXPECT_EQ(S_OK, CanvasSaveToPng(canvas, path.c_str()));
        graphics_tests::Pixels p;
        EXPECT_TRUE(graphics_tests::ReadImagePixels(path, &p));
        return p.argb.empty() ? 0 : p.at(4, 4);
    }
    static std::string Utf8(const std::wstring& s) {
        // With length -1 the count includes the terminator: own.png gives n = 8 and a string of 7.
        // Empty input gives n = 1 and a failure 0, and both return an empty string.
        const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string out(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, &out[0], n, nullptr, nullptr);
        return out;
    }
    TempDir m_root, m_out;
    std::wstring m_skin;  // m_root\skins\hostile
};

TEST_F(HostileSkins, ImageNamesReachOnlyTheSkinFolderAndEachFailureIsLoggedOnce) {
    const std::wstring outsideFile = m_root.File(L"outside\\x.png");
    const struct {
        std::wstring name;
        bool loads;
        const wchar_t* log;  // part of the one line expected for it, null none
    } cases[] = {
        {L"download\\own.png", true, nullptr},
        {L"\\download\\own.png", true, nullptr},
        {L"download/own.png", true, nullptr},
        {L"..\\..\\outside\\x.png", false, L"not a file of the skin folder"},
        {L"download\\..\\..\\..\\outside\\x.png", false, L"not a file of the skin folder"},
        {L"download\\..\\..\\..\\x.png", false, L"not a file of the skin folder"},
        {outsideFile, false, L"not a file of the skin folder"},
        {L"\\" + outsideFile, false, L"not a file of the skin folder"},
        {L"\\\\?\\" + outsideFile, false, L"not a file of the skin folder"},
        {L"download\\missing.png", false, L"does not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << '"');
        CSkinImageCache::GetInstance()->ClearCache();
        TraceLines log;
        CxImage image;
        EXPECT_EQ(c.loads, image.Load(c.name.c_str(), 0) != FALSE);
        // A render tree's picture asks at every paint.
        for (int paint = 0; paint < 3; ++paint) {
            SCOPED_TRACE(paint);
            EXPECT_EQ(c.loads ? kInside : 0u, PictureShows(c.name));
        }
        if (c.log) {
            EXPECT_TRUE(log.Has({c.log, c.name.c_str()}));
            // One direct load and three paints make four attempts at the name, yet one line may
            // mention it, whatever its wording.
            EXPECT_EQ(1u, LinesWith(log, c.name)) << "a repeated failure is logged once";
        } else {
            EXPECT_EQ(0u, LinesWith(log, c.name));
        }
    }
}

TEST_F(HostileSkins, AHugeSkinOfPicturesIsCutAndItsRepeatedFaultsAreLoggedOnce) {
    // About 10 MB of pictures that each name a missing image and give an out-of-range margin.
    const std::string picture =
        "<picture image=\"download\\missing.png\" stretchMode=\"ninegrid\" nineGridMargins=\"99999999999,1,1,1\"/>";
    std::string xml = "<view>";
    // The text is 98 bytes a picture, so the loop stops after 106998 of them at 10485810 bytes;
    // the closing tag brings it to 10485817, still within the reserve.
    xml.reserve(10 * 1024 * 1024 + 64);
    while (xml.size() < 10 * 1024 * 1024) xml += picture;
    xml += "</view>";
    TraceLines log;
    Render render;
    // Reaching the bound is not a load failure: the tree made so far is kept, and the walk below
    // needs its root.
    ASSERT_TRUE(render.LoadFromString(xml.c_str()));
    int nodes = 0;
    // Only the root's children are counted, so the view element itself is not part of the bound.
    for (const RenderObject* n = render.GetRoot()->FirstChild(); n; n = n->NextSibling()) ++nodes;
    EXPECT_EQ(kMaxSkinElements, nodes) << "elements past the bound were made";
    EXPECT_EQ(1u, LinesWith(log, L"the rest refused"));
    EXPECT_EQ(1u, LinesWith(log, L"out of range")) << "one line for the fault every element repeats";

    render.SetSize(200, 200);
    CGfxCanvas canvas;
    ASSERT_TRUE(canvas.Create(200, 200));
    render.Paint(&canvas);
    // The second paint asks for the missing image again in each picture, and must add no line.
    render.Paint(&canvas);
    EXPECT_EQ(1u, LinesWith(log, L"download\\missing.png")) << "the missing image of every picture";
    // Catches a fault of any other wording that is repeated for each element.
    EXPECT_LT(log.lines().size(), 10u);
}

}  // namespace
