// The playlist's style from the skin's playlist file: the values it reads, the defaults where
// the skin says nothing, hostile skins, a skin change, and pictures that do not load.
#include <windows.h>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GfxLibrary.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinXml.h"
#include "playlist/PlayListStyle.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/host/TimerStandin.h"
#include "standins/ubex/Ubex.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"
#include "testsupport/ResourceCounters.h"

namespace {

// Declared ahead because ExpectDefaults joins the two. They are separate since the hostile skins
// must keep every default value, while a picture they name may still come back as an empty image.
void ExpectDefaultValues(CPlayListStyle& style);
void ExpectNoPictures(CPlayListStyle& style);
void ExpectDefaults(CPlayListStyle& style) {
    ExpectDefaultValues(style);
    ExpectNoPictures(style);
}

using testing_support::TempDir;
using testing_support::TraceLines;

// Everything a skin can give, with values that differ from the defaults. The colours of
// colour key k in state s are #RRGGBB with red k + 1, green s + offset; the pictures of a
// key are "<prefix><key>_<state>.png".
std::string FullSkin(int offset, const char* prefix) {
    // The offset is added to each number, so two skins with different offsets share none of them
    // at the same place. With offset 2 the font size is 17 and minVisible 9, and a value left over
    // from the skin before shows up at once.
    std::string xml = "<skin><playlist textFont=\"DejaVu Sans\" fontSize=\"" + std::to_string(15 + offset) + "\">";
    xml += "<config minVisible=\"" + std::to_string(7 + offset) + "\"/>";
    // The indents form a chain in which each level is the child of the one before, with 2, 3, 4
    // and 5 at offset 0. The chain stands first in "space" because the first child there is read
    // as level 1.
    xml += "<space><l1 space=\"" + std::to_string(2 + offset) + "\"><l2 space=\"" + std::to_string(3 + offset) +
           "\"><l3 space=\"" + std::to_string(4 + offset) + "\"><l4 space=\"" + std::to_string(5 + offset) +
           "\"/></l3></l2></l1>";
    // Each metric is an attribute named like its own element, as in <row_height row_height="40"/>.
    // The values run 30, 40, 50, 60 and 70 in this order, which ExpectFullSkin repeats.
    const char* metrics[] = {"element_space", "row_height", "row_space", "itemToolBarEdge_width", "itemToolBar_width"};
    for (int i = 0; i < 5; ++i)
        xml += std::string("<") + metrics[i] + " " + metrics[i] + "=\"" + std::to_string(30 + 10 * i + offset) + "\"/>";
    xml += "</space><color>";
    char text[16];
    for (int k = 0; k < kPlColorCount; ++k) {
        xml += std::string("<") + kPlayListColorKeys[k];
        for (int s = 0; s < kPlayListStateCount; ++s) {
            snprintf(text, sizeof(text), "#%02x%02x40", k + 1, s + offset);
            xml += std::string(" ") + kPlayListStateNames[s] + "=\"" + text + "\"";
        }
        xml += "/>";
    }
    xml += "</color><images><treebox>";
    // The levels nest like the indents: four are opened inside one another and then closed
    // together. Only the normal state is named, so the other states have to fall back to it.
    for (const char* table : {"collapse", "expand"}) {
        xml += std::string("<") + table + ">";
        for (int level = 1; level <= 4; ++level)
            xml += std::string("<level normal=\"") + prefix + table + std::to_string(level) + ".png\">";
        for (int level = 1; level <= 4; ++level) xml += "</level>";
        xml += std::string("</") + table + ">";
    }
    xml += "</treebox>";
    for (int k = 0; k < kPlImageCount; ++k) {
        xml += std::string("<") + kPlayListImageKeys[k];
        for (int s = 0; s < kPlayListStateCount; ++s)
            xml += std::string(" ") + kPlayListStateNames[s] + "=\"" + prefix + kPlayListImageKeys[k] + "_" +
                   std::to_string(s) + ".png\"";
        xml += "/>";
    }
    return xml + "</images></playlist></skin>";
}

// The colour FullSkin writes for this key and state, as opaque ARGB. Key 0 in state 1 with offset
// 2 is written #010340 and expected as 0xFF010340.
DWORD FullSkinColor(int key, int state, int offset) {
    return 0xFF000040u | (static_cast<DWORD>(key + 1) << 16) | (static_cast<DWORD>(state + offset) << 8);
}

// Checks a style against FullSkin with the same offset and prefix. The picture files must have
// been written first, because each picture has to decode as well as be named.
void ExpectFullSkin(CPlayListStyle& style, int offset, const std::wstring& prefix) {
    EXPECT_EQ(L"DejaVu Sans", style.textFont());
    EXPECT_EQ(15 + offset, style.fontSize());
    EXPECT_EQ(7 + offset, style.GetMinVisible());
    for (int level = 1; level <= 4; ++level) EXPECT_EQ(level + 1 + offset, style.GetLevelIndent(level)) << level;
    EXPECT_EQ(30 + offset, style.element_space());
    EXPECT_EQ(40 + offset, style.row_height());
    EXPECT_EQ(50 + offset, style.row_space());
    EXPECT_EQ(60 + offset, style.itemToolBarEdge_width());
    EXPECT_EQ(70 + offset, style.itemToolBar_width());
    for (int k = 0; k < kPlColorCount; ++k)
        for (int s = 0; s < kPlayListStateCount; ++s)
            EXPECT_EQ(FullSkinColor(k, s, offset), style.GetColor(static_cast<PlayListColor>(k), s))
                << kPlayListColorKeys[k] << " " << s;
    for (int k = 0; k < kPlImageCount; ++k) {
        for (int s = 0; s < kPlayListStateCount; ++s) {
            CxImage* picture = style.GetImage(static_cast<PlayListImage>(k), s);
            // The assertion leaves this helper on null, so the lines below can use the picture.
            ASSERT_NE(nullptr, picture) << kPlayListImageKeys[k] << " " << s;
            EXPECT_TRUE(picture->IsValid()) << kPlayListImageKeys[k] << " " << s;
            std::wstring name = prefix + SkinText(kPlayListImageKeys[k]) + L"_" + std::to_wstring(s) + L".png";
            EXPECT_EQ(name, picture->GetPath());
        }
    }
    for (int expanded = 0; expanded < 2; ++expanded) {
        for (int level = 1; level <= 4; ++level) {
            // State 2 is asked for although FullSkin names only normal boxes, so this checks the
            // fallback along with the file name.
            CxImage* box = style.GetTreeBoxImage(level, 2, expanded != 0);
            ASSERT_NE(nullptr, box) << level;
            EXPECT_EQ(prefix + (expanded ? L"expand" : L"collapse") + std::to_wstring(level) + L".png", box->GetPath());
        }
    }
}

// Apart from the font name the defaults are written out as numbers, so a changed default has to be
// changed here too. Levels 1 and 2 share an indent of 13, and each deeper level adds 8: 21, then
// 29.
void ExpectDefaultValues(CPlayListStyle& style) {
    EXPECT_EQ(std::wstring(kPlayListDefaultFont), style.textFont());
    EXPECT_EQ(13, style.fontSize());
    EXPECT_EQ(5, style.GetMinVisible());
    EXPECT_EQ(13, style.GetLevelIndent(1));
    EXPECT_EQ(13, style.GetLevelIndent(2));
    EXPECT_EQ(21, style.GetLevelIndent(3));
    EXPECT_EQ(29, style.GetLevelIndent(4));
    EXPECT_EQ(6, style.element_space());
    EXPECT_EQ(27, style.row_height());
    EXPECT_EQ(0, style.row_space());
    EXPECT_EQ(10, style.itemToolBarEdge_width());
    EXPECT_EQ(99, style.itemToolBar_width());
    for (int k = 0; k < kPlColorCount; ++k)
        for (int s = 0; s < kPlayListStateCount; ++s)
            EXPECT_EQ(0xFF000000u, style.GetColor(static_cast<PlayListColor>(k), s)) << kPlayListColorKeys[k] << " " << s;
}

// Null here means that the skin names no picture. A btnFav that is named but cannot be loaded
// comes back as an image that is not valid, so it would not pass.
void ExpectNoPictures(CPlayListStyle& style) {
    for (int k = 0; k < kPlImageCount; ++k)
        EXPECT_EQ(nullptr, style.GetImage(static_cast<PlayListImage>(k), 0)) << kPlayListImageKeys[k];
    for (int level = 1; level <= 4; ++level) {
        EXPECT_EQ(nullptr, style.GetTreeBoxImage(level, 0, true));
        EXPECT_EQ(nullptr, style.GetTreeBoxImage(level, 0, false));
    }
}

// Gives each test a skin folder of its own, empty at first, with the skin manager and the image
// cache both pointed at it. Tests write the pictures they need there and then load a skin, mostly
// from text.
class PlayListStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, GetGfxLibrary()) << "libvanto.dll beside the test";
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, host_standins::RegisterTimerComponent());
        ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(m_skin.path().c_str()));
        // The skin manager and the cache are told the folder separately, and both must name the
        // same one for relative picture names to resolve.
        CSkinImageCache::GetInstance()->SetSkinPath(m_skin.path().c_str());
    }
    void TearDown() override {
        // The cache is shared by the whole process and several tests use the same file names, so
        // its pictures must not carry over. They are let go while Ubex is still running.
        CSkinImageCache::GetInstance()->ClearCache();
        UbexShutdown();
    }
    void WritePicture(const std::wstring& name, DWORD argb = 0xFF336699) {
        // The name is relative to the skin folder. A folder in it must exist already, because
        // writing the file does not create one.
        ASSERT_TRUE(graphics_tests::WriteImageFile(m_skin.File(name), graphics_tests::SolidPixels(4, 4, argb), L"image/png"));
    }
    // Every picture FullSkin(offset, prefix) names.
    void WriteFullSkinPictures(const std::wstring& prefix) {
        // The names are put together here just as in FullSkin and ExpectFullSkin, so the three
        // have to change together.
        for (int k = 0; k < kPlImageCount; ++k)
            for (int s = 0; s < kPlayListStateCount; ++s)
                WritePicture(prefix + SkinText(kPlayListImageKeys[k]) + L"_" + std::to_wstring(s) + L".png");
        for (const wchar_t* table : {L"collapse", L"expand"})
            for (int level = 1; level <= 4; ++level) WritePicture(prefix + table + std::to_wstring(level) + L".png");
    }
    // A new folder for each test, since the test framework makes a new fixture object each time.
    // As a member it outlives TearDown, so the cache is cleared before the folder goes.
    TempDir m_skin;
};

