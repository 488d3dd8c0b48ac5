// The render tree loaded from skin XML: anchoring against a resized parent, margin lists,
// hidden nodes and elements no factory builds, loading again, and skin files that are
// malformed or hostile.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "graphics/Render.h"
#include "graphics/RenderPicture.h"
#include "graphics/RenderText.h"
#include "graphics/SkinXml.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"

using testing_support::TraceLines;

namespace {

// Walks the sibling chain of direct children, so grandchildren do not count and a leaf gives 0.
int CountChildren(const RenderObject* node) {
    int n = 0;
    for (const RenderObject* c = node->FirstChild(); c; c = c->NextSibling()) ++n;
    return n;
}

// Counts levels with the node itself included: a leaf gives 1, a node with one leaf child 2. It
// recurses once per level, which suits trees the loader has already cut to its nesting limit.
int TreeDepth(const RenderObject* node) {
    int deepest = 0;
    for (const RenderObject* c = node->FirstChild(); c; c = c->NextSibling()) {
        const int d = TreeDepth(c);
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

// An anchor keeps the margin that follows from the declared sizes. With left 10 and width 20 in a
// parent of 100 the right margin is 70, so at 150 a right anchor gives x = 150 - 70 - 20 = 60 and
// stretch gives width 150 - 10 - 70 = 70. At 60 the same right anchor gives -30: a parent that is
// too small pushes the child past its left edge. Vertically, top 5 and height 10 in 50 leave a
// bottom margin of 35.
TEST(RenderLayout, ChildrenFollowTheirParentByTheirAnchors) {
    struct Case {
        const char* child;  // attributes of the one child of a parent declared 100 x 50
        int parentWidth, parentHeight;
        // Centring ignores the declared offset and halves the free space, dropping the fraction
        // toward zero: (100 - 21) / 2 is 39, (10 - 21) / 2 is -5 and (80 - 11) / 2 is 34. A floor
        // or a shift in place of the division would give -6 for the negative case.
        RECT expect;        // x, y, width, height as left, top, right, bottom fields
    } cases[] = {
        {R"(left="10" width="20" horizontalAlignment="right")", 150, 50, {60, 0, 20, 0}},
        {R"(left="10" width="20" horizontalAlignment="stretch")", 150, 50, {10, 0, 70, 0}},
        {R"(left="10" width="21" horizontalAlignment="CENTER")", 100, 50, {39, 0, 21, 0}},
        {R"(left="10" width="21" horizontalAlignment="center")", 10, 50, {-5, 0, 21, 0}},
        {R"(left="10" width="20" horizontalAlignment="right")", 60, 50, {-30, 0, 20, 0}},
        {R"(left="10" width="20")", 150, 50, {10, 0, 20, 0}},
        {R"(top="5" height="10" verticalAlignment="bottom")", 100, 80, {0, 35, 0, 10}},
        {R"(top="5" height="10" verticalAlignment="stretch")", 100, 80, {0, 5, 0, 40}},
        {R"(top="5" height="11" verticalAlignment="center")", 100, 80, {0, 34, 0, 11}},
        {R"(left="1" top="2" width="3" height="4" horizontalAlignment="left" verticalAlignment="top")", 300, 300,
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        Render render;
        const std::string xml =
            std::string(R"(<view width="100" height="50"><view id="c" )") + c.child + "/></view>";
        ASSERT_TRUE(render.LoadFromString(xml.c_str()));
        // The size set here differs from the declared 100 x 50 in most cases; the margins must
        // still come from the declared one, or a second resize would start from values that had
        // already moved.
        render.SetSize(c.parentWidth, c.parentHeight);
        const RenderObject* child = render.GetRoot()->FirstChild();
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(c.expect.left, child->GetX());
        EXPECT_EQ(c.expect.top, child->GetY());
        EXPECT_EQ(c.expect.right, child->GetWidth());
        EXPECT_EQ(c.expect.bottom, child->GetHeight());
        EXPECT_EQ(100, render.GetRoot()->GetDeclaredWidth()) << "layout keeps the declared size";
    }
}

// The inner view has no margins on either side, so it stretches from 100 to 150. The deep node
// then measures against that new width: its right margin is 100 - 10 - 20 = 70 and its x is 150 -
// 70 - 20 = 60. Laid out before its parent, or against the declared 100, it would stay at 10.
TEST(RenderLayout, LayoutGoesDownTheWholeTree) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(R"(<view width="100" height="50">
        <view width="100" height="50" horizontalAlignment="stretch">
            <view id="deep" left="10" width="20" horizontalAlignment="right"/>
        </view></view>)"));
    render.SetSize(150, 50);
    const RenderObject* deep = render.GetRoot()->FirstChild()->FirstChild();
    EXPECT_EQ(150, render.GetRoot()->FirstChild()->GetWidth());
    EXPECT_EQ(60, deep->GetX());
}

// The text gives left, right, top, bottom, while a RECT initialiser runs left, top, right, bottom.
// So "1,2,3,4" is expected as {1, 3, 2, 4}, with the middle two exchanged. Text that runs out
// early fails but keeps what was read, so "4,4,2" leaves bottom at 0, whereas a number out of
// range clears all four fields. 200000 fits a LONG and is refused all the same, so the limit is
// tighter than the type.
TEST(ParseRect, ReadsFourNumbersInLeftRightTopBottomOrder) {
    struct Case {
        const char* text;
        BOOL ok;
        RECT expect;
    } cases[] = {
        {"4,4,2,2", TRUE, {4, 2, 4, 2}},
        {"1,2,3,4", TRUE, {1, 3, 2, 4}},
        {"0x10,1,2,3", TRUE, {16, 2, 1, 3}},
        {"-1;2;3;4", TRUE, {-1, 3, 2, 4}},
        {"4,4,2", FALSE, {4, 2, 4, 0}},
        {"", FALSE, {0, 0, 0, 0}},
        {"a,b,c,d", FALSE, {0, 0, 0, 0}},
        {"99999999999,1,1,1", FALSE, {0, 0, 0, 0}},
        {"1,1,1,200000", FALSE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from sevens so that a field ParseRect leaves unwritten shows up, above all in the
        // failing cases, which expect zeros.
        RECT r = {7, 7, 7, 7};
        EXPECT_EQ(c.ok, ParseRect(c.text, &r));
        EXPECT_EQ(c.expect.left, r.left);
        EXPECT_EQ(c.expect.top, r.top);
        EXPECT_EQ(c.expect.right, r.right);
        EXPECT_EQ(c.expect.bottom, r.bottom);
    }
    // Left uninitialised because only the return value is checked for null text.
    RECT r;
    EXPECT_FALSE(ParseRect(nullptr, &r));
}

// The one word that hides a node is "false", in any case. "no" and "0" are other words here and
// leave the node visible.
TEST(RenderLoad, VisibleFalseInAnyCaseHidesANode) {
    struct Case {
        const char* value;
        BOOL visible;
    } cases[] = {{"false", FALSE}, {"FALSE", FALSE}, {"no", TRUE}, {"0", TRUE}, {"true", TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Render render;
        const std::string xml = std::string(R"(<view><view visible=")") + c.value + R"("/></view>)";
        ASSERT_TRUE(render.LoadFromString(xml.c_str()));
        EXPECT_EQ(c.visible, render.GetRoot()->FirstChild()->IsVisible());
    }
}

// The picture and the view inside the unknown element must not be hoisted into the root either, so
// a single child remains and it is the picture that follows the skipped element.
TEST(RenderLoad, ElementsNoFactoryBuildsAreSkippedWithTheirSubtrees) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(
        R"(<view><blink><picture id="inside"/><view><text id="deeper"/></view></blink><picture id="kept"/></view>)"));
    const RenderObject* root = render.GetRoot();
    ASSERT_EQ(1, CountChildren(root));
    EXPECT_STREQ("kept", root->FirstChild()->GetId());
    EXPECT_STREQ("RenderPicture", root->FirstChild()->GetClassName());
}

// Three children, not six, show that creating the root and filling it do not both read the same
// elements. The mixed case of the tags also shows that element names match without regard to case.
TEST(RenderLoad, TheRootsChildrenAreLoadedOnce) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(R"(<VIEW><Picture/><TEXT/><view/></VIEW>)"));
    EXPECT_EQ(3, CountChildren(render.GetRoot()));
    EXPECT_STREQ("RenderText", render.GetRoot()->FirstChild()->NextSibling()->GetClassName());
}

TEST(RenderLoad, APictureOrTextRootIsATreeToo) {
    Render render;
    EXPECT_TRUE(render.LoadFromString(R"(<picture image="a.png"><text/></picture>)"));
    // Read before the next load, because the failing load on the same loader drops this tree and
    // leaves the root null.
    EXPECT_EQ(1, CountChildren(render.GetRoot()));
    EXPECT_FALSE(render.LoadFromString(R"(<window/>)")) << "the default factory builds no window";
    EXPECT_EQ(nullptr, render.GetRoot());
}

// A factory whose views count themselves, to see which trees are alive.
class CountingRender : public Render {
public:
    // The count is static and shared by all views of this type, so it spans trees and loaders. A
    // test that reads it relies on every earlier tree being gone, and must destroy its own.
    struct LiveView : RenderView {
        explicit LiveView(const TiXmlElement* e) : RenderView(e) { ++live; }
        ~LiveView() override { --live; }
        static int live;
    };
    // Takes over plain views and passes any other element on to the base factory, together with
    // the handled flag, so pictures and texts are still built as usual.
    RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled) override {
        if (SkinElementIs(element, "view")) return new LiveView(element);
        return Render::CreateObject(element, handled);
    }
};
int CountingRender::LiveView::live = 0;

TEST(RenderLoad, LoadingAgainDestroysTheTreeHeldFirst) {
    {
        // The inner scope ends the loader's life before the last count is read.
        CountingRender render;
        ASSERT_TRUE(render.LoadFromString("<view><view/><view/></view>"));
        // The root counts too: one root and two children make 3, and the next document makes 2. A
        // first tree that survived the second load would give 5.
        EXPECT_EQ(3, CountingRender::LiveView::live);
        ASSERT_TRUE(render.LoadFromString("<view><view/></view>"));
        EXPECT_EQ(2, CountingRender::LiveView::live);
        EXPECT_EQ(1, CountChildren(render.GetRoot()));
        EXPECT_FALSE(render.LoadFromString("<view>")) << "a document that does not parse leaves no tree";
        EXPECT_EQ(0, CountingRender::LiveView::live);
        // Gives the destructor a tree to destroy; after the failed load the count is already 0 and
        // the check below the scope would prove nothing.
        ASSERT_TRUE(render.LoadFromString("<view/>"));
    }
    EXPECT_EQ(0, CountingRender::LiveView::live) << "the tree goes with its loader";
}

TEST(RenderLoad, ASubtreeNestedBeyondTheLimitIsSkippedWithALogLine) {
    // Built in memory, so the nesting reaches the loader whatever the parser would refuse.
    TiXmlDocument doc;
    // LinkEndChild hands each element to its new parent, so the document frees the whole chain and
    // nothing here is deleted by hand.
    TiXmlElement* outer = new TiXmlElement("view");
    doc.LinkEndChild(outer);
    TiXmlElement* at = outer;
    // With the outer element this makes 1001 nested views, well past the limit.
    for (int i = 0; i < 1000; ++i) {
        TiXmlElement* inner = new TiXmlElement("view");
        at->LinkEndChild(inner);
        at = inner;
    }
    // Has to exist before Attach runs, since it collects the lines the loader writes meanwhile.
    TraceLines log;
    Render render;
    RenderView* root = new RenderView(outer);
    ASSERT_TRUE(render.Attach(outer, root));
    // TreeDepth counts the root as a level, so the limit applies to the levels below it: the root
    // plus kMaxSkinNesting of them are built and the remaining elements are skipped.
    EXPECT_EQ(kMaxSkinNesting + 1, TreeDepth(root));
    EXPECT_TRUE(log.Has({L"nested more than 100 deep"}));
}

// Opens and closes the same number of tags, so the text is well formed at any depth and a refusal
// can come from the depth alone. Nested(2) gives two opening tags followed by two closing ones.
std::string Nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<view>";
    for (int i = 0; i < depth; ++i) xml += "</view>";
    return xml;
}

