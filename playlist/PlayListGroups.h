#pragma once
// The groups the playlist's lists are shown in: the table of group ids with their key names
// and default titles, which groups a view mode shows, and how an item finds its group from
// its dates, its type or its name. Group rows are node-less rows whose kind value is the
// group id; within a view mode they stand in descending id order.
//
// Dates are grouped by calendar days in the local time of the date itself (so a change of
// daylight-saving time between the date and today moves nothing), from a clock that tests set.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

// Group ids: row kind values inside the group row range.
constexpr long WatchGroupToday = 0x7FFFFFFB;
constexpr long WatchGroupYesterday = 0x7FFFFFFA;
constexpr long WatchGroupWeek = 0x7FFFFFF9;
constexpr long WatchGroupEarlier = 0x7FFFFFF8;
constexpr long WatchGroupUnWatch = 0x7FFFFFEE;
constexpr long WatchGroupRecommend = 0x7FFFFFE3;
constexpr long PlayGroupLive = 0x7FFFFFF7;
constexpr long PlayGroupMovie = 0x7FFFFFF6;
constexpr long PlayGroupTV = 0x7FFFFFF5;
constexpr long PlayGroupCartoon = 0x7FFFFFF4;
constexpr long PlayGroupATRS = 0x7FFFFFF3;
constexpr long PlayGroupSports = 0x7FFFFFF2;
constexpr long PlayGroupOthers = 0x7FFFFFF1;
constexpr long PlayGroupLocal = 0x7FFFFFF0;
constexpr long PlayGroupCloud = 0x7FFFFFEF;
constexpr long EmptyFavorGroup = 0x7FFFFFFC;
constexpr long FavGroupToday = 0x7FFFFFE7;
constexpr long FavGroupYesterday = 0x7FFFFFE6;
constexpr long FavGroupWeek = 0x7FFFFFE5;
constexpr long FavGroupEarlier = 0x7FFFFFE4;
constexpr long CreateGroupToday = 0x7FFFFFE0;
constexpr long CreateGroupYesterday = 0x7FFFFFDF;
constexpr long CreateGroupWeek = 0x7FFFFFDE;
constexpr long CreateGroupEarlier = 0x7FFFFFDD;
constexpr long NameGroupNormal = 0x7FFFFFDC;

// View modes of the lists (the host's sort choices 0 to 5 become 0, 1, 4, 5, 6, 7).
constexpr int VIEWMODE_WATCHDATE = 0;
constexpr int VIEWMODE_TYPE = 1;
constexpr int VIEWMODE_FOLDER = 4;  // live TV by channel folders; no groups
constexpr int VIEWMODE_FAVDATE = 5;
constexpr int VIEWMODE_CREATEDATE = 6;
constexpr int VIEWMODE_NAME = 7;

struct PlayListGroupInfo {
    long id;
    const wchar_t* key;    // the name statistics keys are made of
    const wchar_t* title;  // the default title of the group row
};
// The 25 groups; null for an id that is no group of the table.
const PlayListGroupInfo* FindPlayListGroup(long id) noexcept;
const std::vector<PlayListGroupInfo>& PlayListGroupTable();
// The groups a view mode shows, top to bottom; none for mode 4 and unknown modes.
std::vector<long> GroupOrderForMode(int mode);
// The key name, "_", "Auto" for an automatic toggle, then "Open" or "Close"; empty for an id
// of no group.
std::wstring GroupStateKey(long id, bool open, bool automatic);

// One item collected for a group, in collection order.
struct GroupEntry {
    long id = 0;         // node id (channel or local file id)
    long programme = 0;  // 1 when the source said VARIANT_TRUE
    long fileList = 0;   // 1 for an entry of the local file list
    long cloud = 0;      // 1 for a cloud task entry
    std::wstring cloudId;  // the cloud task's id, empty for the others
};
// Group id -> its entries; built for one switch of the list and dropped after insertion.
using GroupMap = std::map<long, std::vector<GroupEntry>>;

// A calendar date.
struct LocalDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};
// Days since a fixed origin; consecutive calendar days differ by one, across months and years.
long DayNumber(const LocalDate& date) noexcept;

