// The playlist's groups: the order each view mode shows them in, the statistics key of a
// toggle, the type of an item, and the date groups at their boundaries, in time zones the
// tests choose.
#include <windows.h>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "tests/playlist/groups/TestClock.h"

namespace playlist_tests {
namespace {

// Calls the grouping functions directly, without a window or rows: the table and its order, the
// toggle keys, the group by type and the date groups. The date tests give instants in UTC and let
// a CPlayListClock with a chosen zone turn them into calendar days. The clock needs its zone and
// time before a CGroupDates is built on it, because that object keeps the today of its
// construction. CheckDates compares through this function so that a failure prints names; ids
// outside the five watch groups all become "other", so its tables must hold watch groups alone.
const char* Name(long group) {
    switch (group) {
    case WatchGroupToday: return "Today";
    case WatchGroupYesterday: return "Yesterday";
    case WatchGroupWeek: return "Week";
    case WatchGroupEarlier: return "Earlier";
    case WatchGroupUnWatch: return "UnWatch";
    default: return "other";
    }
}

// Group rows are kept in descending id order, so the id given to a group also decides where it
// appears. A mode without groups, VIEWMODE_FOLDER as well as a value like -1, has to give an empty
// list.
TEST(PlayListGroups, EveryModeShowsTableGroupsInDescendingIdOrder) {
    std::set<long> ids;
    for (const PlayListGroupInfo& group : PlayListGroupTable()) {
        // The lower bound is included and the upper one is not, which leaves 33 values for 25
        // groups. Lying in this range does not make an id a group: the folder header 0x7FFFFFE2
        // used further down lies in it too.
        EXPECT_TRUE(group.id >= 0x7FFFFFDC && group.id < 0x7FFFFFFD) << std::hex << group.id;
        // insert gives false in second for an id already seen, so the message names the duplicate;
        // the size check after the loop could only tell that the count is short.
        EXPECT_TRUE(ids.insert(group.id).second) << "twice: " << std::hex << group.id;
        EXPECT_NE(L'\0', group.title[0]);
    }
    EXPECT_EQ(25u, ids.size());  // the table the rows and the statistics keys share
    const struct {
        int mode;
        size_t count;
    } modes[] = {{VIEWMODE_WATCHDATE, 5}, {VIEWMODE_TYPE, 9}, {VIEWMODE_FOLDER, 0}, {VIEWMODE_FAVDATE, 4},
                 {VIEWMODE_CREATEDATE, 4}, {VIEWMODE_NAME, 1}, {2, 0}, {3, 0}, {8, 0}, {-1, 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        std::vector<long> order = GroupOrderForMode(m.mode);
        EXPECT_EQ(m.count, order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_NE(nullptr, FindPlayListGroup(order[i]));
            // The first id has nothing before it to compare with. The comparison is strict, so an
            // id listed twice in one mode fails as well.
            if (i) {
                EXPECT_GT(order[i - 1], order[i]);
            }
        }
    }
    EXPECT_EQ(WatchGroupUnWatch, GroupOrderForMode(VIEWMODE_WATCHDATE).back());
    EXPECT_EQ(PlayGroupCloud, GroupOrderForMode(VIEWMODE_TYPE).back());
}

TEST(PlayListGroups, StateKeyNamesTheGroupTheWayAndTheToggle) {
    // A key is the group's name, an underscore, "Auto" when the toggle was automatic, then "Open"
    // or "Close": true and true give WatchGroupToday_AutoOpen. An id missing from the table gives
    // an empty key, not a bare "_Open".
    const struct {
        long id;
        bool open, automatic;
        const wchar_t* key;
    } cases[] = {
        {WatchGroupToday, true, true, L"WatchGroupToday_AutoOpen"},
        {WatchGroupToday, false, false, L"WatchGroupToday_Close"},
        {NameGroupNormal, true, false, L"NameGroupNormal_Open"},
        {FavGroupEarlier, false, true, L"FavGroupEarlier_AutoClose"},
        {0x7FFFFFE2, true, false, L""},  // a folder header is no group of the table
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, GroupStateKey(c.id, c.open, c.automatic));
    EXPECT_STREQ(L"Vyro云", FindPlayListGroup(PlayGroupCloud)->title);
    EXPECT_STREQ(L"待看", FindPlayListGroup(WatchGroupUnWatch)->title);
}

TEST(PlayListGroups, TypeGroupTakesLocalThenCloudThenLiveThenCategory) {
    // The first three rows keep type 5 and category 1 and drop one flag at a time, so each shows
    // which test wins. Types 1, 5 and 6 are live whatever the category: 6 with category 9 is not
    // Sports. For types 0 and 2 the category decides, and 4 or -1 ends in PlayGroupOthers.
    const struct {
        long type, category;
        bool local, cloud;
        long group;
    } cases[] = {
        {5, 1, true, true, PlayGroupLocal},  {5, 1, false, true, PlayGroupCloud}, {5, 1, false, false, PlayGroupLive},
        {1, 0, false, false, PlayGroupLive}, {6, 9, false, false, PlayGroupLive}, {2, 0, false, false, PlayGroupMovie},
        {2, 1, false, false, PlayGroupTV},   {0, 3, false, false, PlayGroupCartoon}, {0, 2, false, false, PlayGroupATRS},
        {0, 9, false, false, PlayGroupSports}, {0, 4, false, false, PlayGroupOthers}, {0, -1, false, false, PlayGroupOthers},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.group, TypeGroupOf(c.type, c.category, c.local, c.cloud)) << c.type << "/" << c.category;
    }
}

// One boundary to check. Which calendar days the two instants fall on is left to the zone handed
// to CheckDates; the name appears in the trace of a failure.
struct DateCase {
    const char* name;
    ULONGLONG now;   // UTC
    ULONGLONG date;  // UTC
    long group;
};

// Each case builds its own clock and dates, because a CGroupDates made for one case's now would
// judge the next case by the wrong day.
void CheckDates(const TIME_ZONE_INFORMATION& zone, const DateCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const DateCase& c = cases[i];
        SCOPED_TRACE(c.name);
        CPlayListClock clock;
        clock.SetZone(zone);
        clock.SetNow(c.now);
        CGroupDates dates(clock);
        EXPECT_STREQ(Name(c.group), Name(dates.WatchGroup(c.date)));
        // A record time in seconds names the same day the same way.
        EXPECT_STREQ(Name(c.group), Name(dates.RecordGroup(UnixSeconds(c.date))));
    }
}

// The week reaches from two to six days back, counted in local days and not in 24-hour steps. With
// the 20th of March as today, 23:00 UTC on the 13th is 00:00 on the 14th, six days back and still
// Week; one minute earlier is the 13th and Earlier. Dates after today also go to Earlier, so a
// group cannot be chosen by a difference below one day alone.
TEST(PlayListGroups, DatesFallIntoCalendarDaysAcrossMonthsYearsAndDaylightSaving) {
    // Local times are written as UTC plus the offset of that date: +1 in winter, +2 in summer.
    const DateCase cases[] = {
        {"same day, first minute", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 19, 23, 0), WatchGroupToday},
        {"same day, last second", Utc(2026, 3, 20, 0, 0), Utc(2026, 3, 20, 22, 59, 59), WatchGroupToday},
        {"tomorrow is not today", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 20, 23, 0), WatchGroupEarlier},
        {"next month is not today", Utc(2026, 3, 20, 11, 0), Utc(2026, 4, 2, 10, 0), WatchGroupEarlier},
        {"yesterday, last second", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 19, 22, 59, 59), WatchGroupYesterday},
        {"two days before", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 18, 12, 0), WatchGroupWeek},
        {"six days before", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 13, 23, 0), WatchGroupWeek},
        {"seven days before", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 13, 22, 59), WatchGroupEarlier},
        {"eight days before", Utc(2026, 3, 20, 11, 0), Utc(2026, 3, 12, 12, 0), WatchGroupEarlier},
        {"the 1st: the last day of the month before", Utc(2026, 3, 1, 9, 0), Utc(2026, 2, 28, 19, 0), WatchGroupYesterday},
        {"the 1st: five days before", Utc(2026, 3, 1, 9, 0), Utc(2026, 2, 24, 12, 0), WatchGroupWeek},
        {"new year: new year's eve", Utc(2026, 1, 1, 8, 0), Utc(2025, 12, 31, 22, 30), WatchGroupYesterday},
        {"new year: six days before", Utc(2026, 1, 1, 8, 0), Utc(2025, 12, 26, 0, 0), WatchGroupWeek},
        {"new year: a year before to the day", Utc(2026, 1, 1, 8, 0), Utc(2025, 1, 1, 8, 0), WatchGroupEarlier},
        {"leap day", Utc(2028, 3, 1, 9, 0), Utc(2028, 2, 29, 9, 0), WatchGroupYesterday},
        // 00:30 summer time on the day the clocks went back; one hour less would be the 24th.
        {"autumn change: yesterday just after midnight", Utc(2026, 10, 26, 9, 0), Utc(2026, 10, 24, 22, 30),
         WatchGroupYesterday},
        // 23:30 winter time on the day before the clocks went forward; one hour more would be today.
        {"spring change: yesterday just before midnight", Utc(2026, 3, 29, 10, 0), Utc(2026, 3, 28, 22, 30),
         WatchGroupYesterday},
        {"spring change: today, before and after 02:00", Utc(2026, 3, 29, 20, 0), Utc(2026, 3, 29, 0, 30),
         WatchGroupToday},
    };
    CheckDates(CentralEurope(), cases, std::size(cases));
}

