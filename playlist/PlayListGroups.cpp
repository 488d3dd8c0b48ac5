/*
 * Sorts playlist items into display groups by watch, favourite or creation date, by type, or by
 * name, and holds the table that gives each group id its key and title. A date group starts as a
 * UTC FILETIME value; CPlayListClock turns it into a local calendar date, DayNumber turns that
 * into a day count, and CGroupDates compares the count with today's to pick a bucket, which a
 * DateGroups constant maps to a group id. CGroupDates reads the clock and zone in its constructor,
 * so all items sorted with one object are measured against the same day. Times in Unix seconds
 * pass through RecordTimeToFileTime first.
 */
#include "playlist/PlayListGroups.h"

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01, and per second.
constexpr ULONGLONG kUnixEpochFileTime = 116444736000000000ULL;
constexpr ULONGLONG kFileTimePerSecond = 10000000ULL;
// Seconds past which a record time overflows a FILETIME value.
constexpr long long kMaxRecordSeconds = static_cast<long long>((~0ULL >> 1) / kFileTimePerSecond) - 11644473600LL;

// Length of the week including today, so the week bucket ends at six days before.
constexpr int kDaysInWeek = 7;

// Titles repeat across the date kinds (three groups are titled 今天), so a row is told apart by its
// id or key, not its title.
const std::vector<PlayListGroupInfo> kGroupTable = {
    {WatchGroupToday, L"WatchGroupToday", L"今天"},
    {WatchGroupYesterday, L"WatchGroupYesterday", L"昨天"},
    {WatchGroupWeek, L"WatchGroupWeek", L"一周内"},
    {WatchGroupEarlier, L"WatchGroupEarlier", L"更早"},
    {WatchGroupUnWatch, L"WatchGroupUnWatch", L"待看"},
    {WatchGroupRecommend, L"WatchGroupRecommend", L"猜你喜欢"},
    {PlayGroupLive, L"PlayGroupLive", L"直播"},
    {PlayGroupMovie, L"PlayGroupMovie", L"电影"},
    {PlayGroupTV, L"PlayGroupTV", L"电视剧"},
    {PlayGroupCartoon, L"PlayGroupCartoon", L"动漫"},
    {PlayGroupATRS, L"PlayGroupATRS", L"综艺"},
    {PlayGroupSports, L"PlayGroupSports", L"体育"},
    {PlayGroupOthers, L"PlayGroupOthers", L"其他"},
    {PlayGroupLocal, L"PlayGroupLocal", L"本地"},
    {PlayGroupCloud, L"PlayGroupCloud", L"Vyro云"},
    {EmptyFavorGroup, L"EmptyFavorGroup", L"我的收藏"},
    {FavGroupToday, L"FavGroupToday", L"今天"},
    {FavGroupYesterday, L"FavGroupYesterday", L"昨天"},
    {FavGroupWeek, L"FavGroupWeek", L"一周内"},
    {FavGroupEarlier, L"FavGroupEarlier", L"更早"},
    {CreateGroupToday, L"CreateGroupToday", L"今天"},
    {CreateGroupYesterday, L"CreateGroupYesterday", L"昨天"},
    {CreateGroupWeek, L"CreateGroupWeek", L"一周内"},
    {CreateGroupEarlier, L"CreateGroupEarlier", L"更早"},
    {NameGroupNormal, L"NameGroupNormal", L"文件名"},
};

// The four groups of a date kind in bucket order.
struct DateGroups {
    // The constants below fill these fields by position, so each must list its ids in this order.
    long today, yesterday, week, earlier;
};
constexpr DateGroups kWatchDates = {WatchGroupToday, WatchGroupYesterday, WatchGroupWeek, WatchGroupEarlier};
constexpr DateGroups kFavDates = {FavGroupToday, FavGroupYesterday, FavGroupWeek, FavGroupEarlier};
constexpr DateGroups kCreateDates = {CreateGroupToday, CreateGroupYesterday, CreateGroupWeek, CreateGroupEarlier};

// Earlier leaves the switch and shares the final return, so a value outside the enum also ends up
// in the earlier group.
long GroupOfBucket(CGroupDates::Bucket bucket, const DateGroups& groups) noexcept {
    switch (bucket) {
    case CGroupDates::Bucket::Today: return groups.today;
    case CGroupDates::Bucket::Yesterday: return groups.yesterday;
    case CGroupDates::Bucket::Week: return groups.week;
    case CGroupDates::Bucket::Earlier: break;
    }
    return groups.earlier;
}

FILETIME ToFileTime(ULONGLONG value) noexcept {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

}  // namespace

// The pointer leads into the constant table, so callers must not free it.
const PlayListGroupInfo* FindPlayListGroup(long id) noexcept {
    for (const PlayListGroupInfo& group : kGroupTable) {
        if (group.id == id) return &group;
    }
    return nullptr;
}

const std::vector<PlayListGroupInfo>& PlayListGroupTable() { return kGroupTable; }

