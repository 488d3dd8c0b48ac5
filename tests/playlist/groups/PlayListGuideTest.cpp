// The live programme guide: the days it shows and their titles (today by its whole date),
// day bounds across clock changes, reminder keys, and the guide rows under a TV channel row
// built from a stand-in schedule.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGuide.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/ReminderStandin.h"
#include "standins/host/PlayerStandin.h"
#include "tests/playlist/groups/TestClock.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Checks the guide from its date arithmetic up to its rows. The first tests call the day, title,
// bounds and key functions on plain dates; this helper joins the titles of a run of days with
// commas so one string shows them all. The row tests then put one channel into a live folder, wait
// for the manager's events, build the folder view and let FillProgrammeGuide hang day and
// programme rows under the channel's row. Expanding, playing, booking and the stale check work on
// those rows, so a test that uses them has to fill the guide first.
std::wstring Titles(const LocalDate& base, long pastDays) {
    std::wstring text;
    for (const LocalDate& day : GuideDays(base, pastDays)) text += (text.empty() ? L"" : L",") + GuideDayTitle(day, base);
    return text;
}

// The list holds the past days, today and tomorrow, so its length is pastDays plus two: 1 gives
// three titles and 0 gives two. The bases sit at a year's start and after a leap day, where
// stepping back changes the month or the year.
TEST(PlayListGuideDays, DaysRunFromThePastDaysToTomorrowAndOnlyTodayIsToday) {
    const struct {
        LocalDate base;
        long pastDays;
        const wchar_t* titles;
    } cases[] = {
        {{2013, 5, 7}, 1, L"5/6 星期一,今天,5/8 星期三"},
        {{2026, 1, 1}, 2, L"12/30 星期二,12/31 星期三,今天,1/2 星期五"},
        {{2028, 3, 1}, 1, L"2/29 星期二,今天,3/2 星期四"},
        {{2013, 5, 7}, 0, L"今天,5/8 星期三"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.titles, Titles(c.base, c.pastDays));
    // A month of past days: the same day of the month before is not today.
    const std::vector<LocalDate> days = GuideDays({2026, 5, 7}, 30);
    // Thirty past days, today and tomorrow make 32. The test stops here on a wrong count, because
    // the lines below index up to 30. Day 0 is the 7th of April and the base the 7th of May, so a
    // title that compared only the day number would call both today.
    ASSERT_EQ(32u, days.size());
    EXPECT_EQ(L"4/7 星期二", GuideDayTitle(days[0], {2026, 5, 7}));
    EXPECT_EQ(L"今天", GuideDayTitle(days[30], {2026, 5, 7}));
}

// A day ends at the next local midnight, not 86400 seconds after it starts. The 29th of March
// starts at 23:00 UTC and the 30th at 22:00 UTC, which leaves 23 hours or 82800 seconds; the 25th
// of October lasts 25 hours, 90000 seconds.
TEST(PlayListGuideDays, DayBoundsAreLocalMidnightsAcrossClockChanges) {
    CPlayListClock clock;
    clock.SetZone(CentralEurope());
    const struct {
        LocalDate day;
        ULONGLONG midnight;  // UTC
        long long length;    // seconds to the next midnight
    } cases[] = {
        {{2026, 3, 28}, Utc(2026, 3, 27, 23, 0), 86400},
        {{2026, 3, 29}, Utc(2026, 3, 28, 23, 0), 82800},  // clocks go forward
        {{2026, 3, 30}, Utc(2026, 3, 29, 22, 0), 86400},
        {{2026, 10, 25}, Utc(2026, 10, 24, 22, 0), 90000},  // clocks go back
        {{2026, 12, 31}, Utc(2026, 12, 30, 23, 0), 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day.month << "/" << c.day.day);
        LONGLONG start = 0;
        LONGLONG end = 0;
        ASSERT_TRUE(GuideDayBounds(clock, c.day, &start, &end));
        EXPECT_EQ(UnixSeconds(c.midnight), start);
        EXPECT_EQ(c.length, end - start);
    }
}

// The time in a key is year, month, day, hour and minute with leading zeros, so 5 May-style single
// digits become two and keys keep one length. The channel id stands before it, which keeps
// programmes of two channels starting at the same minute apart.
TEST(PlayListGuideDays, ReminderKeysAndDates) {
    SYSTEMTIME start{};
    start.wYear = 2013;
    start.wMonth = 5;
    start.wDay = 7;
    start.wHour = 20;
    start.wMinute = 5;
    EXPECT_EQ(L"tvepg_123_201305072005", GuideReminderKey(123, start));
    EXPECT_EQ(L"201305072005", GuideReminderTime(start));
    LocalDate date;
    EXPECT_TRUE(GuideDateFromNumber(20130507, &date));
    EXPECT_EQ(2013, date.year);
    EXPECT_EQ(7, date.day);
    // The 31st of April has the right number of digits but is no calendar day, so the digits alone
    // are not enough. Zero, the value of a missing date, is refused too.
    EXPECT_FALSE(GuideDateFromNumber(20130431, &date));
    EXPECT_FALSE(GuideDateFromNumber(0, &date));
}

class PlayListGuideRows : public PlayListFixture {
protected:
    // A live list of one folder with the channel, and the channel's row.
    HRPTITEM ChannelRow(const TvChannelValues& values) {
        // Kept in the fixture because the tests hand the same node to FillProgrammeGuide and
        // compare it with the nodes the rows hold.
        m_channel = NewTvChannel(values);
        m_manager->SetTvFolders({CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(
            NewLiveTvFolder(L"CCTV", {CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(m_channel.p))}).p))});
        // The channels arrive through events, so the view is built only when none is in flight;
        // built earlier, it could miss the channel.
        m_manager->RequestTvChannels();
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a row. Callers check the row for null instead.
        EXPECT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
        m_wnd->BuildFolderView();
        // The path is split at slashes, so a channel name with a slash in it could not be found
        // this way.
        return RowAt(L"CCTV/" + values.name);
    }
    // Gives a DATE, which counts days with the time of day as the fraction and carries no time
    // zone. The hour written in a test is therefore the hour the guide shows.
    static DATE Local(int year, int month, int day, int hour, int minute) {
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(year);
        time.wMonth = static_cast<WORD>(month);
        time.wDay = static_cast<WORD>(day);
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        DATE date = 0;
        SystemTimeToVariantTime(&time, &date);
        return date;
    }
    CComPtr<CTvChannelStandin> m_channel;
};

