// Clicks on rows and on their parts in each list, the group's clear link with the records
// behind its rows, double clicks, keys, the accordion, and what a deleted row leaves behind.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/PlayerStandin.h"
#include "standins/host/ReminderStandin.h"
#include "tests/playlist/notify/NotifyFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// The recent list: today's group with a watched episode (5) and a programme (7) that has
// episodes to fetch, and yesterday's group with one more episode (6).
class RecentClicks : public NotifyFixture {
protected:
    void SetUp() override {
        NotifyFixture::SetUp();
        m_manager->History()->Append(Record(5, L"five"));
        m_manager->History()->Append(Record(7, L"seven", true));
        CComPtr<CChannelNodeStandin> older = Record(6, L"six");
        older->values().time = static_cast<LONGLONG>(m_now - 24 * kHour);
        m_manager->History()->Append(static_cast<IChannelInfo*>(older.p));
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        m_today = m_wnd->FindGroupRow(WatchGroupToday, false);
        ASSERT_NE(nullptr, m_today);
        ASSERT_NE(nullptr, m_wnd->FindRowById(5, false));
    }
    // What a click left, as text: the group's expansion, the record of episode 5 and its
    // favourite, list requests since `requestsBefore`, the main window's tab switches.
    std::wstring Facts(int requestsBefore = 0) {
        std::wstring text = Expanded(m_today) ? L"open" : L"closed";
        text += InHistory(5) ? L" record5" : L" norecord5";
        if (m_wnd->IsFavoriteRecord(5, VARIANT_FALSE)) text += L" favourite5";
        text += L" requests" + std::to_wstring(m_manager->listRequests() - requestsBefore);
        for (const MainWindowCall* call : m_mainWindow->CallsOf(L"SetSelectedTabName")) text += L" tab:" + call->ArgText(0);
        return text;
    }
    static constexpr ULONGLONG kHour = 36000000000ull;
    HRPTITEM m_today = nullptr;
};

TEST_F(RecentClicks, EachPartOfARowRunsItsAction) {
    ASSERT_EQ(L"open record5 requests0", Facts());
    const std::wstring closeKey = m_wnd->MakeGroupStateKey(WatchGroupToday, false, false);
    const struct {
        const wchar_t* row;  // "group", or the row id
        int part;
        const wchar_t* stats;
        const wchar_t* facts;
    } cases[] = {
        {L"group", 48, closeKey.c_str(), L"closed record5 requests0"},
        {L"group", 62, L"", L"open record5 requests0"},  // the group's title does nothing
        {L"group", 1, L"", L"open record5 requests0"},
        {L"5", 49, L"clearplaylog5", L"open norecord5 requests0"},
        {L"5", 54, L"playlist_btn_continue,sidelist_continue", L"open record5 requests0"},
        {L"5", 55, L"playlist_btn_reverse", L"open record5 requests0"},
        {L"5", 53, L"EmptylistJumplLib", L"open record5 requests0 tab:Choice"},
        {L"7", 62, L"", L"open record5 requests1"},  // the programme opens: its episodes are asked for
        {L"7", 1, L"", L"open record5 requests1"},
        {L"5", 56, L"playlist_btn_favorite", L"open record5 favourite5 requests0"},  // last: the store stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " part " << c.part);
        RecreateWindow();
        Model().SetProperty(43, 1);
        m_wnd->GroupClock().SetNow(m_now);
        m_manager->History()->Clear();
        m_manager->History()->Append(Record(5, L"five"));
        m_manager->History()->Append(Record(7, L"seven", true));
        m_wnd->FilterList(LISTTYPE_RECENT, true);
        m_today = m_wnd->FindGroupRow(WatchGroupToday, false);
        ASSERT_NE(nullptr, m_today);
        Model().Expand(m_today, 1, FALSE);
        const size_t statsBefore = m_statistics->keys().size();
        const int requestsBefore = m_manager->listRequests();
        m_mainWindow->ClearCalls();
        HRPTITEM row = std::wstring(c.row) == L"group" ? m_today : m_wnd->FindRowById(_wtol(c.row), false);
        ASSERT_NE(nullptr, row);
        Click(row, c.part);
        std::wstring sent;
        for (size_t i = statsBefore; i < m_statistics->keys().size(); ++i)
            sent += (sent.empty() ? L"" : L",") + m_statistics->keys()[i];
        EXPECT_EQ(c.stats, sent);
        EXPECT_EQ(c.facts, Facts(requestsBefore));
        EXPECT_EQ(row, m_wnd->GetClickRow());
        EXPECT_FALSE(m_wnd->GetFollowPlaying()) << "a click lets the list stop following the player";
    }
}