TEST_F(PlayListStyleTest, ReadsEveryValueTheSkinGives) {
    WriteFullSkinPictures(L"a_");
    CPlayListStyle style;
    ASSERT_TRUE(style.LoadText(FullSkin(0, "a_").c_str()));
    ExpectFullSkin(style, 0, L"a_");
    // The two loading pictures report GIF although every file this test writes is a PNG, while
    // btnFav reports the type of its file.
    EXPECT_EQ(kImageTypeGif, style.GetLoadingImage()->GetType());
    EXPECT_EQ(kImageTypeGif, style.GetLoadingTVImage()->GetType());
    EXPECT_EQ(kImageTypePng, style.GetImage(kPlImageBtnFav, 0)->GetType());
    ASSERT_NE(nullptr, style.GetTextFont());
    // With fontSize 15 the text font is 15, the info font 12 and the small font 11.
    EXPECT_EQ(15.0f, style.GetTextFont()->m_size);
    ASSERT_NE(nullptr, style.GetInfoFont());
    EXPECT_EQ(12.0f, style.GetInfoFont()->m_size);
    EXPECT_EQ(11.0f, style.GetSmallFont()->m_size);
    EXPECT_NE(style.GetInfoFont(), style.GetGroupFont()) << "the group font is an object of its own";
    EXPECT_EQ(style.GetTextFont(), style.GetTextFont()) << "made once and kept";
}

