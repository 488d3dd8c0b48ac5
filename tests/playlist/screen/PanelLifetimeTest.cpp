// Panels made and destroyed under one frame on the real display, where Wine's X11 driver
// makes objects of its own: nothing stays behind, two panels live side by side and go in
// either order, and a panel may go while the host still owes it answers.
#include <windows.h>

#include <gtest/gtest.h>

#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "tests/playlist/screen/PanelScreenFixture.h"
#include "testsupport/ResourceCounters.h"

namespace playlist_screen_tests {
namespace {

using host_standins::AnswerMode;
using host_standins::CChannelManagerStandin;

constexpr long kRecent = 0, kFavourites = 1, kLocal = 2, kLiveTv = 3;
constexpr long kByWatchDate = 0, kByType = 1, kByFolder = 2;
constexpr long kChannelKind = 3;  // a programme or an episode

long TopRows(IPlayListHost* host) {
    long rows = -1;
    EXPECT_EQ(S_OK, host->GetItemCounts(&rows));
    return rows;
}

long TopRows(const Panel& panel) {
    return panel.ctrl() ? static_cast<long>(panel.ctrl()->Model().GetChildCount(RPTI_ROOT, FALSE)) : -1;
}

// Every list shown, a folder opened and the mouse over the rows, then the panel destroyed:
// what the panel, its row control, its pictures and its tooltips made goes with it.
TEST_F(PanelOnScreen, PanelsShownAndDestroyedUnderOneFrameLeaveNothingBehind) {
    RECT client{};
    GetClientRect(m_frame.hwnd(), &client);
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            Panel panel = MakePanel(client);
            ShowList(kRecent, kByWatchDate);
            if (HRPTITEM row = FirstParentRow(panel)) panel.object->ExpandItem(panel.ctrl(), row, 1, false);
            ShowList(kLiveTv, kByFolder);
            ShowList(kLocal, kByWatchDate);
            ShowList(kFavourites, kByType);
            const RECT first = RowRect(panel, panel.ctrl()->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD));
            MouseAt(*panel.ctrl(), {first.left + 40, (first.top + first.bottom) / 2});
            UpdateWindow(panel.hwnd);
            ParkMouse();
            DestroyPanel(panel);
            Settled();
            ForgetWhatTheHostRecorded();
        },
        3, 12);
    EXPECT_EQ("", growth.Leaks());
}

struct TwoPanelsCase {
    const char* what;
    bool newerFirst;  // the panel made last goes first
};

void PrintTo(const TwoPanelsCase& c, std::ostream* os) { *os << c.what; }

class TwoPanels : public PanelOnScreen, public ::testing::WithParamInterface<TwoPanelsCase> {};

// Two panels side by side under one host; the host drives the one linked last. Whichever
// goes first, the other keeps showing its rows, and the host never reaches a panel that went.
TEST_P(TwoPanels, LiveSideBySideAndGoInEitherOrder) {
    const TwoPanelsCase& c = GetParam();
    RECT client{};
    GetClientRect(m_frame.hwnd(), &client);
    const int half = client.right / 2;
    Panel older = MakePanel({0, 0, half, client.bottom});
    Panel newer = MakePanel({half, 0, client.right, client.bottom});
    ASSERT_TRUE(older.hwnd && newer.hwnd);
    ShowList(kRecent, kByType);
    EXPECT_EQ(TopRows(newer), TopRows(m_host)) << "the host drives the panel linked last";
    ShownAsPainted(older, L"playlist-screen-two-older");
    ShownAsPainted(newer, L"playlist-screen-two-newer");

    Panel& first = c.newerFirst ? newer : older;
    Panel& second = c.newerFirst ? older : newer;
    const long secondRows = TopRows(second);
    DestroyPanel(first);
    Settled();
    // The host's calls reach the panel left, or nothing; never the one that went.
    ShowList(kFavourites, kByType);
    if (c.newerFirst) {
        EXPECT_EQ(secondRows, TopRows(second)) << "the older panel is not the host's and keeps its list";
    } else {
        EXPECT_EQ(TopRows(second), TopRows(m_host)) << "the host still drives the newer panel";
    }
    ShownAsPainted(second, L"playlist-screen-two-left");
    DestroyPanel(second);
    Settled();
    // Without a panel the host answers and leaves the count alone.
    long rows = -7;
    EXPECT_EQ(S_OK, m_host->GetItemCounts(&rows));
    EXPECT_EQ(-7, rows);
    EXPECT_EQ(S_OK, m_host->ForceFilterList(kRecent));

    // A panel made afterwards is linked and driven again.
    Panel again = MakePanel(client);
    ShowList(kRecent, kByType);
    EXPECT_EQ(TopRows(again), TopRows(m_host));
    EXPECT_GT(TopRows(again), 0);
    DestroyPanel(again);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoPanels,
                         ::testing::Values(TwoPanelsCase{"older first", false}, TwoPanelsCase{"newer first", true}),
                         [](const ::testing::TestParamInfo<TwoPanelsCase>& info) {
                             return info.param.newerFirst ? "NewerFirst" : "OlderFirst";
                         });