// A modified click on a local file leaves the selection to the control and remembers nothing.
TEST_F(RecentClicks, AModifiedClickOnALocalFileIsTheControlsAlone) {
    HRPTITEM five = m_wnd->FindRowById(5, false);
    Click(five, 62);
    ASSERT_EQ(five, m_wnd->GetClickRow());
    LocalFileValues values;
    values.id = 40;
    values.name = L"file";
    values.path = L"C:\\file.mp4";
    CComPtr<CLocalFileNodeStandin> file = NewLocalFileNode(values);
    HRPTITEM fileRow = m_wnd->InsertLocalFileRow(&Ctrl(), file, m_today, RPTI_LAST, 0);
    ASSERT_NE(nullptr, fileRow);
    for (UINT keys : {MK_CONTROL, MK_SHIFT}) {
        EXPECT_EQ(0, Click(fileRow, 62, keys));
        EXPECT_EQ(five, m_wnd->GetClickRow());
        EXPECT_TRUE(Expanded(m_today)) << "nor does it act on the row";
    }
}

// The clear link of a group: every member's record goes with its row, so the next reload
// of the list finds none of them.
TEST_F(RecentClicks, ClearingAGroupRemovesTheRecordsBehindItsRows) {
    ASSERT_TRUE(InHistory(5) && InHistory(7) && InHistory(6));
    Click(m_today, 49);
    EXPECT_FALSE(InHistory(5));
    EXPECT_FALSE(InHistory(7));
    EXPECT_TRUE(InHistory(6)) << "another group's record stays";
    // The rows go as the host reports each removal (the record events' own tests); a
    // reload shows what the host holds.
    m_wnd->FilterList(LISTTYPE_RECENT, true);
    EXPECT_EQ(nullptr, m_wnd->FindRowById(5, false));
    EXPECT_EQ(nullptr, m_wnd->FindRowById(7, false));
    EXPECT_NE(nullptr, m_wnd->FindRowById(6, false));
    EXPECT_EQ(L"clearplaylog5", Stats());
}

TEST_F(RecentClicks, DoubleClicksToggleGroupsAndLeaveButtonsAlone) {
    const std::wstring closed = m_wnd->MakeGroupStateKey(WatchGroupToday, false, false);
    const std::wstring opened = m_wnd->MakeGroupStateKey(WatchGroupToday, true, false);
    ASSERT_TRUE(Expanded(m_today));
    EXPECT_EQ(1, DoubleClick(m_today));
    EXPECT_FALSE(Expanded(m_today));
    EXPECT_EQ(1, DoubleClick(m_today));
    EXPECT_TRUE(Expanded(m_today));
    EXPECT_EQ(closed + L"," + opened, Stats());
    // A double click on a button: the single click before it ran the button already.
    for (int part : {49, 54, 55, 56, 57}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(1, DoubleClick(m_today, part));
        EXPECT_TRUE(Expanded(m_today));
        EXPECT_TRUE(InHistory(5));
    }
    EXPECT_EQ(closed + L"," + opened, Stats());
}

TEST_F(RecentClicks, ExpandingAProgrammeClosesTheOneOpenBesideIt) {
    // Two programmes with episodes of their own, side by side in today's group, and
    // yesterday's group open at the top level.
    HRPTITEM seven = m_wnd->FindRowById(7, false);
    ASSERT_NE(nullptr, seven);
    CComPtr<CChannelNodeStandin> eight = Record(8, L"eight", true);
    HRPTITEM second = m_wnd->InsertChannelRow(&Ctrl(), eight, m_today, RPTI_LAST, 0);
    ASSERT_NE(nullptr, second);
    AddKindRow(seven, 0, L"e7");
    AddKindRow(second, 0, L"e8");
    HRPTITEM yesterday = m_wnd->FindGroupRow(WatchGroupYesterday, false);
    ASSERT_NE(nullptr, yesterday);
    Model().Expand(yesterday, 1, FALSE);
    Model().Expand(seven, 1, TRUE);
    ASSERT_TRUE(Expanded(seven));
    EXPECT_EQ(0, [&] {
        NMREPORT record = RowRecord(second);
        return Send(record.hdr, RPTN_ITEMEXPANDING);
    }()) << "the expansion goes ahead";
    Model().Expand(second, 1, TRUE);
    EXPECT_TRUE(Expanded(second));
    EXPECT_FALSE(Expanded(seven));
    EXPECT_TRUE(Expanded(m_today)) << "the rows of other levels stay as they are";
    EXPECT_TRUE(Expanded(yesterday));
}