TEST_F(PlayListGuideRows, GuideHasADayHeaderPerDayWithItsProgrammes) {
    TvChannelValues values;
    values.id = 77;
    values.name = L"Seven";
    values.date = 20130507;
    // The list gives lengths in minutes and the programmes follow one another, numbered from 1:
    // Mon 1 at 20:00 and Mon 2 at 21:00. They take indexes 0 and 1 of the channel, which makes
    // index 2 the first one of Tuesday.
    values.programmes = MakeGuideDay(Local(2013, 5, 6, 20, 0), {60, 60}, L"Mon");
    for (const GuideProgramme& p : MakeGuideDay(Local(2013, 5, 7, 8, 0), {30, 30, 30}, L"Tue")) values.programmes.push_back(p);
    values.currentIndex = 2;  // "Tue 1" is on air: the ones after it are still to come
    m_manager->SetGuideDays(77, 1, 0);
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);

    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    // Wednesday has no programmes and still gets its header, with a placeholder row under it.
    EXPECT_EQ(L"5/6 星期一{Mon 1,Mon 2},今天{Tue 1,Tue 2,Tue 3},5/8 星期三{暂无节目单}", Tree(row));
    EXPECT_EQ(ROW_EPGDAY, CPlayListUtils::GetNodeType(&Ctrl(), RowAt(L"CCTV/Seven/今天")));
    // The programme on air does not count as upcoming; the mark starts with the one after it.
    EXPECT_EQ(0u, State(RowAt(L"CCTV/Seven/今天/Tue 1")) & ROWSTATE_UPCOMING);
    EXPECT_NE(0u, State(RowAt(L"CCTV/Seven/今天/Tue 2")) & ROWSTATE_UPCOMING);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)));
    // The programme rows hold the channel's node and key, each with its own reference.
    EXPECT_EQ(static_cast<IDispatch*>(static_cast<ILiveTvEntry*>(m_channel.p)),
              CPlayListUtils::GetRowNode(&Ctrl(), RowAt(L"CCTV/Seven/今天/Tue 2")));

    // Building again replaces the guide; today's day opens alone.
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    // Three day rows are counted, not six, so the second fill removed the first one's rows. The
    // programme rows beneath the days are not part of this count.
    EXPECT_EQ(3, Model().GetChildCount(row, FALSE));
    m_wnd->ExpandToday(row);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(RowAt(L"CCTV/Seven/今天"))));
    HRPTITEM yesterday = Model().GetNextItem(row, RPTGN_CHILD);  // "5/6 星期一": its title holds the path separator
    EXPECT_FALSE(Model().IsItemExpanded(Model().GetItemIndex(yesterday)));
}

