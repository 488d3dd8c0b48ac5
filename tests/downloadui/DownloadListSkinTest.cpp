// What the download window reads from its skin's "dt" element: list attributes and image
// names, with missing and hostile values.
#include <gtest/gtest.h>

#include "downloadui/DownloadListSkin.h"
#include "graphics/SkinXml.h"
#include "tests/support/TraceLines.h"

namespace {

using testing_support::TraceLines;

// Feeds small pieces of skin XML to the two skin readers and checks what they return. The list
// tests go through this helper, which parses the text and hands the root element to
// ReadDownloadListSkin, so their root must be the dt element itself. The image test passes raw
// text straight to ReadDownloadSkinImages, which looks for a dt below the root. Settings come back
// as optionals, so a test can tell an absent or refused value from one that was read.
DownloadListSkin Read(const char* xml) {
    TiXmlDocument doc;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(SkinXmlParse(doc, xml, L"test"));
    // The document is destroyed on return while the result lives on, so the result must not point
    // into the XML.
    return ReadDownloadListSkin(doc.RootElement());
}

TEST(DownloadListSkin, ReadsEveryAttribute) {
    const DownloadListSkin skin = Read(
        R"(<dt textFontFace="DejaVu Sans" textFontSize="12" textFontColor="#102030" version="2.7"
               pauseFontColor="#010101" parsingFontColor="#020202" downloadingFontColor="#030303"
               failDownloadFontColor="#040404" finishFontColor="#050505" tipColor="#060606"
               itemSpaceColor="#070707" backgroundColor="#080808" itemeBackgroundColor="#090909"
               hoverBackgroundColor="#0a0a0a" itemMargin="1,2,3,4" textMargin="5,6,7,8" itemHeight="54"
               itemSpace="2" titleHeight="30" enableSliderSelect="TRUE" sliderSelectWndBkColor="#112233"
               sliderSelectWndEdgeColor="#445566" sliderSelectWndAlpha="80"/>)");
    ASSERT_TRUE(skin.font);
    EXPECT_EQ(L"DejaVu Sans", skin.font->face);
    EXPECT_EQ(12, skin.font->size);
    // The three bytes differ, so this pins the order: #102030 becomes 0xFF302010, with red in the
    // lowest byte and the top byte set to FF.
    EXPECT_EQ(0xFF302010u, skin.font->color);
    EXPECT_EQ(kSkinVersion27, *skin.version);
    // The order must follow the colour values in the XML, since the loop derives each expected
    // value from the index.
    const std::optional<DWORD>* colors[] = {&skin.pausedColor, &skin.parsingColor, &skin.downloadingColor,
                                            &skin.failedColor, &skin.finishedColor, &skin.tipColor,
                                            &skin.itemSpaceColor, &skin.backgroundColor, &skin.itemBkColor,
                                            &skin.hoverBkColor};
    for (size_t i = 0; i < sizeof(colors) / sizeof(colors[0]); ++i) {
        ASSERT_TRUE(*colors[i]) << i;
        // Index 2, downloadingColor, gives c = 3 and expects 0xFF030303, the value of #030303. A
        // swap of two attributes shows up as a wrong number.
        const DWORD c = static_cast<DWORD>(i + 1);
        EXPECT_EQ(0xFF000000u | c | (c << 8) | (c << 16), **colors[i]) << i;
    }
    EXPECT_EQ(1, skin.itemMargin->left);
    // In RECT member order the 2 would have landed in top.
    EXPECT_EQ(2, skin.itemMargin->right) << "four numbers give left, right, top, bottom";
    EXPECT_EQ(6, skin.textMargin->right);
    EXPECT_EQ(54, *skin.itemHeight);
    EXPECT_EQ(2, *skin.itemSpace);
    EXPECT_EQ(30, *skin.titleHeight);
    ASSERT_TRUE(skin.slider);
    EXPECT_EQ(0xFF332211u, skin.slider->fill);
    EXPECT_EQ(0xFF665544u, skin.slider->edge);
    EXPECT_EQ(80, skin.slider->alpha);
}

TEST(DownloadListSkin, MissingAndPartialValuesChangeNothing) {
    const DownloadListSkin skin = Read(R"(<dt textFontFace="DejaVu Sans" textFontSize="12" version="4.0"
                                             enableSliderSelect="true"/>)");
    EXPECT_FALSE(skin.font) << "face and size without a colour change no font";
    EXPECT_FALSE(skin.version) << "an unknown version leaves the default";
    ASSERT_TRUE(skin.slider);
    EXPECT_EQ(100, skin.slider->alpha) << "slider alpha defaults to 100";
    // The element above used "true" and the first test "TRUE"; "yes" does not turn the slider on.
    EXPECT_FALSE(Read(R"(<dt enableSliderSelect="yes"/>)").slider);
    const DownloadListSkin v30 = Read(R"(<dt version="3.0"/>)");
    EXPECT_EQ(kSkinVersion30, *v30.version);
}

TEST(DownloadListSkin, HostileValuesAreDroppedWithALogLine) {
    // Each row holds a label for the failure trace, the XML to read, and a piece of text the log
    // must contain.
    const struct {
        const char* name;
        const char* xml;
        const wchar_t* log;
    } cases[] = {
        {"font size far too big", R"(<dt textFontFace="x" textFontSize="99999999999" textFontColor="#fff"/>)", L"out of range"},
        {"font size 0", R"(<dt textFontFace="x" textFontSize="0" textFontColor="#fff"/>)", L"textFontSize"},
        {"negative item height", R"(<dt itemHeight="-20"/>)", L"itemHeight"},
        {"huge item space", R"(<dt itemSpace="5000"/>)", L"itemSpace"},
        {"three numbers for a margin", R"(<dt textMargin="1,2,3"/>)", L"textMargin"},
        {"margin out of range", R"(<dt itemMargin="1,2,3,99999999999"/>)", L"itemMargin"},
        {"colour that is no colour", R"(<dt tipColor="#zzzzzz"/>)", L"tipColor"},
        {"alpha beyond a byte", R"(<dt enableSliderSelect="true" sliderSelectWndAlpha="300"/>)", L"sliderSelectWndAlpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed before the read, and anew for each case, so a line logged for one row cannot
        // satisfy another.
        TraceLines log;
        const DownloadListSkin skin = Read(c.xml);
        // The first two rows also give a face and a colour, so one bad size drops the whole font.
        EXPECT_FALSE(skin.font);
        // These test whether a value is present, not what it is: even a stored 0 would fail here.
        EXPECT_FALSE(skin.itemHeight || skin.itemSpace || skin.textMargin || skin.itemMargin || skin.tipColor);
        // Only the alpha row enables the slider. Its 300 is refused, yet the slider stays, with
        // alpha 100.
        if (skin.slider) {
            EXPECT_EQ(100, skin.slider->alpha);
        }
        EXPECT_TRUE(log.Has({c.log})) << log.lines().size() << " lines";
    }
}

TEST(DownloadSkinImages, NamesComeFromTheFirstDtOfTheRoot) {
    DownloadSkinImages images;
    ASSERT_TRUE(ReadDownloadSkinImages(
        R"(<window><dt downloading_img="d.png" downloadpause_img="p.png" downloadwait_img="w.png"
               downloadfail_img="f.png" seperator_line="s.png" play_img="play.png" progressl="l.png"
               progressr="r.png" progressm="m.png" progressmaskl="ml.png" progressmaskr="mr.png"
               progressmaskm="mm.png" downloaded_exist="e.png" downloaded_not_exist="n.png"
               qrcode_img="q.png"/><dt downloading_img="second.png"/></window>)",
        &images));
    // The second dt also names a downloading image, so this fails if a later element overwrites
    // the first.
    EXPECT_EQ(L"d.png", images.downloading);
    EXPECT_EQ(L"play.png", images.play);
    EXPECT_EQ(L"l.png", images.progress[0]);
    // Slots 0 and 5 are the first and last of the six progress images, progressl and
    // progressmaskm.
    EXPECT_EQ(L"mm.png", images.progress[5]);
    EXPECT_EQ(L"q.png", images.qrcode);
    // The same object is reused on purpose: downloading still holds d.png, so the empty name below
    // shows that a read clears old names. Finding no dt under the root still counts as success.
    ASSERT_TRUE(ReadDownloadSkinImages(R"(<window><view><dt downloading_img="deep.png"/></view></window>)", &images));
    EXPECT_EQ(L"", images.downloading) << "only a child of the root counts";
    // Text that does not parse, here a tag cut short, and a null pointer both return false.
    EXPECT_FALSE(ReadDownloadSkinImages("<window><dt", &images));
    EXPECT_FALSE(ReadDownloadSkinImages(nullptr, &images));
}

}  // namespace
