// The row parts the window answers under a point, for every row kind, with pictures of sizes
// that tell the buttons apart: a table of (row, point, slide offset) -> part. The rows' cell is
// the same for all and the drawing rectangle is that cell less the margins and one indent.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListRowParts.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/hittest/HitTestFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;

// A live TV entry as the IDispatch its row holds.
CComPtr<IDispatch> TvNode(const host_standins::TvChannelValues& values) {
    CComPtr<IDispatch> node;
    auto entry = host_standins::NewTvChannel(values);
    if (entry) entry->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&node));
    return node;
}

TEST_F(PlayListHitTest, FavouriteButtonAsWideAsThePictureShown) {
    ChannelNodeValues v;
    v.id = 33;
    v.name = L"plain";
    const HRPTITEM plain = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"plain", 0);
    const HRPTITEM favourite = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"kept", ROWSTATE_FAVORITE);
    v.cloudItem = true;
    const HRPTITEM cloudItem = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"cloud", 0);
    ASSERT_TRUE(plain && favourite && cloudItem);
    // Without children the favourite sits directly left of the delete picture (280..300): btnFav
    // (30) for a favourite and a cloud item, btnNoFav (18) otherwise; 21 high from the cell's top.
    struct Case { HRPTITEM row; int x; int y; long part; };
    const Case cases[] = {
        {favourite, 251, 105, kPartFavoriteButton},
        {favourite, 249, 105, kPartSummary},
        {cloudItem, 251, 105, kPartFavoriteButton},
        {plain, 255, 105, kPartSummary},
        {plain, 262, 105, kPartFavoriteButton},
        {plain, 279, 120, kPartFavoriteButton},
        {plain, 279, 121, kPartSummary},
        {plain, 280, 105, kPartDelete},
        {plain, 100, 110, kPartSummary},
    };
    for (const Case& c : cases) {
        long result = -1;
        EXPECT_EQ(c.part, HitPart(c.row, c.x, c.y, 0, &result)) << Title(c.row) << " at (" << c.x << "," << c.y << ")";
        EXPECT_EQ(c.part == kPartSummary ? 0 : 1, result) << Title(c.row) << " at " << c.x;
    }
}

TEST_F(PlayListHitTest, BoxesMarksAndEndButtonsOfEachRowKind) {
    ChannelNodeValues v;
    v.id = 41;
    v.name = L"top";
    const HRPTITEM top = AddNode(RPTI_ROOT, host_standins::NewChannelNode(v), 1, L"top", 0);
    v.id = 42;
    const HRPTITEM playing = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"playing", ROWSTATE_PLAYING);
    const HRPTITEM virtualMark = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"virtual", ROWSTATE_VPLAYING);
    host_standins::LocalFileValues f;
    f.id = 51;
    f.name = L"folder";
    f.folder = true;
    const HRPTITEM folder = AddNode(RPTI_ROOT, host_standins::NewLocalFileNode(f), 1, L"folder", 0);
    f.id = 52;
    f.folder = false;
    const HRPTITEM file = AddNode(m_group, host_standins::NewLocalFileNode(f), 2, L"file", ROWSTATE_PLAYING);
    host_standins::CloudTaskValues t;
    t.id = 61;
    t.name = L"cloud";
    const HRPTITEM cloud = AddNode(m_group, host_standins::NewCloudTaskNode(t), 2, L"cloud", ROWSTATE_PLAYING);
    v.kind = NODE_RECOMMENDED;
    v.id = 71;
    const HRPTITEM recommended = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"recommended", 0);
    host_standins::TvChannelValues tv;
    tv.id = 81;
    tv.name = L"CCTV";
    const HRPTITEM channel = AddNode(RPTI_ROOT, TvNode(tv), 1, L"CCTV", ROWSTATE_FAVORITE);
    const HRPTITEM group = m_group;
    ASSERT_TRUE(top && playing && virtualMark && folder && file && cloud && recommended && channel);
    m_wnd->SetPlayingIds(42, 0);

    // Tree boxes 9 x 9 at the drawing rectangle's left (14), centred: 14..23 x 109..118.
    // Playing marks: 12 x 12 (virtual 10 x 10); cloud and channel rows centre theirs on x = 14,
    // file rows end it one element space (6) before the content (14 + 9 + 6 = 29).
    struct Case { HRPTITEM row; int x; int y; long part; long result; };
    const Case cases[] = {
        {group, 18, 112, kPartTreeBox, 1},
        {group, 18, 120, kPartSummary, 0},
        {top, 18, 112, kPartTreeBox, 1},
        {top, 24, 112, kPartSummary, 0},
        {playing, 9, 110, kPartPlaying, 1},
        {playing, 19, 110, kPartPlaying, 1},
        {playing, 20, 110, kPartSummary, 0},
        {virtualMark, 9, 110, kPartPlaying, 1},
        {virtualMark, 8, 110, kPartSummary, 0},
        {file, 11, 110, kPartPlaying, 1},
        {file, 23, 110, kPartSummary, 0},
        {folder, 18, 112, kPartTreeBox, 1},
        {folder, 290, 110, kPartDelete, 1},      // level 1: the delete picture only, centred
        {folder, 265, 110, kPartSummary, 0},
        {file, 265, 105, kPartFavoriteButton, 1},  // the edge picture (btnNoFav, 18) in its place
        {cloud, 8, 110, kPartPlaying, 1},
        {cloud, 290, 110, kPartDelete, 1},
        {cloud, 255, 110, kPartFavoriteButton, 1},  // btnFav disabled (30) beside the delete picture
        {cloud, 249, 110, kPartSummary, 0},
        {recommended, 285, 110, kPartFavoriteButton, 1},
        {recommended, 280, 110, kPartSummary, 0},
        {channel, 18, 112, kPartTreeBox, 1},
        {channel, 275, 110, kPartFavoriteButton, 1},  // a favourite shows btnFav (30)
        {channel, 200, 110, kPartNone, 0},
    };
    for (const Case& c : cases) {
        long result = -1;
        EXPECT_EQ(c.part, HitPart(c.row, c.x, c.y, 0, &result)) << Title(c.row) << " at (" << c.x << "," << c.y << ")";
        EXPECT_EQ(c.result, result) << Title(c.row) << " at (" << c.x << "," << c.y << ")";
    }
}

