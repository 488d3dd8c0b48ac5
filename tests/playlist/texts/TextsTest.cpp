// Row texts: durations at their boundaries, the tooltip table, and over a window of stand-in
// rows the summary tooltips and the progress texts of the rows in view as watching goes on.
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListTexts.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;
using host_standins::CChannelNodeStandin;
using host_standins::WatchRecord;

// The two formats part ways in how they treat zero. The words leave out a unit that is zero, so
// 3601 = 1 hour + 0 minutes + 1 second gives 01小时01秒, while the clock keeps the empty field as
// 01:00:01. Zero and negative durations give empty text in both. Hours don't roll over into days:
// 360000 / 3600 = 100, which also shows that two digits are a minimum width.
TEST(PlayListTexts, ClockAndWordsAtTheirBoundaries) {
    struct Case { long seconds; const wchar_t* clock; const wchar_t* words; };
    const Case cases[] = {
        {-5, L"", L""},
        {0, L"", L""},
        {1, L"00:01", L"01秒"},
        {59, L"00:59", L"59秒"},
        {60, L"01:00", L"01分"},
        {61, L"01:01", L"01分01秒"},
        {3599, L"59:59", L"59分59秒"},
        {3600, L"60:00", L"01小时"},          // the clock keeps minutes up to an hour and a second
        {3601, L"01:00:01", L"01小时01秒"},
        {3661, L"01:01:01", L"01小时01分01秒"},
        {86399, L"23:59:59", L"23小时59分59秒"},
        {360000, L"100:00:00", L"100小时"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.clock, CPlayListWnd::FormatClock(c.seconds)) << c.seconds;
        EXPECT_EQ(c.words, CPlayListWnd::FormatDurationWords(c.seconds)) << c.seconds;
    }
}

// RowPartToolTip gives its answer in two ways, the tooltip number as the return value and the text
// through the pointer. The number belongs to the part, so both wordings of a button share it. A
// part without a tooltip for these facts gives kNoToolTip.
TEST(PlayListTexts, ToolTipTableByPartAndRowFacts) {
    RowTipFacts live;
    live.hasChannel = true;
    live.channelType = 5;
    // The facts are built up by copying, so a difference between two lines of the table comes from
    // what was changed after the copy. Types 5 and 2 differ in the play button's text alone here.
    RowTipFacts film = live;
    film.channelType = 2;
    RowTipFacts all = film;
    all.canReverse = all.canFavorite = all.canPin = true;
    RowTipFacts marked = all;
    marked.state = ROWSTATE_REVERSED | ROWSTATE_FAVORITE | ROWSTATE_PINNED;
    RowTipFacts none;  // no channel, no actions, every bit set
    // With the state bits set but no action possible, the reverse and pin buttons must give no
    // tooltip. That shows the can-flags are asked before the bits.
    none.state = marked.state;
    struct Case { long part; const RowTipFacts* facts; long number; const wchar_t* text; };
    const Case cases[] = {
        {kPartFetching, &none, 1, L"正在获取信息"},
        {kPartDelete, &none, 2, L"删除"},
        {kPartPlaying, &none, 3, L"正在播放"},
        {kPartRecommended, &none, 4, L"推荐节目"},
        {kPartPopularity, &none, 5, L"人气数"},
        {kPartNew, &none, 6, L"新上线"},
        {kPartLastWatched, &none, 7, L"上次观看到"},
        {kPartPlayButton, &live, 8, L"开始播放"},
        {kPartPlayButton, &film, 8, L"继续播放"},
        {kPartPlayButton, &none, 8, L"继续播放"},
        {kPartReverseButton, &all, 9, L"反序播放本组内的节目"},
        {kPartReverseButton, &marked, 9, L"取消反序"},
        {kPartReverseButton, &none, kNoToolTip, L""},
        {kPartFavoriteButton, &all, 10, L"收藏当前节目"},
        {kPartFavoriteButton, &marked, 10, L"取消收藏"},
        {kPartFavoriteButton, &none, 10, L"此节目无法收藏"},  // whatever its favourite bit
        {kPartPinButton, &all, 11, L"固定当前节目到播放列表顶部"},
        {kPartPinButton, &marked, 11, L"取消置顶"},
        {kPartPinButton, &none, kNoToolTip, L""},
        {kPartSummary, &all, kSummaryToolTip, L""},  // the window builds the summary
        {kPartUpdated, &none, 13, L"节目有更新"},
        {1, &all, kNoToolTip, L""},
        {53, &all, kNoToolTip, L""},
    };
    for (const Case& c : cases) {
        // The text starts filled, so the lines that expect L"" prove that the function clears it,
        // even when it returns kNoToolTip.
        std::wstring text = L"stale";
        EXPECT_EQ(c.number, RowPartToolTip(c.part, *c.facts, &text)) << c.part;
        EXPECT_EQ(c.text, text) << c.part;
    }
}