// The ids in each list descend, which is the order group rows stand in, so a new group needs an id
// that fits its place. WatchGroupRecommend and EmptyFavorGroup belong to no mode here.
std::vector<long> GroupOrderForMode(int mode) {
    switch (mode) {
    case VIEWMODE_WATCHDATE:
        return {WatchGroupToday, WatchGroupYesterday, WatchGroupWeek, WatchGroupEarlier, WatchGroupUnWatch};
    case VIEWMODE_TYPE:
        return {PlayGroupLive,  PlayGroupMovie,  PlayGroupTV,    PlayGroupCartoon, PlayGroupATRS,
                PlayGroupSports, PlayGroupOthers, PlayGroupLocal, PlayGroupCloud};
    case VIEWMODE_FAVDATE: return {FavGroupToday, FavGroupYesterday, FavGroupWeek, FavGroupEarlier};
    case VIEWMODE_CREATEDATE: return {CreateGroupToday, CreateGroupYesterday, CreateGroupWeek, CreateGroupEarlier};
    case VIEWMODE_NAME: return {NameGroupNormal};
    default: return {};
    }
}

// For example, WatchGroupToday opened automatically gives "WatchGroupToday_AutoOpen", and closed
// by hand "WatchGroupToday_Close".
std::wstring GroupStateKey(long id, bool open, bool automatic) {
    const PlayListGroupInfo* group = FindPlayListGroup(id);
    if (!group) return {};
    std::wstring key = group->key;
    key += L'_';
    if (automatic) key += L"Auto";
    key += open ? L"Open" : L"Close";
    return key;
}

// Only differences between two results matter to the bucketing. 2024-02-29 gives 5 * 146097 + 8765
// and 2024-03-01 gives 5 * 146097 + 8766, one day apart across the leap day.
long DayNumber(const LocalDate& date) noexcept {
    // Days from civil date (proleptic Gregorian), March-based so leap days end a year.
    long y = date.year - (date.month <= 2 ? 1 : 0);
    // Integer division truncates towards zero, so negative years are shifted by 399 to round down
    // to their 400-year era.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yearOfEra = y - era * 400;
    // March counts as month 0 and February as month 11; (153 * m + 2) / 5 is the number of days
    // before month m. April gives 155 / 5 = 31, the length of March.
    long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 Gregorian years always hold 146097 days.
    return era * 146097 + dayOfEra;
}