TEST_F(PlayListHitTest, EpisodeBadgeAfterTheTitleOrAtTheEnd) {
    ChannelNodeValues v;
    v.id = 91;
    v.name = L"programme";
    const HRPTITEM programme = AddNode(m_group, host_standins::NewChannelNode(v), 2, L"programme", 0);
    v.id = 92;
    v.newCount = 1;
    const HRPTITEM shortTitle = AddNode(programme, host_standins::NewChannelNode(v), 2, L"ep", 0);
    const std::wstring longText(60, L'W');
    const HRPTITEM longTitle = AddNode(programme, host_standins::NewChannelNode(v), 2, longText.c_str(), 0);
    v.newCount = 0;
    v.progressText = L"12:00";
    const HRPTITEM progress = AddNode(programme, host_standins::NewChannelNode(v), 2, L"ep", 0);
    ASSERT_TRUE(programme && shortTitle && longTitle && progress);

    const int contentLeft = 14 + 9 + 6;
    const SIZE title = RowTextSize(nullptr, L"ep", m_wnd->Style().GetTextFont());
    const SIZE badge = RowTextSize(nullptr, kNewBadgeText, m_wnd->Style().GetSmallFont());
    const SIZE clock = RowTextSize(nullptr, L"12:00", m_wnd->Style().GetInfoFont());
    ASSERT_GT(title.cx, 0);
    ASSERT_GT(badge.cx, 2);
    ASSERT_GT(clock.cx, 2);
    const int y = 113;
    struct Case { HRPTITEM row; int x; long part; };
    const Case cases[] = {
        {shortTitle, contentLeft + title.cx + 1, kPartNew},
        {shortTitle, contentLeft + title.cx + badge.cx + 1, kPartSummary},
        {shortTitle, 298, kPartSummary},
        {longTitle, 298, kPartNew},
        {longTitle, 299 - badge.cx - 1, kPartSummary},
        {progress, 298, kPartLastWatched},
        {progress, 299 - clock.cx - 1, kPartSummary},
    };
    for (const Case& c : cases) {
        long result = -1;
        EXPECT_EQ(c.part, HitPart(c.row, c.x, y, 0, &result)) << Title(c.row).substr(0, 8) << " at " << c.x;
    }
}

