/*
 * Works out which days a programme guide covers and converts between yyyymmdd numbers, calendar
 * dates, OLE dates in local time and Unix seconds in UTC. Day arithmetic is done on OLE dates,
 * where adding 1 is the next calendar day; instants go through CPlayListClock, which applies the
 * zone's rules for that time. The reminder functions turn a local start time into text that
 * identifies a programme on a channel.
 */
#include "playlist/PlayListGuide.h"

#include <cwchar>

namespace {

// Indexed by SYSTEMTIME's wDayOfWeek, where Sunday is 0.
const wchar_t* const kWeekdays[] = {L"星期日", L"星期一", L"星期二", L"星期三", L"星期四", L"星期五", L"星期六"};

SYSTEMTIME SystemTimeOf(const LocalDate& day, WORD hour, WORD minute, WORD second) noexcept {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(day.year);
    time.wMonth = static_cast<WORD>(day.month);
    time.wDay = static_cast<WORD>(day.day);
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

}  // namespace

// 20240229 splits into 2024, 2 and 29. *date is written only when the number proves to be a real
// date.
bool GuideDateFromNumber(long yyyymmdd, LocalDate* date) noexcept {
    LocalDate d;
    d.year = static_cast<int>(yyyymmdd / 10000);
    d.month = static_cast<int>(yyyymmdd / 100 % 100);
    d.day = static_cast<int>(yyyymmdd % 100);
    DATE check = 0;
    SYSTEMTIME time = SystemTimeOf(d, 0, 0, 0);
    SYSTEMTIME back{};
    // The round trip refuses the 31st of April and the like.
    if (yyyymmdd <= 0 || !SystemTimeToVariantTime(&time, &check) || !VariantTimeToSystemTime(check, &back) ||
        back.wDay != d.day || back.wMonth != d.month) {
        return false;
    }
    *date = d;
    return true;
}

long GuideDateNumber(const LocalDate& date) noexcept { return date.year * 10000L + date.month * 100L + date.day; }

// A negative pastDays counts as 0. With pastDays 2 the loop runs i from 0 to 3 and gives two days
// before, the base date and the day after.
std::vector<LocalDate> GuideDays(const LocalDate& base, long pastDays) {
    std::vector<LocalDate> days;
    const DATE first = GuideDayStart(base) - (pastDays > 0 ? pastDays : 0);
    // Whole days on the OLE date's day count are calendar days: no clock change moves them.
    for (long i = 0; i <= (pastDays > 0 ? pastDays : 0) + 1; ++i) {
        LocalDate day;
        if (LocalDateOfOleDate(first + i, &day)) days.push_back(day);
    }
    return days;
}

std::wstring GuideDayTitle(const LocalDate& day, const LocalDate& base) {
    if (day.year == base.year && day.month == base.month && day.day == base.day) return kGuideTodayTitle;
    SYSTEMTIME time = SystemTimeOf(day, 12, 0, 0);
    DATE date = 0;
    SYSTEMTIME withWeekday{};
    int weekday = 0;
    // The trip through an OLE date is what fills in wDayOfWeek, which SystemTimeOf leaves at 0. 5
    // March 2024 becomes "3/5 星期二".
    if (SystemTimeToVariantTime(&time, &date) && VariantTimeToSystemTime(date, &withWeekday)) weekday = withWeekday.wDayOfWeek % 7;
    wchar_t title[32];
    swprintf(title, 32, L"%d/%d %ls", day.month, day.day, kWeekdays[weekday]);
    return title;
}

DATE GuideDayStart(const LocalDate& day) noexcept {
    SYSTEMTIME time = SystemTimeOf(day, 0, 0, 0);
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

// The end is the last second itself, so code that tests a half-open range must add a second.
DATE GuideDayEnd(const LocalDate& day) noexcept {
    SYSTEMTIME time = SystemTimeOf(day, 23, 59, 59);
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

bool LocalDateOfOleDate(DATE date, LocalDate* day) noexcept {
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time)) return false;
    day->year = time.wYear;
    day->month = time.wMonth;
    day->day = time.wDay;
    return true;
}

bool LocalTimeToUnixSeconds(const CPlayListClock& clock, const SYSTEMTIME& local, LONGLONG* seconds) noexcept {
    SYSTEMTIME utc{};
    SYSTEMTIME in = local;
    if (!clock.LocalToUtc(in, &utc)) return false;
    FILETIME file;
    if (!SystemTimeToFileTime(&utc, &file)) return false;
    // Joins the halves into 100 ns units since 1601; the line below drops fractions of a second
    // and moves the origin to 1970.
    const ULONGLONG value = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    *seconds = static_cast<LONGLONG>(value / 10000000ULL) - 11644473600LL;
    return true;
}

bool GuideDayMidnight(const CPlayListClock& clock, const LocalDate& day, LONGLONG* seconds) noexcept {
    return LocalTimeToUnixSeconds(clock, SystemTimeOf(day, 0, 0, 0), seconds);
}

// The next date comes from the OLE day count, so month and year ends carry over. On failure *start
// may already be written.
bool GuideDayBounds(const CPlayListClock& clock, const LocalDate& day, LONGLONG* start, LONGLONG* end) noexcept {
    LocalDate next;
    return LocalDateOfOleDate(GuideDayStart(day) + 1, &next) && GuideDayMidnight(clock, day, start) &&
           GuideDayMidnight(clock, next, end);
}

// Channel 12 starting at 20:30 on 5 March 2024 gives "tvepg_12_202403052030". Seconds are left
// out, so starts within one minute share a key.
std::wstring GuideReminderKey(long channelId, const SYSTEMTIME& start) {
    wchar_t key[64];
    swprintf(key, 64, L"tvepg_%ld_%ls", channelId, GuideReminderTime(start).c_str());
    return key;
}

std::wstring GuideReminderTime(const SYSTEMTIME& time) {
    wchar_t text[32];
    swprintf(text, 32, L"%04d%02d%02d%02d%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return text;
}