TEST_F(PlayListGuideRows, ADayOfTheGuideOpensAloneAndAFolderHeaderOnItsOwn) {
    TvChannelValues values;
    values.id = 81;
    values.name = L"Days";
    values.date = 20130507;
    values.programmes = MakeGuideDay(Local(2013, 5, 6, 20, 0), {60}, L"Mon");
    for (const GuideProgramme& p : MakeGuideDay(Local(2013, 5, 7, 8, 0), {30}, L"Tue")) values.programmes.push_back(p);
    values.currentIndex = 1;
    m_manager->SetGuideDays(81, 1, 0);
    ASSERT_NE(nullptr, ChannelRow(values));
    m_wnd->SortListEx(LISTTYPE_LIVETV, VIEWMODE_FOLDER);
    // Looked up after the list switch, so the test does not depend on a row handle from before it
    // staying valid.
    const HRPTITEM row = RowAt(L"CCTV/Days");
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    const HRPTITEM folder = RowAt(L"CCTV");
    const HRPTITEM monday = Model().GetNextItem(row, RPTGN_CHILD);
    const HRPTITEM today = RowAt(L"CCTV/Days/今天");
    ASSERT_NE(nullptr, today);
    ASSERT_EQ(ROW_EPGDAY, CPlayListUtils::GetNodeType(&Ctrl(), monday));
    ASSERT_EQ(ROW_FOLDERHEADER, CPlayListUtils::GetNodeType(&Ctrl(), folder));
    auto open = [&](HRPTITEM r) { return Model().IsItemExpanded(Model().GetItemIndex(r)) != FALSE; };
    // Filling the guide may leave a day open. Closing both gives the checks below a known start,
    // so an open day can only come from ExpandItem.
    Model().Expand(monday, 0, FALSE);
    Model().Expand(today, 0, FALSE);

    // Action 2 flips the row: here it opens a closed day, and further down it first closes the
    // open folder and then opens it again.
    m_wnd->ExpandItem(&Ctrl(), monday, 2, false);
    EXPECT_TRUE(open(monday));
    m_wnd->ExpandItem(&Ctrl(), today, 2, false);
    EXPECT_TRUE(open(today));
    EXPECT_FALSE(open(monday)) << "another day of the guide closes when one opens";
    // A folder header opens and closes by itself: the day that was open stays open.
    ASSERT_TRUE(open(folder));
    m_wnd->ExpandItem(&Ctrl(), folder, 2, false);
    EXPECT_FALSE(open(folder));
    EXPECT_TRUE(open(today));
    m_wnd->ExpandItem(&Ctrl(), folder, 2, false);
    EXPECT_TRUE(open(folder));
}