TEST(RenderLoad, MalformedAndHostileSkinTextIsRefusedOrLoadedInPartWithALogLine) {
    // Here the outermost view is one of the kMaxSkinNesting levels, so this text must load whole;
    // its neighbour goes far beyond the limit and must be refused before a tree is made.
    const std::string deepest = Nested(kMaxSkinNesting);
    const std::string tooDeep = Nested(100000);
    struct Case {
        const char* name;
        std::string xml;
        BOOL loaded;
        const wchar_t* log;  // part of the line expected, null none
    } cases[] = {
        {"unclosed tags", "<view><picture>", FALSE, L"does not parse"},
        {"empty text", "", FALSE, L"does not parse"},
        {"no element", "just words", FALSE, L"does not parse"},
        {"binary junk", std::string("\x01\xFF<<<>>>\x02", 10), FALSE, L"does not parse"},
        {"nesting 100,000 deep", tooDeep, FALSE, L"nested more than 100 deep"},
        {"nesting at the limit", deepest, TRUE, nullptr},
        {"a quoted tag is no element", R"(<view a="<view><view>"/>)", TRUE, nullptr},
        {"huge number", R"(<view><view width="99999999999" left="-99999999999"/></view>)", TRUE, L"out of range"},
        {"huge margins", R"(<view><picture stretchMode="ninegrid" nineGridMargins="99999999999,1,1,1"/></view>)",
         TRUE, L"out of range"},
        {"font size of no use", R"(<view><text fontSize="1e999"/></view>)", TRUE, L"no usable size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceLines log;
        Render render;
        EXPECT_EQ(c.loaded, render.LoadFromString(c.xml.c_str()));
        EXPECT_EQ(c.loaded, render.GetRoot() != nullptr);
        // A null entry means the log is not looked at, not that it must be empty.
        if (c.log) {
            EXPECT_TRUE(log.Has({c.log})) << log.lines().size() << " lines";
        }
        // Lays out whatever was loaded, so that dropped widths, margins and font sizes also pass
        // through the layout code and not through the loader alone.
        if (c.loaded) render.SetSize(400, 300);
    }
}

// A width that does not fit counts as not given and reads 0, while a small negative height is in
// range and stays. In the margin list one number out of range drops the other three as well, so 1,
// 2 and 3 do not survive.
TEST(RenderLoad, OutOfRangeNumbersAreDroppedNotWrapped) {
    Render render;
    ASSERT_TRUE(render.LoadFromString(
        R"(<view><view width="99999999999" height="-5"/><picture stretchMode="ninegrid" nineGridMargins="1,2,3,99999999999"/></view>)"));
    const RenderObject* view = render.GetRoot()->FirstChild();
    EXPECT_EQ(0, view->GetDeclaredWidth());
    EXPECT_EQ(-5, view->GetDeclaredHeight());
    // The cast is unchecked: it relies on the picture being the second child in the skin text
    // above.
    const auto* picture = static_cast<const RenderPicture*>(view->NextSibling());
    const RECT& m = picture->GetNineGridMargins();
    EXPECT_EQ(0, m.left + m.right + m.top + m.bottom);
}

TEST(RenderLoad, SkinFilesThatDoNotOpenOrParseLeaveNoTree) {
    testing_support::TempDir dir;
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.File(L"empty.xml"), ""));
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.File(L"cut.xml"), "<view><picture"));
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.File(L"deep.xml"), Nested(100000)));
    // Starts with a UTF-8 byte order mark and has a line break between the tags; neither may stop
    // the parse or take the text element's place as the root's first child.
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.File(L"good.xml"), "\xEF\xBB\xBF<view>\r\n<text value=\"\xE4\xB8\xAD\"/></view>"));
    struct Case {
        const wchar_t* file;
        BOOL loaded;
        const wchar_t* log;
    } cases[] = {
        {L"empty.xml", FALSE, L"does not parse"},
        {L"cut.xml", FALSE, L"does not parse"},
        {L"deep.xml", FALSE, L"nested more than"},
        {L"missing.xml", FALSE, L"does not open"},
        {L"good.xml", TRUE, nullptr},
    };
    for (const Case& c : cases) {
        // The file names are wide strings, which go through a Message to become trace text.
        SCOPED_TRACE(testing::Message() << c.file);
        TraceLines log;
        Render render;
        // No file named missing.xml is written above, so that case fails at opening, with a log
        // line of its own, and not at parsing.
        EXPECT_EQ(c.loaded, render.LoadFromFile(dir.File(c.file).c_str()));
        if (c.log) {
            EXPECT_TRUE(log.Has({c.log}));
        }
    }
    Render render;
    ASSERT_TRUE(render.LoadFromFile(dir.File(L"good.xml").c_str()));
    const auto* text = static_cast<const RenderText*>(render.GetRoot()->FirstChild());
    EXPECT_EQ(std::wstring(L"\x4E2D"), text->GetText()) << "values are UTF-8";
}