// The live TV channels, a channel's guide and a cloud folder asked for, the panel destroyed
// before the host answers: the answers that come later find no panel and change nothing, and
// a panel made next shows the same lists.
TEST_F(PanelOnScreen, PanelDestroyedWhileHostAnswersAreDue) {
    RECT client{};
    GetClientRect(m_frame.hwnd(), &client);
    // Once with every answer on time, so what the first lists cache is counted before.
    {
        Panel warm = MakePanel(client);
        ShowList(kRecent, kByWatchDate);
        ShowList(kLiveTv, kByFolder);
        UpdateWindow(warm.hwnd);
        DestroyPanel(warm);
        Settled();
    }
    const testing_support::ResourceCounts before = testing_support::CountResources();
    m_manager->SetAnswerMode(kRecordKindGuide, CChannelManagerStandin::kAnyId, AnswerMode::kLate);
    m_manager->SetAnswerMode(kRecordKindWatch, CChannelManagerStandin::kAnyId, AnswerMode::kLate);
    m_manager->SetAnswerMode(11, CChannelManagerStandin::kAnyId, AnswerMode::kLate);
    {
        Panel panel = MakePanel(client);
        ShowList(kRecent, kByWatchDate);
        // A programme opened: its episodes are asked for and held back.
        const int requests = m_manager->listRequests();
        for (HRPTITEM row = panel.ctrl()->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); row;
             row = panel.ctrl()->Model().GetNextItem(row, RPTGN_NEXT)) {
            for (HRPTITEM child = panel.ctrl()->Model().GetNextItem(row, RPTGN_CHILD); child;
                 child = panel.ctrl()->Model().GetNextItem(child, RPTGN_NEXT)) {
                if (CPlayListUtils::GetItemLevel(panel.ctrl(), child) == 1 &&
                    CPlayListUtils::GetNodeType(panel.ctrl(), child) == kChannelKind) {
                    panel.object->ExpandItem(panel.ctrl(), child, 1, false);
                }
            }
        }
        ShowList(kLiveTv, kByFolder);
        Settled();
        EXPECT_GT(m_manager->listRequests() + static_cast<int>(m_manager->requestedGuides().size()), requests)
            << "something was asked of the host";
        ShownAsPainted(panel, L"playlist-screen-answers-due");
        DestroyPanel(panel);
    }
    EXPECT_GT(m_manager->ReleaseLateAnswers(), 0u) << "answers were still due when the panel went";
    EXPECT_TRUE(Settled());
    m_manager->SetAnswerMode(kRecordKindGuide, CChannelManagerStandin::kAnyId, AnswerMode::kNormal);
    m_manager->SetAnswerMode(kRecordKindWatch, CChannelManagerStandin::kAnyId, AnswerMode::kNormal);
    m_manager->SetAnswerMode(11, CChannelManagerStandin::kAnyId, AnswerMode::kNormal);
    const testing_support::ResourceCounts after = testing_support::CountResources();
    EXPECT_EQ(before.windows, after.windows) << before << "\n" << after;
    EXPECT_EQ(before.gdiObjects, after.gdiObjects) << before << "\n" << after;

    Panel next = MakePanel(client);
    ShowList(kLiveTv, kByFolder);
    EXPECT_GT(TopRows(next), 0);
    EXPECT_EQ(TopRows(next), TopRows(m_host));
    ShownAsPainted(next, L"playlist-screen-after-answers");
    DestroyPanel(next);
}

}  // namespace
}  // namespace playlist_screen_tests