TEST_F(PlayListStyleTest, TheSkinFileComesFromTheCurrentSkin) {
    // The folder has to exist before the pictures and the skin file are written into it.
    ASSERT_TRUE(CreateDirectoryW(m_skin.File(L"playlist").c_str(), nullptr));
    // Picture names count from the skin's root and not from the folder of playlist.xml, so the
    // prefix repeats "playlist".
    WriteFullSkinPictures(L"playlist\\");
    const std::string text = FullSkin(1, "playlist\\");
    ASSERT_TRUE(testing_support::WriteFileBytes(m_skin.File(L"playlist\\playlist.xml"), text));
    CPlayListStyle style;
    ASSERT_TRUE(style.LoadSkinFile());
    ExpectFullSkin(style, 1, L"playlist\\");
    ASSERT_TRUE(DeleteFileW(m_skin.File(L"playlist\\playlist.xml").c_str()));
    TraceLines log;
    // The same style object is used again on purpose: a missing file must clear the values of the
    // skin loaded before, not leave them in place.
    EXPECT_FALSE(style.LoadSkinFile());
    EXPECT_TRUE(log.Has({L"playlist.xml", L"defaults"}));
    ExpectDefaults(style);
}

TEST_F(PlayListStyleTest, MissingNodesLeaveTheDefaults) {
    // The playlist node is found as the root or under "skin", and a text without one still loads.
    // Empty attributes count as missing, and a minVisible of 0 gives the default 5.
    const char* skins[] = {
        "<playlist/>",
        "<skin/>",
        "<skin><other/></skin>",
        "<skin><playlist><config/><space/><color/><images><treebox><expand/><collapse/></treebox></images></playlist></skin>",
        "<playlist><color><itemBg/><groupText normal=\"\" hover=\"\"/></color><images><btnFav/><deleteItem normal=\"\"/>"
        "<treebox><expand><level/></expand></treebox></images></playlist>",
        "<playlist><space><row_height/><row_space row_space=\"0\"/></space><config minVisible=\"0\"/></playlist>",
    };
    for (const char* xml : skins) {
        SCOPED_TRACE(xml);
        CPlayListStyle style;
        EXPECT_TRUE(style.LoadText(xml));
        ExpectDefaults(style);
    }
    // A style that was never loaded answers with the same defaults, so it can be asked before any
    // skin is there.
    CPlayListStyle unloaded;
    ExpectDefaults(unloaded);
}