// Switching the live list to the plain view keeps its rows and opens the channel that plays.
TEST_F(PlayListGuideRows, ThePlainLiveViewOpensThePlayingChannel) {
    CComPtr<CPlayerStandin> player = InstallPlayer();
    ASSERT_NE(nullptr, player);
    TvChannelValues values;
    values.id = 82;
    values.name = L"Playing";
    values.date = 20130507;
    values.programmes = MakeGuideDay(Local(2013, 5, 7, 8, 0), {30, 30}, L"Tue");
    values.currentIndex = 0;
    m_manager->SetGuideDays(82, 0, 0);
    ASSERT_NE(nullptr, ChannelRow(values));
    m_wnd->SortListEx(LISTTYPE_LIVETV, VIEWMODE_FOLDER);
    HRPTITEM row = RowAt(L"CCTV/Playing");
    ASSERT_NE(nullptr, row);
    // The channel has to be closed at this point, otherwise the last check would pass without the
    // switch doing anything.
    ASSERT_FALSE(Model().IsItemExpanded(Model().GetItemIndex(row)));
    // Set before the switch below, which is the step that looks for the playing channel.
    player->SetPlaying(82, 2, L"Tue 1");

    // This list has its rows already, and changing the mode must not rebuild them; the test
    // compares the row handle itself, not just the title.
    m_wnd->SortListEx(LISTTYPE_LIVETV, VIEWMODE_WATCHDATE);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    ASSERT_EQ(row, RowAt(L"CCTV/Playing")) << "the rows stay";
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(row)));
}

TEST_F(PlayListGuideRows, AGuideWithoutProgrammesShowsThePlaceholderAndStaleGuidesAreSeen) {
    TvChannelValues values;
    values.id = 78;
    values.name = L"Empty";
    values.date = 20130507;
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    ASSERT_EQ(1, Model().GetChildCount(row, FALSE));
    // With no programmes at all there are no day headers: a single placeholder sits directly under
    // the channel. That still counts as a filled guide and returns 1, while a null channel returns
    // 0.
    EXPECT_EQ(ROW_EPGPLACEHOLDER, CPlayListUtils::GetNodeType(&Ctrl(), Model().GetNextItem(row, RPTGN_CHILD)));
    EXPECT_EQ(0, m_wnd->FillProgrammeGuide(&Ctrl(), nullptr, row));

    m_wnd->SortListEx(LISTTYPE_LIVETV, VIEWMODE_FOLDER);
    row = RowAt(L"CCTV/Empty");
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    // The guide is stale once the server's day is later than the guide's, two minutes being enough
    // across midnight. The 30th of April is earlier than the 7th of May though 30 is more than 7,
    // so whole dates have to be compared.
    const struct {
        DATE serverTime;
        int stale;
    } cases[] = {{Local(2013, 5, 7, 23, 59), 0}, {Local(2013, 5, 8, 0, 1), 1}, {Local(2013, 4, 30, 12, 0), 0}};
    for (const auto& c : cases) {
        m_manager->SetServerTime(c.serverTime);
        EXPECT_EQ(c.stale, m_wnd->IsGuideStale(&Ctrl(), row)) << c.serverTime;
    }
}