TEST_F(RecentClicks, KeysPlayAndOpenRows) {
    HRPTITEM seven = m_wnd->FindRowById(7, false);
    ASSERT_NE(nullptr, seven);
    // The programme's episodes are held by the host and shown already.
    m_manager->SetList(11, 0, 7, {CComPtr<IDispatch>(static_cast<IChannelInfo*>(Record(71, L"seven one").p))});
    AddKindRow(seven, 0, L"seven one");
    const int position = Model().IndexToPosition(Model().GetItemIndex(seven));
    Model().SetSelection(position, position, TRUE, FALSE, FALSE, FALSE);
    Model().SetItemState(position, RPTIS_HOT, RPTIS_HOT);
    ASSERT_EQ(position, Model().GetFocusedPosition());
    SendMessage(Ctrl().m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(Expanded(seven));
    EXPECT_EQ(L"seven one", Tree(seven));
    // The answers the control acts on: Enter and Right are the window's, other keys its own.
    const struct {
        UINT key;
        LRESULT answer;
    } keys[] = {{VK_RETURN, 1}, {VK_RIGHT, 1}, {VK_DOWN, 0}, {VK_LEFT, 0}, {VK_SPACE, 0}};
    for (const auto& k : keys) {
        NMREPORT record{};
        record.keyFlags = k.key;
        record.row = Model().GetItemIndex(seven);
        EXPECT_EQ(k.answer, Send(record.hdr, RPTN_KEYDOWN)) << k.key;
    }
}

// A deleted row is forgotten as the click row, the hover row, the expanding row and the
// hot-row record; the reference on its node goes.
TEST_F(RecentClicks, ADeletedRowIsForgottenEverywhere) {
    HRPTITEM seven = m_wnd->FindRowById(7, false);
    AddKindRow(seven, 0, L"e7");  // a programme with episodes slides its toolbar in
    Click(seven, 62);
    NMREPORT hover = RowRecord(seven);
    Send(hover.hdr, RPTN_HOVERCHANGED);
    ASSERT_GT(m_wnd->GetSlideOffset(), 0);
    ASSERT_EQ(seven, m_wnd->GetClickRow());
    ASSERT_EQ(seven, m_wnd->GetHoverRow());
    ASSERT_EQ(seven, m_wnd->GetExpandingItem());
    ASSERT_EQ(seven, m_wnd->HotItem().row);
    IDispatch* node = CPlayListUtils::GetRowNode(&Ctrl(), seven);
    ASSERT_NE(nullptr, node);
    CComPtr<IDispatch> keep(node);
    const ULONG held = RefCount(node);
    Model().DeleteItem(seven, FALSE);
    EXPECT_EQ(nullptr, m_wnd->GetClickRow());
    EXPECT_EQ(nullptr, m_wnd->GetHoverRow());
    EXPECT_EQ(0, m_wnd->GetSlideOffset());
    EXPECT_EQ(nullptr, m_wnd->GetExpandingItem());
    EXPECT_EQ(nullptr, m_wnd->HotItem().row);
    EXPECT_EQ(held - 1, RefCount(node));
    // A tick of the slide that was under way finds nothing to move.
    m_wnd->OnSlideTimer(CPlayListWnd::kTimerSlide);
    EXPECT_EQ(0, m_wnd->GetSlideOffset());
}

TEST_F(RecentClicks, HoverSlidesTheToolbarOfProgrammesOnlyAndLeavingStopsIt) {
    HRPTITEM seven = m_wnd->FindRowById(7, false);
    AddKindRow(seven, 0, L"e7");
    NMREPORT hover = RowRecord(seven);
    EXPECT_EQ(1, Send(hover.hdr, RPTN_HOVERCHANGED));
    EXPECT_EQ(seven, m_wnd->GetHoverRow());
    EXPECT_GT(m_wnd->GetSlideOffset(), 0);
    // A row without a toolbar: the slide is back at its start.
    HRPTITEM five = m_wnd->FindRowById(5, false);
    hover = RowRecord(five);
    EXPECT_EQ(1, Send(hover.hdr, RPTN_HOVERCHANGED));
    EXPECT_EQ(five, m_wnd->GetHoverRow());
    EXPECT_EQ(0, m_wnd->GetSlideOffset());
    hover = RowRecord(seven);
    Send(hover.hdr, RPTN_HOVERCHANGED);
    ASSERT_GT(m_wnd->GetSlideOffset(), 0);
    NMREPORT leave{};
    EXPECT_EQ(1, Send(leave.hdr, RPTN_MOUSELEAVE));
    EXPECT_EQ(nullptr, m_wnd->GetHoverRow());
    EXPECT_EQ(0, m_wnd->GetSlideOffset());
}

// The control's own paint never shows: its empty text, its row backgrounds and its end of
// paint are the window's.
TEST_F(RecentClicks, DrawingRequestsAreAnswered) {
    NMREPORTDRAW draw{};
    EXPECT_EQ(1, Send(draw.hdr, RPTN_DRAWEMPTY));
    EXPECT_EQ(1, Send(draw.hdr, RPTN_POSTPAINT));
    EXPECT_EQ(1, Send(draw.hdr, RPTN_DRAWROWBK));
    EXPECT_EQ(1, Send(draw.hdr, RPTN_DRAWITEM));
    EXPECT_EQ(1, Send(draw.hdr, RPTN_DRAWPINNEDROW));
    NMREPORTSELCOUNT count{};
    EXPECT_EQ(0, Send(count.hdr, RPTN_SELCOUNT));
}

// The live TV list: a folder of one channel with a day of the guide.
class LiveClicks : public NotifyFixture {
protected:
    static DATE Local(int hour, int minute) {
        SYSTEMTIME time{};
        time.wYear = 2013;
        time.wMonth = 5;
        time.wDay = 7;
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        DATE date = 0;
        SystemTimeToVariantTime(&time, &date);
        return date;
    }
    void SetUp() override {
        NotifyFixture::SetUp();
        TvChannelValues values;
        values.id = 79;
        values.name = L"Nine";
        values.date = 20130507;
        // 08:00-08:30 with playback, 08:30-09:00 without, 20:00-21:00 with.
        values.programmes = MakeGuideDay(Local(8, 0), {30, 30}, L"Morning");
        values.programmes[0].flag = true;
        values.programmes.push_back(MakeGuideDay(Local(20, 0), {60}, L"Evening").front());
        values.programmes.back().flag = true;
        m_channel = NewTvChannel(values);
        m_manager->SetTvFolders({CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(
            NewLiveTvFolder(L"CCTV", {CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(m_channel.p))}).p))});
        m_manager->RequestTvChannels();
        ASSERT_TRUE(PumpHost());
        m_wnd->FilterList(LISTTYPE_LIVETV, true);
        m_wnd->BuildFolderView();
        m_row = RowAt(L"CCTV/Nine");
        ASSERT_NE(nullptr, m_row);
        ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), m_row));
        m_player = InstallPlayer();
        ASSERT_NE(nullptr, m_player.p);
        m_player->entry().present = true;
    }
    // What the player was asked: "live", "programme <title>" or "" for nothing.
    std::wstring Played() {
        std::wstring text;
        for (const std::wstring& call : m_player->calls()) {
            if (call.find(L"info.AddChannelItem") == 0) text += L"live";
            if (call.find(L"item.SetTitle ") == 0) text += L"programme " + call.substr(14);
        }
        m_player->ClearCalls();
        return text;
    }
    CComPtr<CTvChannelStandin> m_channel;
    CComPtr<CPlayerStandin> m_player;
    HRPTITEM m_row = nullptr;
};