// Where "now" comes from and which zone turns times into local dates: the system's unless a
// test fixes them.
class CPlayListClock {
public:
    void SetNow(ULONGLONG utcFileTime) noexcept {
        m_fixedNow = true;
        m_now = utcFileTime;
    }
    void SetZone(const TIME_ZONE_INFORMATION& zone) noexcept {
        m_fixedZone = true;
        m_zone = zone;
    }
    // Now as a FILETIME value (100 ns units since 1601, UTC).
    ULONGLONG NowUtc() const noexcept;
    // The local date of a UTC FILETIME value under the zone's rules for that date; false for a
    // value the system cannot convert.
    bool LocalDateOf(ULONGLONG utcFileTime, LocalDate* date) const noexcept;
    // The UTC time of a local time under the zone's rules for that time.
    bool LocalToUtc(const SYSTEMTIME& local, SYSTEMTIME* utc) const noexcept;
    bool UtcToLocal(const SYSTEMTIME& utc, SYSTEMTIME* local) const noexcept;
    // This clock with the system's active zone read now and fixed, for work that converts
    // many times at once: asking the system for its zone costs more than the conversion.
    // A fixed zone stays; when the system cannot say its zone, each conversion asks again.
    CPlayListClock WithZoneTaken() const noexcept;
    // The fixed zone; null when the system's active one is used.
    const TIME_ZONE_INFORMATION* FixedZone() const noexcept { return m_fixedZone ? &m_zone : nullptr; }

private:
    bool m_fixedNow = false;         // m_now holds now, else the system's time
    ULONGLONG m_now = 0;             // fixed now, UTC FILETIME value
    bool m_fixedZone = false;        // m_zone holds the zone, else the system's active one
    TIME_ZONE_INFORMATION m_zone{};  // fixed zone, with its daylight-saving rules
};

// A record time (seconds since 1970, UTC) as a FILETIME value; 0 for 0 or less.
ULONGLONG RecordTimeToFileTime(long long seconds) noexcept;

// The date groups of one collection: "today" and the zone are taken once, when it starts.
//   Today: the local date is today's. Yesterday: the day before. Within a week: two to six
//   days before, so today and the six days before it make the week. Earlier: seven days
//   before or more, and every date after today (a clock that was wrong is no reason to put an
//   item above what was watched today).
class CGroupDates {
public:
    explicit CGroupDates(const CPlayListClock& clock) noexcept;
    enum class Bucket { Today, Yesterday, Week, Earlier };
    // A time that has no date counts as earlier.
    Bucket BucketOf(ULONGLONG utcFileTime) const noexcept;
    // Node times (FILETIME): a zero time is not watched (WatchGroupUnWatch) and no favourite
    // date (FavGroupEarlier).
    long WatchGroup(ULONGLONG utcFileTime) const noexcept;
    long FavGroup(ULONGLONG utcFileTime) const noexcept;
    long CreateGroup(ULONGLONG utcFileTime) const noexcept;
    // A record time of the local manager in seconds since 1970: the watch-date groups, with a
    // zero time (an item watched just now, without a record yet) as today.
    long RecordGroup(long long seconds) const noexcept;
    const LocalDate& Today() const noexcept { return m_today; }

private:
    // The day number of the time's local date when each offset the zone can give (its bias
    // alone, in standard time, in daylight time) puts it on the same date: then the zone's
    // rules for that instant need not be asked. False near a local midnight.
    bool SameDayUnderEveryOffset(ULONGLONG utcFileTime, long* dayNumber) const noexcept;

    CPlayListClock m_clock;         // the window's clock with the zone of the collection's start
    LocalDate m_today;              // today when the collection started
    long m_todayNumber = 0;         // its day number
    bool m_hasToday = false;        // false when the clock's now could not be converted
    bool m_hasOffsets = false;      // the zone is fixed, so m_offsets hold what it can give
    long long m_offsets[3] = {};    // local minus UTC, FILETIME units
};

// The type group of a channel (type of slot 10, category of slot 34) or of a local file.
long TypeGroupOf(long channelType, long category, bool localFile, bool cloud) noexcept;
