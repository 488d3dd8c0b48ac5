// Colour strings from skin text.
#include <windows.h>

#include <gtest/gtest.h>

#include "graphics/ParseColor.h"

namespace {

// Digits are read as alpha, red, green, blue, but stored with red lowest: #12345678 gives
// 0x12785634. Short forms double each digit, so #f80 is #ff8800 and #8f00 has alpha 0x88. Without
// alpha digits the colour is opaque. Only 3, 4, 6 or 8 digits after a # are accepted.
TEST(ParseColor, TextForms) {
    struct Case {
        const wchar_t* text;
        BOOL ok;
        DWORD color;  // 0xAABBGGRR
    } cases[] = {
        {L"#ff0000", TRUE, 0xFF0000FF},   {L"#f00", TRUE, 0xFF0000FF},     {L"red", TRUE, 0xFF0000FF},
        {L"RED", TRUE, 0xFF0000FF},       {L"#f80", TRUE, 0xFF0088FF},     {L"#ff8800", TRUE, 0xFF0088FF},
        {L"#80ff0000", TRUE, 0x800000FF}, {L"#8f00", TRUE, 0x880000FF},    {L"#12345678", TRUE, 0x12785634},
        {L"transparent", TRUE, 0},        {L"Transparent", TRUE, 0},       {L"grey", TRUE, 0xFF808080},
        {L"gray", TRUE, 0xFF808080},      {L"cornflowerblue", TRUE, 0xFFED9564},
        {L"LightGoldenrodYellow", TRUE, 0xFFD2FAFA}, {L"yellowgreen", TRUE, 0xFF32CD9A},
        {L"aliceblue", TRUE, 0xFFFFF8F0}, {L"darkslategrey", TRUE, 0xFF4F4F2F},
        {L"#12345", FALSE, 0},            {L"#12g", FALSE, 0},             {L"#", FALSE, 0},
        {L"", FALSE, 0},                  {L"rgb(1,2,3)", FALSE, 0},       {L"reddish", FALSE, 0},
        {L"#1234567", FALSE, 0},          {L"ff0000", FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        // Starts as a value no case expects, so that the 0 of "transparent" must really have been
        // written.
        DWORD color = 0xDEADBEEF;
        EXPECT_EQ(c.ok, ParseColor(c.text, &color));
        if (c.ok) {
            EXPECT_EQ(c.color, color);
        }
        // The output is optional: without it the call only tells whether the text is a colour.
        EXPECT_EQ(c.ok, ParseColor(c.text, nullptr));
    }
    EXPECT_FALSE(ParseColor(nullptr, nullptr));
}

TEST(ParseColor, SystemColoursFollowTheSystem) {
    struct Case {
        const wchar_t* name;
        int index;
    } cases[] = {{L"ButtonFace", COLOR_BTNFACE}, {L"threedface", COLOR_3DFACE}, {L"windowtext", COLOR_WINDOWTEXT},
                 {L"infobackground", COLOR_INFOBK}, {L"scrollbar", COLOR_SCROLLBAR},
                 {L"threedlightshadow", COLOR_3DLIGHT}, {L"appworkspace", COLOR_APPWORKSPACE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        DWORD color = 0;
        ASSERT_TRUE(ParseColor(c.name, &color));
        // GetSysColor already has red in the lowest byte but leaves the top byte 0, so only full
        // alpha is added.
        EXPECT_EQ(0xFF000000u | GetSysColor(c.index), color);
    }
    // A keyword wins over a system name of the same text only where both exist; "menu" is
    // only a system colour.
    DWORD menu = 0;
    EXPECT_TRUE(LookupSystemColor(L"MENU", &menu));
    EXPECT_FALSE(LookupNamedColor(L"menu", nullptr));
}

TEST(ParseColor, SwapRedBlueGivesTheLibraryOrder) {
    DWORD parsed = 0;
    ASSERT_TRUE(ParseColor(L"#80112233", &parsed));
    // The parsed value is 0x80332211; swapping red and blue restores the order of the text and
    // leaves alpha alone.
    EXPECT_EQ(0x80112233u, SwapRedBlue(parsed));
}

}  // namespace
