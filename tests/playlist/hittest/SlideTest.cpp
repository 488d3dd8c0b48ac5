// The hover toolbar of a channel row as it slides in: the parts under a point at each step of
// the slide, the slide's steps themselves, and the tick that finds no hovered row.
#include <windows.h>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListRowParts.h"
#include "graphics/GfxCanvas.h"
#include "graphics/SkinXml.h"
#include "standins/common/HostCallCount.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/graphics/ImageFiles.h"
#include "tests/playlist/hittest/HitTestFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;

TEST_F(PlayListHitTest, ChannelToolbarAtEachStepOfTheSlide) {
    ChannelNodeValues v;
    v.id = 31;
    v.name = L"programme";
    const HRPTITEM programme = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"programme", ROWSTATE_FAVORITE);
    v.id = 32;
    AddNode(programme, host_standins::NewChannelNode(v), 2, L"episode", 0);
    ASSERT_TRUE(programme);

    // With children: btnFav (30) then btnReverse (24) from the cell's right end minus the offset,
    // deleteItem (20) at the right end, drawn over them; all 21 high from the cell's top.
    struct Case { HRPTITEM row; int offset; int x; int y; long part; };
    const Case cases[] = {
        {programme, 10, 285, 105, kPartDelete},
        {programme, 10, 275, 105, kPartSummary},
        {programme, 30, 275, 105, kPartFavoriteButton},
        {programme, 50, 260, 105, kPartFavoriteButton},
        {programme, 50, 285, 105, kPartDelete},
        {programme, 70, 270, 105, kPartReverseButton},
        {programme, 70, 235, 105, kPartFavoriteButton},
        {programme, 90, 250, 105, kPartReverseButton},
        {programme, 90, 215, 105, kPartFavoriteButton},
        {programme, 90, 205, 105, kPartSummary},
        {programme, 99, 240, 105, kPartReverseButton},
        {programme, 99, 210, 105, kPartFavoriteButton},
        {programme, 99, 265, 105, kPartSummary},  // the gap left of the delete picture
        {programme, 99, 290, 125, kPartSummary},  // below the pictures
    };
    for (const Case& c : cases) {
        long result = -1;
        EXPECT_EQ(c.part, HitPart(c.row, c.x, c.y, c.offset, &result))
            << Title(c.row) << " offset " << c.offset << " at (" << c.x << "," << c.y << ")";
        EXPECT_EQ(c.part == kPartSummary ? 0 : 1, result) << Title(c.row) << " at " << c.x;
    }
}

TEST_F(PlayListHitTest, SlideStepsUpToTheToolbarWidth) {
    Hover(m_slideRow);
    EXPECT_EQ(10, m_wnd->GetSlideOffset()) << "the slide starts at the toolbar's edge width";
    for (int expected : {30, 50, 70, 90, 99}) {
        EXPECT_TRUE(m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide));
        EXPECT_EQ(expected, m_wnd->GetSlideOffset());
    }
    EXPECT_FALSE(KillTimer(m_wnd->m_hWnd, CPlayListWnd::kTimerSlide)) << "the last step stopped the timer";
    EXPECT_FALSE(m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide + 1)) << "another timer is not the slide's";

    // A row without children, or at the top level, has nothing to slide.
    const HRPTITEM leaf = Model().GetNextItem(m_slideRow, RPTGN_CHILD);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(0, m_wnd->StartSlideAnimation(Model().GetItemIndex(leaf)));
    EXPECT_EQ(0, m_wnd->StartSlideAnimation(Model().GetItemIndex(m_group)));
    EXPECT_EQ(0, m_wnd->StartSlideAnimation(-5));
}

TEST_F(PlayListHitTest, SkinChangeMidSlideStopsAtTheNewWidth) {
    SlideTo(50);
    LoadSkin("<itemToolBar_width itemToolBar_width=\"60\"/>");
    EXPECT_TRUE(m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide));
    EXPECT_EQ(60, m_wnd->GetSlideOffset());
    EXPECT_FALSE(KillTimer(m_wnd->m_hWnd, CPlayListWnd::kTimerSlide));
}