TEST_F(PlayListStyleTest, StatesFallBackToNormalAndChainsReadAsLevels) {
    WritePicture(L"n.png");
    WritePicture(L"h.png");
    WritePicture(L"c1.png");
    WritePicture(L"c4.png");
    CPlayListStyle style;
    // One skin covers the gaps: a state without a normal value, an empty name, levels without a
    // picture, and chains that are shorter or longer than four.
    ASSERT_TRUE(style.LoadText(
        R"(<playlist><color><itemBg normal="#ff0000"/><groupText hover="#00ff00"/></color>
             <space><element_space element_space="8"><l2 space="40"/></element_space></space>
             <images><btnFav normal="n.png" hover="" down="h.png"/><btnTry hover="h.png"/>
               <treebox><collapse><level normal="c1.png"><level><level><level normal="c4.png"><level normal="n.png"/>
               </level></level></level></level></collapse></treebox></images></playlist>)"));
    // Only the normal colour is named, so states 1 to 4 take it, and so does -1, which is no state
    // at all.
    for (int state : {0, 1, 2, 3, 4, -1}) EXPECT_EQ(0xFFFF0000u, style.GetColor(kPlColorItemBg, state)) << state;
    EXPECT_EQ(0xFF000000u, style.GetColor(kPlColorGroupText, 0));
    EXPECT_EQ(0xFF00FF00u, style.GetColor(kPlColorGroupText, 1)) << "a state of its own without a normal one";
    EXPECT_EQ(0xFF000000u, style.GetColor(kPlColorGroupText, 2));
    EXPECT_EQ(0xFF000000u, style.GetColor(kPlColorGroupText, 5)) << "out of range means normal";
    // The metric element is the first child of "space": it is level 1 (with no space of its
    // own, so the default stays) and its child level 2.
    EXPECT_EQ(8, style.element_space());
    EXPECT_EQ(13, style.GetLevelIndent(1));
    EXPECT_EQ(40, style.GetLevelIndent(2));
    // The chain ends at level 2, so level 3 keeps its default of 21. Level 5 is past the four that
    // have an indent and gives 0.
    EXPECT_EQ(21, style.GetLevelIndent(3));
    EXPECT_EQ(0, style.GetLevelIndent(5));
    CxImage* normal = style.GetImage(kPlImageBtnFav, 0);
    ASSERT_NE(nullptr, normal);
    // The pointers are compared, not the names: a state that falls back shares the normal state's
    // image object.
    EXPECT_EQ(normal, style.GetImage(kPlImageBtnFav, 1)) << "an empty hover name gives the normal picture";
    EXPECT_EQ(L"h.png", style.GetImage(kPlImageBtnFav, 2)->GetPath());
    EXPECT_EQ(normal, style.GetImage(kPlImageBtnFav, 3));
    EXPECT_EQ(normal, style.GetImage(kPlImageBtnFav, 7));
    EXPECT_EQ(nullptr, style.GetImage(kPlImageBtnTry, 0)) << "no normal picture";
    EXPECT_EQ(L"h.png", style.GetImage(kPlImageBtnTry, 1)->GetPath());
    EXPECT_EQ(L"c1.png", style.GetTreeBoxImage(1, 3, false)->GetPath()) << "a state without a name takes normal";
    // Level 2 is there but names no picture. It gives null and does not borrow the box of level 1
    // above it.
    EXPECT_EQ(nullptr, style.GetTreeBoxImage(2, 0, false));
    EXPECT_EQ(L"c4.png", style.GetTreeBoxImage(4, 0, false)->GetPath());
    EXPECT_EQ(L"c4.png", style.GetTreeBoxImage(9, 0, false)->GetPath()) << "deeper levels draw level 4's box, the fifth is not read";
    // Expanded and collapsed boxes are separate tables. The skin fills only "collapse", so the
    // expanded box of level 1 stays null.
    EXPECT_EQ(nullptr, style.GetTreeBoxImage(1, 0, true));
}

TEST_F(PlayListStyleTest, HostileSkinsKeepTheDefaultsWithALogLine) {
    // Every tag opened is closed again, so the text is well formed and only its depth can have it
    // refused.
    std::string nested;
    for (int i = 0; i < 5000; ++i) nested += "<level>";
    for (int i = 0; i < 5000; ++i) nested += "</level>";
    const std::string longFace(200, 'x');
    // "parses" tells a text that is refused whole from one that loads with just the bad value
    // dropped. "log" is a piece of the trace line the case must leave.
    const struct {
        const char* name;
        std::string xml;
        bool parses;
        const wchar_t* log;
    } cases[] = {
        {"unclosed tags", "<playlist><space>", false, L"does not parse"},
        {"binary junk", std::string("\x01\xFF<<<>>>\x02", 10), false, L"does not parse"},
        {"nesting 5000 deep", "<playlist><images><treebox><expand>" + nested + "</expand></treebox></images></playlist>",
         false, L"nested more than"},
        {"font size far too big", R"(<playlist fontSize="99999999999"/>)", true, L"fontSize"},
        {"negative font size", R"(<playlist fontSize="-3"/>)", true, L"fontSize"},
        {"font name far too long", "<playlist textFont=\"" + longFace + "\"/>", true, L"textFont"},
        {"negative row height", R"(<playlist><space><row_height row_height="-20"/></space></playlist>)", true, L"row_height"},
        {"huge row height", R"(<playlist><space><row_height row_height="99999999999"/></space></playlist>)", true,
         L"out of range"},
        {"row height past the limit", R"(<playlist><space><row_height row_height="5000"/></space></playlist>)", true,
         L"row_height"},
        {"negative indent", R"(<playlist><space><l1 space="-13"/></space></playlist>)", true, L"space"},
        {"negative minVisible", R"(<playlist><config minVisible="-1"/></playlist>)", true, L"minVisible"},
        {"colour that is no colour", R"(<playlist><color><itemBg normal="#zzzzzz" hover="red!"/></color></playlist>)",
         true, L"itemBg"},
        {"picture outside the skin", R"(<playlist><images><btnFav normal="..\..\outside.png"/>
                                        <treebox><expand><level normal="C:\Windows\win.ini"/></expand></treebox></images></playlist>)",
         true, L"not a file of the skin folder"},
        {"picture that is missing", R"(<playlist><images><btnFav normal="nowhere.png"/></images></playlist>)", true,
         L"nowhere.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the load and read at the end of the case, so it catches what is logged
        // while loading as well as while the pictures are asked for.
        TraceLines log;
        CPlayListStyle style;
        EXPECT_EQ(c.parses, style.LoadText(c.xml.c_str()));
        // Pictures the skin names but that cannot be had: empty pictures or none, never a crash.
        CxImage* fav = style.GetImage(kPlImageBtnFav, 0);
        EXPECT_TRUE(!fav || !fav->IsValid());
        EXPECT_EQ(nullptr, style.GetTreeBoxImage(1, 0, true));
        if (fav) {
            // Asking again must give the same image object, even though it holds no picture.
            EXPECT_EQ(fav, style.GetImage(kPlImageBtnFav, 0));
        }
        // Only the values are compared here, because btnFav may be an empty image instead of null
        // and ExpectNoPictures would reject that.
        ExpectDefaultValues(style);
        EXPECT_TRUE(log.Has({c.log})) << log.lines().size() << " lines";
    }
}

// Loads three skins into one style: a full one, another with every number and picture name
// changed, and an empty one. Anything kept from the load before fails the checks that follow.
TEST_F(PlayListStyleTest, ASkinChangeReplacesEveryValue) {
    WriteFullSkinPictures(L"a_");
    WriteFullSkinPictures(L"b_");
    CPlayListStyle style;
    ASSERT_TRUE(style.LoadText(FullSkin(0, "a_").c_str()));
    ExpectFullSkin(style, 0, L"a_");
    // The size is copied, not the font pointer, so the comparison below does not depend on the
    // first font object still being there.
    const float firstSize = style.GetTextFont()->m_size;
    ASSERT_TRUE(style.LoadText(FullSkin(2, "b_").c_str()));
    ExpectFullSkin(style, 2, L"b_");
    EXPECT_NE(firstSize, style.GetTextFont()->m_size);
    EXPECT_EQ(17.0f, style.GetTextFont()->m_size) << "the text font follows the new size";
    // A skin that says nothing brings every default back, pictures gone.
    ASSERT_TRUE(style.LoadText("<playlist/>"));
    ExpectDefaults(style);
    EXPECT_EQ(13.0f, style.GetTextFont()->m_size);
}

// Painting asks for pictures over and over, so a failure has to be remembered instead of going
// back to the disk each time. The two kinds fail differently: a tree box that cannot be loaded is
// null, while btnFav is an image that is not valid.
TEST_F(PlayListStyleTest, PicturesThatFailAreNotAskedForAgainUntilTheSkinChanges) {
    const char* xml = R"(<playlist><images><btnFav normal="late_fav.png"/>
                         <treebox><expand><level normal="late_box.png"/></expand></treebox></images></playlist>)";
    CPlayListStyle style;
    ASSERT_TRUE(style.LoadText(xml));
    for (int state = 0; state < kPlayListStateCount; ++state) EXPECT_EQ(nullptr, style.GetTreeBoxImage(1, state, true));
    CxImage* fav = style.GetImage(kPlImageBtnFav, 0);
    ASSERT_NE(nullptr, fav);
    EXPECT_FALSE(fav->IsValid());
    // The files turn up; painting goes on with what the first request found.
    WritePicture(L"late_fav.png");
    WritePicture(L"late_box.png");
    // Counted after the files exist, so a style that asked again would now find them and raise the
    // count.
    const int decoded = host_standins::SkinManagerDecodeCount();
    for (int paint = 0; paint < 5; ++paint) {
        for (int state = 0; state < kPlayListStateCount; ++state) {
            EXPECT_EQ(nullptr, style.GetTreeBoxImage(1, state, true)) << paint;
            EXPECT_FALSE(style.GetImage(kPlImageBtnFav, state)->IsValid()) << paint;
        }
    }
    EXPECT_EQ(decoded, host_standins::SkinManagerDecodeCount()) << "no picture asked for again";
    // A skin load tries again.
    CSkinImageCache::GetInstance()->ClearCache();
    ASSERT_TRUE(style.LoadText(xml));
    ASSERT_NE(nullptr, style.GetTreeBoxImage(1, 0, true));
    EXPECT_TRUE(style.GetTreeBoxImage(1, 0, true)->IsValid());
    EXPECT_TRUE(style.GetImage(kPlImageBtnFav, 0)->IsValid());
}