// The line and the picture are chosen separately from the state bits. With no cloud bit set there
// is still a line, but GetCloudStateImage returns false. When uploading and failed are both set,
// uploading wins in both.
TEST(PlayListTexts, CloudStateLinesAndPictures) {
    struct Case { UINT state; const wchar_t* line; bool picture; PlayListImage image; };
    const Case cases[] = {
        {ROWSTATE_CLOUD_UPLOADING, L"正在上传中", true, kPlImageCloudUploading},
        {ROWSTATE_CLOUD_PAUSED, L"暂停上传", true, kPlImageCloudPause},
        {ROWSTATE_CLOUD_UPLOADFAILED, L"上传失败", true, kPlImageCloudError},
        {ROWSTATE_CLOUD_IMPORTFAILED, L"导入失败", true, kPlImageCloudError},
        {ROWSTATE_CLOUD_STATUS6, L"上传成功", true, kPlImageCloudError},
        {ROWSTATE_CLOUD_STATUS8, L"上传成功", true, kPlImageCloudServer},
        {0, L"上传成功", false, kPlImageCloudServer},
        {ROWSTATE_CLOUD_UPLOADING | ROWSTATE_CLOUD_UPLOADFAILED, L"正在上传中", true, kPlImageCloudUploading},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line, CloudStateLine(c.state)) << std::hex << c.state;
        // The start value is none of the pictures in the table, so a call that returned true
        // without setting the image would fail the comparison below.
        PlayListImage image = kPlImageCount;
        EXPECT_EQ(c.picture, CPlayListWnd::GetCloudStateImage(c.state, &image)) << std::hex << c.state;
        if (c.picture) {
            EXPECT_EQ(c.image, image) << std::hex << c.state;
        }
    }
}

// A window over a local manager of the test's own.
class PlayListRowTexts : public PlayListFixture {
protected:
    // The order matters: the base makes a first window, then the local manager is installed, and
    // the window is made again so that it finds this manager. The group row comes last because
    // rows of the first window would be gone with it.
    void SetUp() override {
        PlayListFixture::SetUp();
        m_local = host_standins::InstallLocalManager();
        ASSERT_NE(nullptr, m_local);
        RecreateWindow();  // the window looks the local manager up when it is made
        m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    }
    // The window goes first, while the manager it looked up still exists. The test's own reference
    // follows, and then the base clears up the rest.
    void TearDown() override {
        m_wnd.reset();
        m_local.Release();
        PlayListFixture::TearDown();
    }
    // Adds a channel row at the end of the Today group. The node is returned so that a test can
    // later read what the window wrote into it, and the row handle comes back through the pointer.
    CComPtr<CChannelNodeStandin> Channel(const ChannelNodeValues& v, HRPTITEM* row, UINT extraState = 0) {
        auto node = host_standins::NewChannelNode(v);
        *row = m_wnd->InsertChannelRow(&Ctrl(), node, m_group, RPTI_LAST, extraState);
        return node;
    }
    // Asks the window and not the bare table, because for kPartSummary the table yields just the
    // number and the window puts the lines together. Only the row and the part of the hit are
    // filled in.
    std::wstring Tip(HRPTITEM row, long part, long* number = nullptr) {
        RPTHITTESTINFO hit;
        hit.item = row;
        hit.part = part;
        std::wstring text;
        const long n = m_wnd->GetToolTipText(&Ctrl(), hit, &text);
        if (number) *number = n;
        return text;
    }