TEST_F(PlayListHitTest, ASkinNarrowerThanTheSlideSoFarEndsItAtTheNewWidth) {
    SlideTo(90);
    TiXmlDocument doc;
    ASSERT_TRUE(SkinXmlParse(doc, "<playlist><space><itemToolBar_width itemToolBar_width=\"60\"/></space></playlist>",
                             L"test"));
    m_wnd->ApplyStyle(doc.RootElement());
    EXPECT_EQ(60, m_wnd->GetSlideOffset()) << "nothing is drawn past the new toolbar before the next tick";
}

TEST_F(PlayListHitTest, TickWithoutAHoveredRowOnlyStopsTheTimer) {
    // As if a slide had been running when the mouse went.
    ASSERT_TRUE(SetTimer(m_wnd->m_hWnd, CPlayListWnd::kTimerSlide, 60000, nullptr));
    EXPECT_TRUE(m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide));
    EXPECT_EQ(0, m_wnd->GetSlideOffset());
    EXPECT_FALSE(KillTimer(m_wnd->m_hWnd, CPlayListWnd::kTimerSlide));

    // The hovered row deleted mid-slide: the next tick touches nothing.
    Hover(m_slideRow);
    ASSERT_EQ(10, m_wnd->GetSlideOffset());
    ASSERT_TRUE(Model().DeleteItem(m_slideRow, FALSE));
    m_slideRow = nullptr;
    EXPECT_TRUE(m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide));
    EXPECT_LE(m_wnd->GetSlideOffset(), 10);
    EXPECT_FALSE(KillTimer(m_wnd->m_hWnd, CPlayListWnd::kTimerSlide));
}

TEST_F(PlayListHitTest, TheRowControlsHitTestAsksTheWindow) {
    // The control lays the rows out itself; its hit test at a point of the hovered row's
    // toolbar gets the window's part back, at the slide's last step as in between.
    Model().Expand(m_group, 1, FALSE);
    Hover(m_slideRow);
    const int index = Model().GetItemIndex(m_slideRow);
    RECT cell{};
    ASSERT_TRUE(Model().GetItemRect(index, 0, &cell, 0));
    ASSERT_GT(cell.right - cell.left, 120) << "the column fills the panel";
    ExpectToolbarPartsFromTheRightEnd(index, cell.right, cell.top + 5);
}

TEST_F(PlayListHitTest, UnderTheVerticalBarTheToolbarIsHitWhereItIsDrawn) {
    // The column reaches under the bar: rows are drawn cut at the rows area, the toolbar laid
    // out from that cut end, and the control's hit test finds it there.
    Model().Expand(m_group, 1, FALSE);
    Hover(m_slideRow);
    const int index = Model().GetItemIndex(m_slideRow);
    const LONG rowsRight = Model().GetRowsArea().right;
    ASSERT_GT(rowsRight, 120);
    ASSERT_TRUE(Ctrl().SetColumnWidth(0, rowsRight + 30));  // the panel's one column
    RECT cell{};
    ASSERT_TRUE(Model().GetItemRect(index, 0, &cell, 0));
    ASSERT_GT(cell.right, rowsRight) << "the cell runs on under the bar";
    ExpectToolbarPartsFromTheRightEnd(index, rowsRight, cell.top + 5);
}

TEST_F(PlayListHitTest, ClicksLandOnWhatIsDrawnAtEveryStepOfTheSlide) {
    ChannelNodeValues v;
    v.id = 301;
    v.name = L"kept";
    const HRPTITEM kept = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"kept", ROWSTATE_FAVORITE);
    v.id = 302;
    AddNode(kept, host_standins::NewChannelNode(v), 2, L"its episode", 0);
    v.id = 303;
    const HRPTITEM leaf = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"leaf", ROWSTATE_FAVORITE);
    host_standins::LocalFileValues f;
    f.id = 304;
    f.name = L"folder";
    const HRPTITEM folder = AddNode(m_group, host_standins::NewLocalFileNode(f), 2, L"folder", 0);
    f.id = 305;
    AddNode(folder, host_standins::NewLocalFileNode(f), 2, L"file", 0);
    ASSERT_TRUE(kept && leaf && folder);
    Model().Expand(m_group, 1, FALSE);

    for (int offset : {10, 30, 50, 70, 90, 99}) {
        SlideTo(offset);
        for (HRPTITEM row : {m_slideRow, kept, leaf, folder}) ExpectHitsOnDrawnButtons(row, offset);
    }
}

