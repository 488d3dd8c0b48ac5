#pragma once
// The live programme guide's days: which days a channel's guide shows, how each is titled,
// the instants that bound a local day (a day of a daylight-saving change lasts 23 or 25
// hours, so every bound is converted on its own) and the key of a programme's reminder.
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>

#include "playlist/PlayListGroups.h"

// The guide's title of today's day header.
constexpr wchar_t kGuideTodayTitle[] = L"今天";
// The programme row of a day whose guide the host does not have.
constexpr wchar_t kGuideNoProgrammes[] = L"暂无节目单";

// The date of a guide ("yyyymmdd" as a number); false for a number that is no date.
bool GuideDateFromNumber(long yyyymmdd, LocalDate* date) noexcept;
long GuideDateNumber(const LocalDate& date) noexcept;
// The days from `pastDays` before the base date to the day after it, oldest first.
std::vector<LocalDate> GuideDays(const LocalDate& base, long pastDays);
// "今天" for the base date itself (the whole date, not only its day of the month), else
// "<month>/<day> <weekday>".
std::wstring GuideDayTitle(const LocalDate& day, const LocalDate& base);
// OLE automation dates (local time) of a day's first and last second.
DATE GuideDayStart(const LocalDate& day) noexcept;
DATE GuideDayEnd(const LocalDate& day) noexcept;
// The calendar date of an OLE date; false when it has none.
bool LocalDateOfOleDate(DATE date, LocalDate* day) noexcept;
// Seconds since 1970 (UTC) of a local time under the clock's zone, with the offset that holds
// at that time; false when it cannot be converted.
bool LocalTimeToUnixSeconds(const CPlayListClock& clock, const SYSTEMTIME& local, LONGLONG* seconds) noexcept;
// Seconds since 1970 of a day's local midnight.
bool GuideDayMidnight(const CPlayListClock& clock, const LocalDate& day, LONGLONG* seconds) noexcept;
// Seconds since 1970 of the day's midnight and of the next day's: a day of a clock change
// lasts 23 or 25 hours.
bool GuideDayBounds(const CPlayListClock& clock, const LocalDate& day, LONGLONG* start, LONGLONG* end) noexcept;
// "tvepg_<channel>_yyyymmddhhmm" of the programme's local start.
std::wstring GuideReminderKey(long channelId, const SYSTEMTIME& start);
// "yyyymmddhhmm" of a local time, as reminders take start and end.
std::wstring GuideReminderTime(const SYSTEMTIME& time);