    CComPtr<host_standins::CLocalManagerStandin> m_local;
    HRPTITEM m_group = nullptr;
};

// A summary is the title followed by the lines that apply, in the order position, source or cloud
// state, favourite mark, and each line ends in a line break, the last one too. The values object
// is reused from row to row, so a field that isn't set again carries over.
TEST_F(PlayListRowTexts, SummaryLinesPerRowKind) {
    ChannelNodeValues v;
    v.id = 11;
    v.name = L"山海情 \"第一集\" ');|\r\nnext";  // the title is shown as it is
    v.channelType = 2;
    v.deviceKind = 4;
    HRPTITEM film = nullptr;
    Channel(v, &film, ROWSTATE_FAVORITE);
    // 3661 seconds are 3600 + 60 + 1, hence 01小时01分01秒 in the expected text.
    m_local->SetRecord(11, WatchRecord{3661, 5000, 0, 0});

    v.id = 12;
    v.name = L"flagged";
    // With this flag the record is looked up by subId: it is stored under 912, there is none under
    // 12, and the summary still finds it. Its position and length are zero and its last field is
    // 1, which gives 10秒 here.
    v.subIdFlag = true;
    v.subId = 912;
    v.deviceKind = 0;
    HRPTITEM flagged = nullptr;
    auto flaggedNode = Channel(v, &flagged);
    m_local->SetRecord(912, WatchRecord{0, 0, 0, 1});

    // Starts from fresh values, otherwise the sub id and its flag would carry over to the live
    // row.
    v = ChannelNodeValues{};
    v.id = 13;
    v.name = L"live";
    v.channelType = 1;
    v.cloudItem = true;
    HRPTITEM live = nullptr;
    Channel(v, &live);
    m_local->SetRecord(13, WatchRecord{50, 100, 0, 0});  // a start type shows no position

    host_standins::LocalFileValues f;
    f.id = 20;
    f.name = L"file";
    f.path = L"C:\\v\\file.mp4";
    // No record is stored for id 20, so the 59 seconds in the summary come from the file's own
    // node.
    f.playPosition = 59;
    f.duration = 100;
    HRPTITEM file = m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(f), m_group, RPTI_LAST, 0);

    host_standins::CloudTaskValues t;
    t.id = 30;
    t.channelId = 30;
    t.name = L"cloud";
    // Both cloud rows are built from the same values, so their different second lines come from
    // the state bits given here.
    HRPTITEM uploading = m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(t), m_group, RPTI_LAST,
                                                   ROWSTATE_CLOUD_UPLOADING);
    HRPTITEM serverSide = m_wnd->InsertCloudTaskRow(&Ctrl(), host_standins::NewCloudTaskNode(t), m_group, RPTI_LAST,
                                                    ROWSTATE_CLOUD_STATUS6);
    ASSERT_TRUE(film && flagged && live && file && uploading && serverSide);

    long number = 0;
    EXPECT_EQ(std::wstring(L"山海情 \"第一集\" ');|\r\nnext\r\n") + L"观看到：01小时01分01秒\r\n来自手机同步\r\n已收藏\r\n",
              Tip(film, kPartSummary, &number));
    EXPECT_EQ(kSummaryToolTip, number);
    EXPECT_EQ(L"flagged\r\n观看到：10秒\r\n来自第三方播放\r\n", Tip(flagged, kPartSummary));
    EXPECT_EQ(L"live\r\n来自云播\r\n", Tip(live, kPartSummary));
    EXPECT_EQ(L"file\r\n观看到：59秒\r\n", Tip(file, kPartSummary));
    EXPECT_EQ(L"cloud\r\n正在上传中\r\n", Tip(uploading, kPartSummary));
    EXPECT_EQ(L"cloud\r\n上传成功\r\n", Tip(serverSide, kPartSummary));

    // The buttons read the row's own facts.
    EXPECT_EQ(L"取消收藏", Tip(film, kPartFavoriteButton));
    EXPECT_EQ(L"继续播放", Tip(film, kPartPlayButton));
    EXPECT_EQ(L"开始播放", Tip(live, kPartPlayButton));
    // The number still holds kSummaryToolTip from the film row, so the check below proves that it
    // was written anew.
    Tip(nullptr, kPartSummary, &number);
    EXPECT_EQ(kNoToolTip, number) << "no row, no summary";
}