// The same instant, 03:00 UTC on the 15th, changes its group with the zone. In Central Europe it
// is 05:00 on the 15th. In the second western case now is 22:30 on the 14th, so both instants
// share that evening and the result is Today although UTC already has the 15th.
TEST(PlayListGroups, TheZoneDecidesTheDay) {
    // 03:00 UTC on the 15th is 22:00 on the 14th five hours west.
    const DateCase west[] = {
        {"evening before, west", Utc(2026, 6, 15, 14, 0), Utc(2026, 6, 15, 3, 0), WatchGroupYesterday},
        {"same evening, west", Utc(2026, 6, 15, 3, 30), Utc(2026, 6, 15, 3, 0), WatchGroupToday},
    };
    CheckDates(FixedMinusFive(), west, std::size(west));
    const DateCase east[] = {
        {"same day, east", Utc(2026, 6, 15, 14, 0), Utc(2026, 6, 15, 3, 0), WatchGroupToday},
    };
    CheckDates(CentralEurope(), east, std::size(east));
}

// A zero time means something different to each kind: never watched waits in UnWatch, favourite
// and creation dates fall to their Earlier groups, and a record time counts as today.
TEST(PlayListGroups, ZeroTimesAndTheOtherDateKinds) {
    CPlayListClock clock;
    clock.SetZone(CentralEurope());
    clock.SetNow(Utc(2026, 5, 10, 12, 0));
    CGroupDates dates(clock);
    EXPECT_EQ(WatchGroupUnWatch, dates.WatchGroup(0));
    EXPECT_EQ(FavGroupEarlier, dates.FavGroup(0));
    EXPECT_EQ(CreateGroupEarlier, dates.CreateGroup(0));
    EXPECT_EQ(WatchGroupToday, dates.RecordGroup(0));  // watched just now, no record yet

    // Favourites and creation dates share the day boundaries and differ only in the group ids.
    // From the 10th of May, the 5th is five days back and in the week, the 20th of April is twenty
    // days back and Earlier.
    const struct {
        ULONGLONG date;
        long fav, create;
    } cases[] = {
        {Utc(2026, 5, 10, 1, 0), FavGroupToday, CreateGroupToday},
        {Utc(2026, 5, 9, 1, 0), FavGroupYesterday, CreateGroupYesterday},
        {Utc(2026, 5, 5, 1, 0), FavGroupWeek, CreateGroupWeek},
        {Utc(2026, 4, 20, 1, 0), FavGroupEarlier, CreateGroupEarlier},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fav, dates.FavGroup(c.date));
        EXPECT_EQ(c.create, dates.CreateGroup(c.date));
    }
    // Today is taken when the collection starts, not at each item.
    EXPECT_EQ(10, dates.Today().day);
    clock.SetNow(Utc(2026, 5, 11, 12, 0));
    // Measured from the 11th, this date would be Yesterday. Today shows that the clock is not read
    // again, so a list that is being built across midnight keeps one set of groups.
    EXPECT_EQ(WatchGroupToday, dates.WatchGroup(Utc(2026, 5, 10, 1, 0)));
}

}  // namespace
}  // namespace playlist_tests