TEST_F(PlayListStyleTest, StylesAndTheirSkinValuesGoWithTheWindow) {
    WriteFullSkinPictures(L"a_");
    WriteFullSkinPictures(L"b_");
    // Both texts are built before the first measurement, so their memory is not taken for a leak.
    const std::string a = FullSkin(0, "a_"), b = FullSkin(1, "b_");
    // Each cycle loads a second skin over the first and then destroys the style, so it covers
    // values freed by a reload as well as those freed at the end. Pictures and a font are asked
    // for because they are made on request.
    auto cycle = [&] {
        CPlayListStyle style;
        style.LoadText(a.c_str());
        style.GetImage(kPlImageBtnFav, 0);
        style.GetTreeBoxImage(1, 0, true);
        style.LoadText(b.c_str());
        style.GetImage(kPlImageBtnFav, 0);
        style.GetTextFont();
    };
    cycle();  // the image cache and the drawing library keep what the skin manager decoded
    const size_t before = testing_support::HeapBytesInUse();
    for (int i = 0; i < 50; ++i) cycle();
    const size_t after = testing_support::HeapBytesInUse();
    // The limit is for all 50 cycles together: a leak of 82 bytes a cycle adds up to 4100 and
    // fails.
    EXPECT_LT(after, before + 4096) << before << " -> " << after << " bytes in use";
}