// Progress texts are read once for a row in view and then kept until a topic or
// ForgetProgressTexts drops them. The return value of UpdateVisibleProgressTexts counts the rows
// read, which is how the test tells a fresh read from a kept text.
TEST_F(PlayListRowTexts, ProgressTextsFollowWatchingOfRowsInView) {
    ChannelNodeValues v;
    v.id = 41;
    v.name = L"episode";
    HRPTITEM row = nullptr;
    auto episode = Channel(v, &row);
    v.id = 42;
    v.subIdFlag = true;
    v.subId = 942;
    HRPTITEM flaggedRow = nullptr;
    auto flagged = Channel(v, &flaggedRow);
    host_standins::LocalFileValues f;
    f.id = 43;
    f.path = L"C:\\v\\a.mp4";
    f.playPosition = 100;
    f.duration = 1000;
    auto file = host_standins::NewLocalFileNode(f);
    m_wnd->InsertLocalFileRow(&Ctrl(), file, m_group, RPTI_LAST, 0);
    HRPTITEM unwatched = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"Unwatched");
    v = ChannelNodeValues{};
    v.id = 44;
    auto hidden = host_standins::NewChannelNode(v);
    m_wnd->InsertChannelRow(&Ctrl(), hidden, unwatched, RPTI_LAST, 0);
    // Both groups must be open, or their rows would not be in view and would be passed over for
    // that reason alone.
    Ctrl().Model().Expand(m_group, 1, FALSE);
    Ctrl().Model().Expand(unwatched, 1, FALSE);
    ASSERT_TRUE(row && flaggedRow);

    m_local->SetRecord(41, WatchRecord{100, 1000, 0, 0});
    m_local->SetRecord(942, WatchRecord{0, 0, 0, 1});
    // The hidden row has a record as well, so its empty text comes from its group and not from
    // missing data.
    m_local->SetRecord(44, WatchRecord{100, 1000, 0, 0});
    // The rows were read when they came into view (the scroll of the expansions), before
    // these records were written: watching went on since.
    m_wnd->ForgetProgressTexts();
    // The three are the episode, the flagged row and the file; the row of the unwatched group
    // isn't counted. 100 seconds make 01:40, and 100 of 1000 is 10 %, well below the limit for
    // "end".
    EXPECT_EQ(3, m_wnd->UpdateVisibleProgressTexts(&Ctrl()));
    EXPECT_EQ(L"01:40", episode->values().progressText);
    EXPECT_EQ(L"end", flagged->values().progressText) << "watched through";
    EXPECT_EQ(L"01:40", file->values().progressText);
    EXPECT_EQ(L"", hidden->values().progressText) << "the unwatched group shows no progress";

    // Scrolling over the rows again reads nothing again.
    m_local->SetRecord(41, WatchRecord{200, 1000, 0, 0});
    EXPECT_EQ(0, m_wnd->UpdateVisibleProgressTexts(&Ctrl()));
    EXPECT_EQ(L"01:40", episode->values().progressText);

    // Watching went on: the records changed, and the rows in view show it.
    m_wnd->OnHostTopic(nullptr, "recentchanged", nullptr);
    // One record changed, but the topic doesn't say which, so the three rows are read again. 200 =
    // 3 * 60 + 20 gives 03:20.
    EXPECT_EQ(3, m_wnd->UpdateVisibleProgressTexts(&Ctrl()));
    EXPECT_EQ(L"03:20", episode->values().progressText);
    // 850 of 1000 is 85 %, past the 80 % that hold for a row directly under a group.
    m_local->SetRecord(41, WatchRecord{850, 1000, 0, 0});
    m_wnd->OnHostTopic(nullptr, "recentchanged", nullptr);
    m_wnd->UpdateVisibleProgressTexts(&Ctrl());
    EXPECT_EQ(L"end", episode->values().progressText) << "80 % of a top row";
}

}  // namespace
}  // namespace playlist_tests