TEST_F(LiveClicks, PartsOfChannelAndProgrammeRows) {
    HRPTITEM evening = RowAt(L"CCTV/Nine/今天/Evening 1");
    ASSERT_NE(nullptr, evening);
    CReminderStandin* reminders = InstalledReminders();
    ASSERT_NE(nullptr, reminders);
    HRPTITEM folder = RowAt(L"CCTV");
    const bool folderOpen = Expanded(folder);

    Click(m_row, 63);
    EXPECT_EQ(L"live", Played());
    Click(evening, 65);
    EXPECT_EQ(1u, reminders->bookings().size());
    // Buttons of the other lists mean nothing here.
    for (int part : {49, 54, 55, 62}) {
        SCOPED_TRACE(part);
        Click(m_row, part);
        Click(folder, part);
        EXPECT_EQ(L"", Played());
        EXPECT_EQ(folderOpen, Expanded(folder));
        EXPECT_EQ(L"", Stats());
    }
    // The folder header opens and closes on its box and on its body.
    for (int part : {48, 1}) {
        SCOPED_TRACE(part);
        Click(folder, part);
        EXPECT_NE(folderOpen, Expanded(folder));
        Click(folder, part);
        EXPECT_EQ(folderOpen, Expanded(folder));
    }
}

// A guide programme double-clicked, by the server's time and the channel's look-back days.
TEST_F(LiveClicks, DoubleClickedProgrammesPlayByTheirTimes) {
    const struct {
        const wchar_t* programme;
        DATE now;
        long lookBack;
        const wchar_t* played;
    } cases[] = {
        {L"Morning 1", Local(10, 0), 0, L"programme Morning 1"},  // over, with playback
        {L"Morning 2", Local(10, 0), 0, L""},                     // over, without playback
        {L"Morning 1", Local(8, 10), 0, L"live"},                 // on air
        {L"Evening 1", Local(10, 0), 0, L""},                     // still to come
        {L"Morning 1", Local(10, 0), 1, L""},                     // after today's midnight
        {L"Morning 1", Local(10, 0) + 1, 1, L"programme Morning 1"},  // the next day: before the limit
        {L"Morning 1", Local(10, 0) + 1, 2, L""},                 // within the two days looked back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.programme << " lookBack " << c.lookBack << " now " << c.now);
        HRPTITEM row = RowAt(std::wstring(L"CCTV/Nine/今天/") + c.programme);
        ASSERT_NE(nullptr, row);
        m_manager->SetServerTime(c.now);
        m_manager->SetGuideDays(79, 1, c.lookBack);
        EXPECT_EQ(1, DoubleClick(row));
        EXPECT_EQ(c.played, Played());
    }
    // The channel row plays live; the day header toggles alone.
    DoubleClick(m_row);
    EXPECT_EQ(L"live", Played());
    HRPTITEM today = RowAt(L"CCTV/Nine/今天");
    const bool open = Expanded(today);
    DoubleClick(today);
    EXPECT_NE(open, Expanded(today));
    EXPECT_EQ(L"", Stats()) << "day headers are no groups of the usage keys";
}