ULONGLONG CPlayListClock::NowUtc() const noexcept {
    if (m_fixedNow) return m_now;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Leaves *date untouched when either conversion fails, so callers must test the result before
// using it.
bool CPlayListClock::LocalDateOf(ULONGLONG utcFileTime, LocalDate* date) const noexcept {
    FILETIME utc = ToFileTime(utcFileTime);
    SYSTEMTIME universal;
    SYSTEMTIME local;
    if (!FileTimeToSystemTime(&utc, &universal)) return false;
    // Unlike FileTimeToLocalFileTime, which applies today's offset, this applies the offset
    // that held on the date itself.
    TIME_ZONE_INFORMATION zone = m_zone;
    // A null zone makes the system apply its active one.
    if (!SystemTimeToTzSpecificLocalTime(m_fixedZone ? &zone : nullptr, &universal, &local)) return false;
    date->year = local.wYear;
    date->month = local.wMonth;
    date->day = local.wDay;
    return true;
}

bool CPlayListClock::LocalToUtc(const SYSTEMTIME& local, SYSTEMTIME* utc) const noexcept {
    TIME_ZONE_INFORMATION zone = m_zone;
    SYSTEMTIME in = local;
    return TzSpecificLocalTimeToSystemTime(m_fixedZone ? &zone : nullptr, &in, utc) != FALSE;
}

bool CPlayListClock::UtcToLocal(const SYSTEMTIME& utc, SYSTEMTIME* local) const noexcept {
    TIME_ZONE_INFORMATION zone = m_zone;
    SYSTEMTIME in = utc;
    return SystemTimeToTzSpecificLocalTime(m_fixedZone ? &zone : nullptr, &in, local) != FALSE;
}

// The returned clock is a copy: this clock keeps following the system's zone, and a fixed "now" is
// carried over.
CPlayListClock CPlayListClock::WithZoneTaken() const noexcept {
    CPlayListClock taken = *this;
    TIME_ZONE_INFORMATION zone{};
    if (!m_fixedZone && GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID) taken.SetZone(zone);
    return taken;
}

ULONGLONG RecordTimeToFileTime(long long seconds) noexcept {
    if (seconds <= 0) return 0;
    // The cap keeps the result within the positive signed 64-bit range; without it a huge record
    // time would wrap round to an unrelated date.
    if (seconds > kMaxRecordSeconds) seconds = kMaxRecordSeconds;
    return static_cast<ULONGLONG>(seconds) * kFileTimePerSecond + kUnixEpochFileTime;
}

// m_clock is set first because today must be worked out in the same zone that later converts the
// items. Without a convertible now, m_todayNumber means nothing, and BucketOf tests m_hasToday
// before using it.
CGroupDates::CGroupDates(const CPlayListClock& clock) noexcept : m_clock(clock.WithZoneTaken()) {
    m_hasToday = m_clock.LocalDateOf(m_clock.NowUtc(), &m_today);
    m_todayNumber = DayNumber(m_today);
    if (const TIME_ZONE_INFORMATION* zone = m_clock.FixedZone()) {
        // Biases are minutes, UTC minus local.
        constexpr long long kPerMinute = 60LL * 10000000;
        const long long biases[3] = {zone->Bias, static_cast<long long>(zone->Bias) + zone->StandardBias,
                                     static_cast<long long>(zone->Bias) + zone->DaylightBias};
        // The sign turns because a bias is UTC minus local: a bias of -480 minutes becomes
        // +288000000000 units, eight hours ahead of UTC.
        for (int i = 0; i < 3; ++i) m_offsets[i] = -biases[i] * kPerMinute;
        m_hasOffsets = true;
    }
}

// A shortcut that spares a system call for times well inside a day. With offsets of +1 and +2
// hours, 12:00 UTC is 13:00 or 14:00 on one date and succeeds; 22:30 UTC is 23:30 or 00:30 on two
// dates, so BucketOf must ask the clock.
bool CGroupDates::SameDayUnderEveryOffset(ULONGLONG utcFileTime, long* dayNumber) const noexcept {
    constexpr long long kPerDay = 24LL * 60 * 60 * 10000000;
    // FILETIME values count from the 1st of January 1601.
    static const long kFirstDay = DayNumber(LocalDate{1601, 1, 1});
    constexpr long long kLimit = 1LL << 62;  // far below what any offset could carry past the range
    if (!m_hasOffsets || utcFileTime >= static_cast<ULONGLONG>(kLimit)) return false;
    long long day = -1;
    for (long long offset : m_offsets) {
        const long long local = static_cast<long long>(utcFileTime) + offset;
        // Division truncates towards zero, so a time before the origin would wrongly count as day
        // 0; it also keeps -1 free to mean that no day is known yet.
        if (local < 0) return false;
        const long long d = local / kPerDay;
        if (day >= 0 && d != day) return false;
        day = d;
    }
    *dayNumber = kFirstDay + static_cast<long>(day);
    return true;
}

CGroupDates::Bucket CGroupDates::BucketOf(ULONGLONG utcFileTime) const noexcept {
    if (!m_hasToday) return Bucket::Earlier;
    long dayNumber = 0;
    if (!SameDayUnderEveryOffset(utcFileTime, &dayNumber)) {
        LocalDate date;
        if (!m_clock.LocalDateOf(utcFileTime, &date)) return Bucket::Earlier;
        dayNumber = DayNumber(date);
    }
    // Negative for a date after today, which matches none of the tests below and so ends as
    // Earlier.
    long daysBefore = m_todayNumber - dayNumber;
    if (daysBefore == 0) return Bucket::Today;
    if (daysBefore == 1) return Bucket::Yesterday;
    if (daysBefore > 1 && daysBefore < kDaysInWeek) return Bucket::Week;
    return Bucket::Earlier;
}

long CGroupDates::WatchGroup(ULONGLONG utcFileTime) const noexcept {
    // Tested first because 0 is also a valid FILETIME in 1601, which would otherwise be grouped as
    // a date.
    if (utcFileTime == 0) return WatchGroupUnWatch;
    return GroupOfBucket(BucketOf(utcFileTime), kWatchDates);
}

long CGroupDates::FavGroup(ULONGLONG utcFileTime) const noexcept {
    if (utcFileTime == 0) return FavGroupEarlier;
    return GroupOfBucket(BucketOf(utcFileTime), kFavDates);
}

// Zero has no case of its own: it is read as a date in 1601, which a present-day clock puts in the
// earlier group.
long CGroupDates::CreateGroup(ULONGLONG utcFileTime) const noexcept {
    return GroupOfBucket(BucketOf(utcFileTime), kCreateDates);
}

long CGroupDates::RecordGroup(long long seconds) const noexcept {
    // Must come before the conversion, which turns 0 or less into FILETIME 0 and would lose the
    // meaning of "just now".
    if (seconds <= 0) return WatchGroupToday;
    return GroupOfBucket(BucketOf(RecordTimeToFileTime(seconds)), kWatchDates);
}

// The first match wins: a local file, then a cloud item, then the channel type, then the category.
// Channel type 5 with category 0 is therefore PlayGroupLive, not PlayGroupMovie.
long TypeGroupOf(long channelType, long category, bool localFile, bool cloud) noexcept {
    if (localFile) return PlayGroupLocal;
    if (cloud) return PlayGroupCloud;
    if (channelType == 1 || channelType == 5 || channelType == 6) return PlayGroupLive;
    switch (category) {
    case 0: return PlayGroupMovie;
    case 1: return PlayGroupTV;
    case 3: return PlayGroupCartoon;
    case 2: return PlayGroupATRS;
    case 9: return PlayGroupSports;
    default: return PlayGroupOthers;
    }
}