// Uses the skin that lies beside the program's folder instead of a temporary one, so it stands
// outside the fixture and does the same start and shutdown itself.
TEST(PlayListDefaultSkin, LoadsWithEveryPictureItNames) {
    std::wstring bin = testing_support::ExeDir();
    // The last part of the program's folder is cut off and the skin path added, so a program in
    // out\bin reads out\skins\default.
    const std::wstring folder = bin.substr(0, bin.find_last_of(L'\\')) + L"\\skins\\default";
    ASSERT_NE(nullptr, GetGfxLibrary());
    ASSERT_EQ(S_OK, UbexStartup());
    ASSERT_EQ(S_OK, host_standins::RegisterTimerComponent());
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(folder.c_str()));
    CSkinImageCache::GetInstance()->SetSkinPath(folder.c_str());
    {
        TraceLines log;
        CPlayListStyle style;
        ASSERT_TRUE(style.LoadSkinFile());
        // A background that differs from the default colour shows that the file's colours were
        // really read.
        EXPECT_NE(kPlayListDefaultColor, style.GetColor(kPlColorBackground, 0));
        for (int k = 0; k < kPlImageCount; ++k) {
            for (int s = 0; s < kPlayListStateCount; ++s) {
                CxImage* picture = style.GetImage(static_cast<PlayListImage>(k), s);
                ASSERT_NE(nullptr, picture) << kPlayListImageKeys[k];
                EXPECT_TRUE(picture->IsValid()) << kPlayListImageKeys[k] << " " << s;
            }
        }
        for (int level = 1; level <= 4; ++level) {
            for (int s = 0; s < kPlayListStateCount; ++s) {
                EXPECT_NE(nullptr, style.GetTreeBoxImage(level, s, true)) << level;
                EXPECT_NE(nullptr, style.GetTreeBoxImage(level, s, false)) << level;
            }
        }
        EXPECT_GT(style.GetLoadingImage()->GetFrameCount(), 1) << "the loading picture is animated";
        // A skin that loads without trouble logs nothing, so each line caught since the load
        // began, including those from asking for pictures, fails the test with its text.
        for (const std::wstring& line : log.lines()) ADD_FAILURE() << "logged: " << line;
    }
    // The block above has ended, so the style is gone before the cache drops its pictures and Ubex
    // shuts down.
    CSkinImageCache::GetInstance()->ClearCache();
    UbexShutdown();
}

}  // namespace