// The retry link of a failed cloud listing asks for the folder's listing again.
TEST_F(NotifyFixture, TheRetryLinkAsksForTheFoldersListingAgain) {
    m_wnd->FilterList(LISTTYPE_LOCALFILES, true);
    CloudTaskValues values;
    values.id = 31;
    values.name = L"folder";
    values.folder = true;
    values.pathId = L"31";
    CComPtr<CCloudTaskNodeStandin> folder = NewCloudTaskNode(values);
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM row = m_wnd->InsertCloudTaskRow(&Ctrl(), folder, group, RPTI_LAST, 0);
    ASSERT_NE(nullptr, row);
    HRPTITEM retry = m_wnd->InsertSpecialRow(&Ctrl(), row, RPTI_LAST, ROW_FETCHFAILED, 0);
    ASSERT_NE(nullptr, retry);
    ASSERT_FALSE(m_wnd->IsRequestPending(31, 0, false, true));
    Click(retry, 67);
    EXPECT_TRUE(m_wnd->IsRequestPending(31, 0, false, true));
    // Without a cloud folder above it the link asks for nothing.
    HRPTITEM orphan = m_wnd->InsertSpecialRow(&Ctrl(), group, RPTI_LAST, ROW_FETCHFAILED, 0);
    m_wnd->RemovePendingRequest(31, 0, false, true);
    Click(orphan, 67);
    EXPECT_FALSE(m_wnd->IsRequestPending(31, 0, false, true));
}

// Scrolling reads the watch progress of the rows that come into view, and of those only.
TEST_F(NotifyFixture, ScrollingReadsTheProgressOfRowsComingIntoView) {
    CComPtr<CLocalManagerStandin> local = InstallLocalManager();
    ASSERT_NE(nullptr, local.p);
    RecreateWindow();  // the window looks the local manager up when it is made
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    std::vector<CComPtr<CChannelNodeStandin>> episodes;
    for (long id = 1; id <= 60; ++id) {
        episodes.push_back(Record(id, L"episode"));
        ASSERT_NE(nullptr, m_wnd->InsertChannelRow(&Ctrl(), episodes.back(), group, RPTI_LAST, 0));
    }
    Model().Expand(group, 1, FALSE);
    for (long id = 1; id <= 60; ++id) local->SetRecord(id, WatchRecord{100, 1000, 0, 0});
    m_wnd->ForgetProgressTexts();
    EXPECT_EQ(L"", episodes.back()->values().progressText);
    Model().SetScrollPos(SB_HORZ, 0);
    EXPECT_EQ(L"", episodes.front()->values().progressText) << "the horizontal bar reads nothing";
    Model().SetScrollPos(SB_VERT, Model().GetShownCount() - 1);
    EXPECT_EQ(L"01:40", episodes.back()->values().progressText);
    EXPECT_EQ(L"", episodes.front()->values().progressText) << "a row out of view is not read";
    local.Release();
}

}  // namespace
}  // namespace playlist_tests