TEST_F(PlayListHitTest, EndButtonsLandOnWhatIsDrawn) {
    host_standins::CloudTaskValues t;
    t.id = 311;
    t.name = L"cloud";
    const HRPTITEM cloud = AddNode(m_group, host_standins::NewCloudTaskNode(t), 2, L"cloud", 0);
    ChannelNodeValues v;
    v.kind = NODE_RECOMMENDED;
    v.id = 312;
    v.name = L"recommended";
    const HRPTITEM recommended = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"recommended", 0);
    host_standins::LocalFileValues f;
    f.id = 313;
    f.name = L"top folder";
    f.folder = true;
    const HRPTITEM topFolder = AddNode(RPTI_ROOT, host_standins::NewLocalFileNode(f), 1, L"top folder", 0);
    host_standins::TvChannelValues tv;
    tv.id = 314;
    tv.name = L"CCTV";
    CComPtr<IDispatch> entry;
    ASSERT_EQ(S_OK, host_standins::NewTvChannel(tv)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&entry)));
    const HRPTITEM kept = AddNode(RPTI_ROOT, entry, 1, L"CCTV", ROWSTATE_FAVORITE);
    const HRPTITEM plain = AddNode(RPTI_ROOT, entry, 1, L"CCTV-2", 0);
    ASSERT_TRUE(cloud && recommended && topFolder && kept && plain);
    Model().Expand(m_group, 1, FALSE);
    for (HRPTITEM row : {cloud, recommended, topFolder, kept, plain}) ExpectHitsOnDrawnButtons(row, 0);
}

TEST_F(PlayListHitTest, HitTestsOfASlideFrameAskTheHostNothing) {
    // Rows of every kind with a button; painted once, as the page was before the slide.
    ChannelNodeValues v;
    v.id = 321;
    v.name = L"episode";
    v.newCount = 1;
    AddNode(m_slideRow, host_standins::NewChannelNode(v), 2, L"episode", 0);
    host_standins::CloudTaskValues t;
    t.id = 322;
    const HRPTITEM cloud = AddNode(m_group, host_standins::NewCloudTaskNode(t), 2, L"cloud", 0);
    host_standins::LocalFileValues f;
    f.id = 323;
    const HRPTITEM file = AddNode(m_group, host_standins::NewLocalFileNode(f), 2, L"file", 0);
    host_standins::TvChannelValues tv;
    tv.id = 324;
    CComPtr<IDispatch> entry;
    ASSERT_EQ(S_OK, host_standins::NewTvChannel(tv)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&entry)));
    const HRPTITEM channel = AddNode(RPTI_ROOT, entry, 1, L"CCTV", 0);
    m_manager->SetServerTime(46000.5);
    const HRPTITEM programme = AddProgramme(channel, 324, L"later", 46000.6, 46000.7);
    ASSERT_TRUE(cloud && file && channel && programme);
    Model().Expand(m_group, 1, FALSE);
    Model().Expand(m_slideRow, 1, FALSE);
    SlideTo(30);
    std::vector<HRPTITEM> rows;
    for (int i = 0; i < Model().GetItemCount(); ++i) rows.push_back(Model().GetItemHandle(i));
    long result = 0;
    for (HRPTITEM row : rows) HitPart(row, 150, 110, 30, &result);

    const LONG before = host_standins::HostCallCount();
    m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide);
    ASSERT_EQ(50, m_wnd->GetSlideOffset());
    for (HRPTITEM row : rows) {
        const LONG atRow = host_standins::HostCallCount();
        for (int x = 0; x < 300; x += 3) HitPart(row, x, 110, 50, &result);
        EXPECT_EQ(atRow, host_standins::HostCallCount()) << Title(row);
    }
    EXPECT_EQ(before, host_standins::HostCallCount()) << "host calls made by the hit tests of one slide frame";
}

}  // namespace
}  // namespace playlist_tests
