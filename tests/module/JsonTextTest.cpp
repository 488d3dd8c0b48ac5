/*
 * Checks that wide JSON text parses without losing characters, and that a failed parse returns
 * false, leaves a null value and gives a reason when asked for one; malformed, null and very
 * deeply nested input are covered.
 */
#include <string>

#include <gtest/gtest.h>

#include "module/JsonText.h"

namespace {

TEST(JsonText, NonAsciiTextArrivesAsItsOwnCharacters) {
    // Characters outside the ANSI code page (Chinese, an accented letter, one above U+FFFF):
    // each must come back as it went in.
    const std::wstring name = L"\u5bfc\u5165\u4e91\u64ad caf\u00e9 \U0001F3AC";
    const std::wstring text = L"{\"path\":\"" + name + L"\",\"n\":3}";
    Json::Value root;
    std::string error;
    ASSERT_TRUE(JsonParseWide(text.c_str(), &root, &error)) << error;
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(name, JsonWideString(root["path"]));
    EXPECT_EQ(3, root["n"].asInt());
    EXPECT_EQ(std::wstring(), JsonWideString(root["n"])) << "a number is no string";
}

TEST(JsonText, BadTextFailsWithAReasonAndLeavesNull) {
    struct Case { const wchar_t* text; const char* why; };
    const Case cases[] = {
        {nullptr, "null"},
        {L"", "empty"},
        {L"{\"a\":", "cut"},
        {L"{\"a\":1} trailing", "text after the value"},
        {L"\xD800\"x\"", "lone surrogate"},
        {L"not json", "no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from 7 shows that a failed parse resets the value instead of leaving the old
        // one.
        Json::Value root(7);
        std::string error;
        EXPECT_FALSE(JsonParseWide(c.text, &root, &error));
        EXPECT_TRUE(root.isNull());
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(JsonParseWide(L"{}", nullptr));
}

TEST(JsonText, DeepNestingIsAFailureNotACrash) {
    // A hundred thousand open brackets can exhaust the stack of a parser that recurses once per
    // level without a limit.
    std::wstring text(100000, L'[');
    Json::Value root;
    EXPECT_FALSE(JsonParseWide(text.c_str(), &root));
    EXPECT_TRUE(root.isNull());
}

}  // namespace