TEST_F(PlayListHitTest, ProgrammesByTheGuideClock) {
    host_standins::TvChannelValues tv;
    tv.id = 101;
    tv.name = L"CCTV";
    const HRPTITEM channel = AddNode(RPTI_ROOT, TvNode(tv), 1, L"CCTV", 0);
    const DATE now = 46000.5;
    m_manager->SetServerTime(now);
    const double hour = 1.0 / 24;
    const HRPTITEM past = AddProgramme(channel, 101, L"past", now - 2 * hour, now - hour);
    const HRPTITEM onAir = AddProgramme(channel, 101, L"on air", now - hour, now + hour);
    const HRPTITEM future = AddProgramme(channel, 101, L"future", now + hour, now + 2 * hour);
    ASSERT_TRUE(past && onAir && future);

    // Subscription is 16 x 16: the booking picture right-aligned at 299, centred (105..121).
    struct Case { HRPTITEM row; int x; int y; long part; long result; };
    const Case cases[] = {
        {past, 290, 110, kPartProgrammeText, 0},
        {onAir, 290, 101, kPartOnAir, 1},  // the on-air end spans the row's height
        {onAir, 280, 110, kPartProgrammeText, 0},
        {future, 290, 110, kPartBooking, 1},
        {future, 290, 103, kPartProgrammeText, 0},
        {future, 280, 110, kPartProgrammeText, 0},
    };
    for (const Case& c : cases) {
        long result = -1;
        EXPECT_EQ(c.part, HitPart(c.row, c.x, c.y, 0, &result)) << Title(c.row) << " at (" << c.x << "," << c.y << ")";
        EXPECT_EQ(c.result, result) << Title(c.row);
    }
    // A channel with days to look back on answers the programme text everywhere, as a part.
    m_manager->SetGuideDays(101, 1, 1);
    m_wnd->ForgetPaintValues();  // as the window does when the host's guide changes
    for (HRPTITEM row : {past, onAir, future}) {
        long result = -1;
        EXPECT_EQ(kPartProgrammeText, HitPart(row, 290, 110, 0, &result)) << Title(row);
        EXPECT_EQ(1, result) << Title(row);
    }
}

TEST_F(PlayListHitTest, RetryLinkAndEmptyPage) {
    const HRPTITEM failed = AddKindRow(m_group, ROW_FETCHFAILED, L"");
    const HRPTITEM folderHeader = AddKindRow(m_group, ROW_LOCALFOLDER, L"");
    const HRPTITEM page = AddKindRow(m_group, ROW_EMPTYPAGE, L"");
    ASSERT_TRUE(failed && folderHeader && page);
    SetLevel(failed, 2);
    SetLevel(folderHeader, 2);
    SetLevel(page, 2);

    const SIZE message = RowTextSize(nullptr, kFetchFailedText, m_wnd->Style().GetTextFont());
    const SIZE link = RowTextSize(nullptr, kRetryLinkText, m_wnd->Style().GetTextFont());
    ASSERT_GT(message.cx, 0);
    ASSERT_GT(link.cx, 0);
    const int linkLeft = 14 + 9 + 6 + 20 + message.cx + 8;
    long result = -1;
    EXPECT_EQ(kPartRetryLink, HitPart(failed, linkLeft + 1, 113, 0, &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(kPartRetryLink, HitPart(failed, linkLeft + link.cx + 1, 113, 0, &result)) << "2 pixels wider";
    EXPECT_EQ(kPartNone, HitPart(failed, linkLeft - 1, 113, 0, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(kPartNone, HitPart(folderHeader, linkLeft + 1, 113, 0, &result)) << "the folder header has no link";

    // The page's picture lies past the centre of the window's client area; the whole page
    // answers, also beside the picture.
    RECT client{};
    GetClientRect(m_wnd->m_hWnd, &client);
    const int x = client.right / 2 + 20;
    const int y = client.bottom / 2 + 20;
    EXPECT_EQ(kPartEmptyPageTry, HitPart(page, x + 1, y + 1, 0, &result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(kPartEmptyPageTry, HitPart(page, x + 39, y + 29, 0, &result));
    EXPECT_EQ(kPartNone, HitPart(page, x + 40, y + 1, 0, &result));
    EXPECT_EQ(1, result);
}

}  // namespace
}  // namespace playlist_tests