// Bold adds 1 and italic 2, so both give 3; a word that is neither adds nothing. Alignments run 0,
// 1, 2 from left or top through the centre to right or bottom, and 1 is the default on both axes.
// Each word sets its own axis, whatever the order, so "bottom" alone leaves the horizontal value
// at 1.
TEST(RenderText, StyleAndAlignmentWords) {
    struct Case {
        const char* attributes;
        int style, hAlign, vAlign;
    } cases[] = {
        {R"(fontStyle="Bold Italic")", 3, 1, 1},
        {R"(fontStyle="Underline")", 0, 1, 1},
        {R"(fontStyle="normal  BOLD")", 1, 1, 1},
        {R"(textAlignment="right bottom")", 0, 2, 2},
        {R"(textAlignment="bottom")", 0, 1, 2},
        {R"(textAlignment="LEFT top")", 0, 0, 0},
        {R"(textAlignment="vcenter right")", 0, 2, 1},
        {R"(textAlignment="sideways")", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Render render;
        ASSERT_TRUE(render.LoadFromString((std::string("<text ") + c.attributes + "/>").c_str()));
        const auto* text = static_cast<const RenderText*>(render.GetRoot());
        EXPECT_EQ(c.style, text->GetFontStyle());
        EXPECT_EQ(c.hAlign, text->GetHorizontalAlignment());
        EXPECT_EQ(c.vAlign, text->GetVerticalAlignment());
    }
}

// Margins count in nine-grid mode alone: the same list gives 4 + 4 + 2 + 2 = 12 there and 0 under
// stretch. An unknown mode word falls back to none.
TEST(RenderPicture, StretchModeWordsAndMargins) {
    struct Case {
        const char* attributes;
        int mode;
        LONG marginSum;
    } cases[] = {
        {R"(stretchMode="TILE")", kStretchTile, 0},
        {R"(stretchMode="stretch" nineGridMargins="4,4,2,2")", kStretchStretch, 0},
        {R"(stretchMode="NineGrid" nineGridMargins="4,4,2,2")", kStretchNineGrid, 12},
        {R"(stretchMode="bogus")", kStretchNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Render render;
        ASSERT_TRUE(render.LoadFromString((std::string("<picture ") + c.attributes + "/>").c_str()));
        const auto* picture = static_cast<const RenderPicture*>(render.GetRoot());
        EXPECT_EQ(c.mode, picture->GetStretchMode());
        const RECT& m = picture->GetNineGridMargins();
        EXPECT_EQ(c.marginSum, m.left + m.right + m.top + m.bottom);
    }
}

}  // namespace