TEST_F(PlayListGuideRows, TheProgrammeOnAirStartsAtThePlayingTimeAndPlaysFromTheGuide) {
    TvChannelValues values;
    values.id = 79;
    values.name = L"Nine";
    values.date = 20130507;
    values.programmes = MakeGuideDay(Local(2013, 5, 7, 8, 0), {30}, L"Tue");
    values.programmes.push_back(MakeGuideDay(Local(2013, 5, 8, 8, 0), {30}, L"Wed").front());
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    HRPTITEM today = RowAt(L"CCTV/Nine/今天");
    ASSERT_NE(nullptr, today);
    CComPtr<CPlayerStandin> player = InstallPlayer();
    ASSERT_NE(nullptr, player.p);
    player->entry().present = true;

    // The server's time, while the player plays no programme of the guide.
    const struct {
        // A programme is on air from its start up to, but not including, its end: for 08:00 to
        // 08:30, 08:00 opens the day while 07:59 and 08:30 do not.
        DATE at;
        bool opens;
    } cases[] = {{Local(2013, 5, 7, 8, 30), false}, {Local(2013, 5, 7, 7, 59), false}, {Local(2013, 5, 7, 8, 0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        // Closed again in each round, so a day opened by one case cannot pass for the result of
        // another.
        Model().Expand(today, 0, FALSE);
        m_manager->SetServerTime(c.at);
        m_wnd->SelectProgrammeOnAir(&Ctrl(), row);
        EXPECT_EQ(c.opens, Model().IsItemExpanded(Model().GetItemIndex(today)) != FALSE);
    }
    // A programme of the guide playing: its own position counts, not the server's time.
    Model().Expand(today, 0, FALSE);
    player->entry().guideProgramme = true;
    SYSTEMTIME local{};
    VariantTimeToSystemTime(Local(2013, 5, 7, 8, 10), &local);
    LONGLONG seconds = 0;
    // The player's position is in seconds since 1970. The local 08:10 is converted with the
    // window's own clock, so it is read in the zone the window uses.
    ASSERT_TRUE(LocalTimeToUnixSeconds(m_wnd->GroupClock(), local, &seconds));
    player->entry().position = seconds;
    m_wnd->SelectProgrammeOnAir(&Ctrl(), row);
    EXPECT_TRUE(Model().IsItemExpanded(Model().GetItemIndex(today)));

    // Drops the calls recorded so far; the list below then has to match what PlayProgramme alone
    // causes.
    player->ClearCalls();
    m_wnd->PlayProgramme(RowAt(L"CCTV/Nine/今天/Tue 1"));
    const std::vector<std::wstring> programme = {L"info.BeginPlayItems", L"info.AddOnlineItem 0 79 0 0", L"item.SetStart",
                                                 L"item.SetEnd", L"item.SetTitle Tue 1", L"item.SetGuideMark -1", L"Play 53 0"};
    // The sizes must agree before the loop indexes the calls, and an extra call fails here as
    // well. The texts are only compared from their start, which leaves the values after SetStart
    // and SetEnd open.
    ASSERT_EQ(programme.size(), player->calls().size());
    for (size_t i = 0; i < programme.size(); ++i) EXPECT_EQ(0u, player->calls()[i].find(programme[i])) << player->calls()[i];
    long playing = 0, subId = 0;
    // A programme of the guide reports its channel's id as the playing one.
    m_wnd->GetPlayingIds(&playing, &subId);
    EXPECT_EQ(79, playing);

    player->ClearCalls();
    m_wnd->PlayChannelRow(&Ctrl(), row);
    // At least three calls are needed for the indexes below; later ones are allowed. A channel row
    // is added as a channel item and goes straight to Play, without the start and end a programme
    // sets.
    ASSERT_LE(3u, player->calls().size());
    EXPECT_EQ(L"info.BeginPlayItems", player->calls()[0]);
    EXPECT_EQ(L"info.AddChannelItem 0 79 0 -2147483648 0 0 0", player->calls()[1]);
    EXPECT_EQ(L"Play 53 0", player->calls()[2]);
}

// Programmes for one day are enough to bring the day headers: the empty days around it get
// placeholders, unlike a guide without programmes, which shows one placeholder and no days.
TEST_F(PlayListGuideRows, AGuideOfTodayAloneShowsToday) {
    TvChannelValues values;
    values.id = 80;
    values.name = L"Ten";
    values.date = 20130507;
    values.programmes = MakeGuideDay(Local(2013, 5, 7, 8, 0), {30, 30}, L"Tue");
    m_manager->SetGuideDays(80, 1, 0);
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    EXPECT_EQ(L"5/6 星期一{暂无节目单},今天{Tue 1,Tue 2},5/8 星期三{暂无节目单}", Tree(row));
}

// Finding a channel row shows it: its folder opens when closed and stays open when open, also
// when the channel is opened and its guide is built under it.
TEST_F(PlayListGuideRows, FindingAChannelOpensItsFolderAndNeverClosesIt) {
    TvChannelValues values;
    values.id = 81;
    values.name = L"Eleven";
    values.date = 20130507;
    values.programmes = MakeGuideDay(Local(2013, 5, 7, 8, 0), {30, 30}, L"Tue");
    m_manager->SetGuideDays(81, 1, 0);
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);
    const HRPTITEM folder = RowAt(L"CCTV");
    ASSERT_NE(nullptr, folder);
    auto open = [&](HRPTITEM r) { return Model().IsItemExpanded(Model().GetItemIndex(r)) != FALSE; };
    // Finding the row must leave the folder open from either state. A plain toggle would pass the
    // closed round and close the folder in the open one.
    for (const int folderWasOpen : {1, 0}) {
        SCOPED_TRACE(folderWasOpen ? "folder open" : "folder closed");
        Model().Expand(row, 0, FALSE);
        Model().Expand(folder, folderWasOpen, FALSE);
        ASSERT_EQ(folderWasOpen != 0, open(folder));
        EXPECT_EQ(row, m_wnd->FindChannelRowById(&Ctrl(), 81));
        EXPECT_TRUE(open(folder));
        // Finding shows the channel's row but does not open the channel itself.
        EXPECT_FALSE(open(row));
    }
    // Opening the channel builds its guide under it; the folder stays open.
    m_wnd->ExpandItem(&Ctrl(), row, 1, false);
    // The guide rows are read only after the manager's events have been delivered.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_manager->eventsInFlight() == 0; }));
    EXPECT_TRUE(open(folder));
    EXPECT_TRUE(open(row));
    EXPECT_EQ(L"5/6 星期一{暂无节目单},今天{Tue 1,Tue 2},5/8 星期三{暂无节目单}", Tree(row));
}

// The link follows from the channel id alone; no row, guide or player is set up for it.
TEST_F(PlayListGuideRows, PlayLinkIsTheUtilityTokenOfTheChannelsPlayText) {
    // The utility stand-in's token is the text in hexadecimal: "a=123&b=0&j=0".
    EXPECT_EQ(L"vyro://613d31323326623d30266a3d30", m_wnd->MakePlayLink(123));
}

TEST_F(PlayListGuideRows, BookingAProgrammeTogglesItsReminder) {
    TvChannelValues values;
    values.id = 123;
    values.name = L"Booked";
    values.date = 20130507;
    // Starting at 20:05 and lasting 55 minutes, the film ends at 21:00, the end time the booking
    // must hold.
    values.programmes = MakeGuideDay(Local(2013, 5, 7, 20, 5), {55}, L"Film");
    values.programmes.push_back(MakeGuideDay(Local(2013, 5, 8, 8, 0), {30}, L"Wed").front());
    HRPTITEM row = ChannelRow(values);
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(1, m_wnd->FillProgrammeGuide(&Ctrl(), static_cast<ILiveTvEntry*>(m_channel.p), row));
    HRPTITEM film = RowAt(L"CCTV/Booked/今天/Film 1");
    ASSERT_NE(nullptr, film);
    CReminderStandin* reminders = InstalledReminders();
    ASSERT_NE(nullptr, reminders);

    m_wnd->BookProgramme(&Ctrl(), film);
    // The size is checked first because the next line takes the first booking. That reference is
    // used only up to the next BookProgramme call, which removes the entry it points to.
    ASSERT_EQ(1u, reminders->bookings().size());
    const auto& booking = *reminders->bookings().begin();
    EXPECT_EQ(L"tvepg_123_201305072005", booking.first);
    EXPECT_EQ(L"Film 1", booking.second.title);
    EXPECT_EQ(L"201305072005", booking.second.start);
    EXPECT_EQ(L"201305072100", booking.second.end);
    EXPECT_EQ(123, booking.second.channelId);
    EXPECT_EQ(m_wnd->MakePlayLink(123), booking.second.link);
    // The key is made of the channel and the start time, so the same row finds its own booking and
    // takes it back. The third call books it anew, which shows that nothing of the removed booking
    // stays behind.
    m_wnd->BookProgramme(&Ctrl(), film);
    EXPECT_TRUE(reminders->bookings().empty());
    m_wnd->BookProgramme(&Ctrl(), film);
    EXPECT_EQ(1u, reminders->bookings().size());
}

TEST_F(PlayListGuideRows, PendingGuidesAreTakenOnce) {
    // The handle names no row of the list. That works because a pending guide is only stored under
    // its channel id and handed back, without a look at the row.
    HRPTITEM row = reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0x1234));
    m_wnd->SetPendingGuide(5, row, 1);
    EXPECT_EQ(std::make_pair(row, 1L), m_wnd->TakePendingGuide(5));
    // Taking an entry removes it, so a second take gives a null row and 0, the same as for a
    // channel that has nothing pending.
    EXPECT_EQ(std::make_pair(static_cast<HRPTITEM>(nullptr), 0L), m_wnd->TakePendingGuide(5));
}

}  // namespace
}  // namespace playlist_tests
