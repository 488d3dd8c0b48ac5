// A TV channel row's programme guide: day headers with their programmes under the channel
// row, today's day opened, the programme on air found, the stale-guide test, the playing
// channel's row, playing a channel or a past programme, and booking a coming one.
#include "playlist/PlayListWnd.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "host/IEpgReminder.h"
#include "host/IKyP.h"
#include "module/HostLog.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGuide.h"

namespace {

constexpr long kPlayReasonChannel = 53;
constexpr long kChannelFlagWord = static_cast<long>(0x80000000u);
// Longer titles are cut to this length before they are compared with today's title or handed to
// the reminder service.
constexpr size_t kTitleCompareChars = 256;

HRPTITEM FirstChild(CReportCtrl3* ctrl, HRPTITEM parent) noexcept { return ctrl->Model().GetNextItem(parent, RPTGN_CHILD); }
HRPTITEM NextSibling(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_NEXT); }

// A row's fields with its guide block.
bool ReadGuideRow(CReportCtrl3* ctrl, HRPTITEM row, RPTITEM* item) noexcept {
    item->mask = RPTIF_KEY | RPTIF_PARAM | RPTIF_NUMBERS | RPTIF_STATE;
    // The model reads by index, so the row handle is translated first; a negative index means
    // there is no such row and the read is refused.
    item->row = ctrl->Model().GetItemIndex(row);
    item->subitem = 0;
    return item->row >= 0 && ctrl->Model().GetItem(item);
}

// Seconds since 1970 of an OLE date in local time; 0 when it has none.
LONGLONG UnixSecondsOfOleDate(const CPlayListClock& clock, DATE date) noexcept {
    // Guide rows hold local OLE dates while play requests take UTC seconds, so the clock's zone
    // has to be applied on the way.
    SYSTEMTIME local{};
    LONGLONG seconds = 0;
    if (!VariantTimeToSystemTime(date, &local) || !LocalTimeToUnixSeconds(clock, local, &seconds)) return 0;
    return seconds;
}

// An OLE date in local time of seconds since 1970.
DATE OleDateOfUnixSeconds(const CPlayListClock& clock, LONGLONG seconds) noexcept {
    const ULONGLONG file = RecordTimeToFileTime(seconds);
    FILETIME ft = {static_cast<DWORD>(file), static_cast<DWORD>(file >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    DATE date = 0;
    // The result is local time, so it can be compared directly with the start and end stored in
    // guide rows.
    if (!FileTimeToSystemTime(&ft, &utc) || !clock.UtcToLocal(utc, &local) || !SystemTimeToVariantTime(&local, &date)) return 0;
    return date;
}

// Whether an OLE date lies in [start, end), to the second: the dates are doubles, and a
// programme that ends as the next begins must not hold both at once.
bool HoldsTime(DATE start, DATE end, DATE at) noexcept {
    // OLE dates count days, so 86400 turns them into seconds: 0.5 becomes 43200. Rounding removes
    // the small error of a double, which could otherwise push a shared boundary to either side.
    const long long s = std::llround(start * 86400.0);
    const long long e = std::llround(end * 86400.0);
    const long long t = std::llround(at * 86400.0);
    return s <= t && t < e;
}

}  // namespace

// Day headers and programme rows are both built here, with start and end in real1 and real2, where
// SelectProgrammeOnAir and PlayProgramme read them back. Rows are appended, so callers must insert
// in display order.
HRPTITEM CPlayListWnd::InsertGuideRow(CReportCtrl3* ctrl, HRPTITEM parent, const wchar_t* title, int level, long kind,
                                      IDispatch* node, UINT key, UINT state, DATE start, DATE end, int flag) noexcept {
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_ROWHEIGHT | RPTIF_NUMBERS;
    item.text = const_cast<LPWSTR>(title ? title : L"");
    item.check = level;
    item.state = RPTIS_OWNERDRAW | state;
    item.real1 = start;
    item.real2 = end;
    item.number2 = flag;
    // The optional fields join the mask only when given: without a kind value2 is not passed on,
    // and without a node the key is ignored.
    if (kind) {
        item.mask |= RPTIF_VALUE2;
        item.value2 = kind;
    }
    if (node) {
        item.mask |= RPTIF_KEY;
        item.key = key;
    }
    return InsertRow(ctrl, item, node, parent, RPTI_LAST);
}

// Gives the last second of each guide day, oldest first. The list is cleared before the manager is
// tested, so without a manager the caller gets an empty list.
void CPlayListWnd::GetDayTimes(long pastDays, const LocalDate& base, std::vector<DATE>* days) const {
    days->clear();
    if (!m_channelManager) return;
    for (const LocalDate& day : GuideDays(base, pastDays)) days->push_back(GuideDayEnd(day));
}

HRPTITEM CPlayListWnd::InsertEmptyDay(CReportCtrl3* ctrl, HRPTITEM row, const LocalDate& day, const LocalDate& base,
                                      IDispatch* node, UINT key) noexcept {
    std::wstring title;
    // Building the title allocates, and an exception leaving a noexcept function would end the
    // program.
    try {
        title = GuideDayTitle(day, base);
    } catch (...) {
        return nullptr;
    }
    HRPTITEM header = InsertGuideRow(ctrl, row, title.c_str(), ROWLEVEL_PARENT, ROW_EPGDAY, nullptr, 0, 0,
                                     GuideDayStart(day), GuideDayEnd(day), 0);
    if (header) {
        // The message row spans the whole day and carries the channel's node and key, as programme
        // rows do; the header above carries neither.
        InsertGuideRow(ctrl, header, kGuideNoProgrammes, ROWLEVEL_LEAF, 0, node, key, 0, GuideDayStart(day), GuideDayEnd(day), 0);
    }
    return header;
}

// Rebuilds everything below the channel row from the node's schedule. It returns 1 once a guide or
// a placeholder has been shown, and 0 when it gives up, which may be after the old rows were
// deleted.
int CPlayListWnd::FillProgrammeGuide(CReportCtrl3* ctrl, IDispatch* node, HRPTITEM row) noexcept {
    if (!ctrl || !node || !row || !m_channelManager) return 0;
    CComQIPtr<IEpgSchedule> schedule(node);
    if (!schedule) return 0;
    CReportModel& model = ctrl->Model();
    model.DeleteItem(row, TRUE);
    // The control is asked for again after the deletion, and the fill stops if the window no
    // longer has one.
    if (!GetReportCtrl()) return 0;
    RPTITEM channel;
    if (!ReadGuideRow(ctrl, row, &channel)) return 0;
    auto* channelNode = reinterpret_cast<IDispatch*>(channel.lParam);
    const UINT key = channel.key;
    long dateNumber = 0;
    schedule->GetDate(&dateNumber);
    // Stores the guide's date in number1, which IsGuideStale later compares with the current date.
    // The mask writes the number fields together, so the other three are copied back to keep their
    // values.
    RPTITEM number;
    number.mask = RPTIF_NUMBERS;
    number.row = channel.row;
    number.subitem = 0;
    number.number1 = static_cast<int>(dateNumber);
    number.real1 = channel.real1;
    number.real2 = channel.real2;
    number.number2 = channel.number2;
    model.SetItem(&number);
    long lookBack = 0;
    long pastDays = 0;
    m_channelManager->GetGuideLookBack(static_cast<long>(key), &lookBack);
    m_channelManager->GetGuidePastDays(static_cast<long>(key), &pastDays);

    long count = 0;
    // A schedule without programmes still leaves a placeholder row, which SelectProgrammeOnAir
    // recognises.
    if (FAILED(schedule->GetCount(&count)) || count < 1) {
        InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_EPGPLACEHOLDER, 0);
        return 1;
    }
    LocalDate base;
    if (!GuideDateFromNumber(dateNumber, &base)) {
        VYRO_LOG(2, L"PlayList::guide of channel %u has no date (%ld)", key, dateNumber);
        return 0;
    }
    std::vector<LocalDate> days;
    try {
        days = GuideDays(base, pastDays);
    } catch (...) {
        return 0;
    }
    if (days.empty()) return 0;

    // Index of the first programme marked ROWSTATE_UPCOMING. Without look-back it is the one after
    // the current programme: a current index of 4 gives 5, so row 4 is unmarked. With look-back it
    // is the index found for the base date's midnight.
    long current = 0;
    if (lookBack < 1) {
        schedule->GetCurrentIndex(&current);
        ++current;
    } else {
        LONGLONG midnight = 0;
        if (GuideDayMidnight(m_groupClock, base, &midnight)) schedule->GetIndexAt(midnight, &current);
    }
    for (const LocalDate& day : days) {
        // Each bound is the local midnight of its own day: a day of a clock change is not
        // 86,400 seconds long.
        LONGLONG start = 0;
        LONGLONG end = 0;
        if (!GuideDayBounds(m_groupClock, day, &start, &end)) continue;
        long first = 0;
        // S_FALSE means that the schedule has no list for this day, so the day is shown with the
        // no-programmes message instead of being left out.
        if (schedule->GetIndexAt(start, &first) == S_FALSE) {
            InsertEmptyDay(ctrl, row, day, base, channelNode, key);
            continue;
        }
        long following = 0;
        // The next day without a list of its own: this day's programmes run to the end of
        // the schedule (a guide of today alone still shows today).
        const bool nextListed = schedule->GetIndexAt(end, &following) != S_FALSE;
        // Both bounds fall on index 0 although the next day is listed, so no programme belongs to
        // this day and it gets no header.
        if (first == 0 && following == 0 && nextListed) continue;
        // The programme at the following index belongs to the next day. With 40 programmes, first
        // 12 and following 30, rows 12 to 29 are added; with following 0 the day runs on to 39.
        const long last = (following == 0 ? count : following) - 1;
        std::wstring title;
        // A title that cannot be built costs only this day; the loop goes on with the next.
        try {
            title = GuideDayTitle(day, base);
        } catch (...) {
            continue;
        }
        HRPTITEM header = InsertGuideRow(ctrl, row, title.c_str(), ROWLEVEL_PARENT, ROW_EPGDAY, nullptr, 0, 0,
                                         GuideDayStart(day), GuideDayEnd(day), 0);
        if (!header) continue;
        for (long i = first; i <= last; ++i) {
            CComBSTR name;
            DATE from = 0;
            DATE to = 0;
            VARIANT_BOOL flag = VARIANT_FALSE;
            schedule->GetTitle(i, &name);
            schedule->GetStart(i, &from);
            schedule->GetEnd(i, &to);
            schedule->GetFlag(i, &flag);
            // Each programme carries the channel's node and key, not an id of its own, so playing
            // or booking it can find its channel from the row alone.
            InsertGuideRow(ctrl, header, name.m_str, ROWLEVEL_LEAF, 0, channelNode, key, i >= current ? ROWSTATE_UPCOMING : 0,
                           from, to, flag == VARIANT_TRUE ? 1 : 0);
        }
    }
    // Days may have been skipped or failed to insert; the placeholder makes sure that the expanded
    // row has something to show.
    if (!FirstChild(ctrl, row)) InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_EPGPLACEHOLDER, 0);
    model.Expand(row, 1, TRUE);
    return 1;
}

// Opens the channel row, then closes each day except the one titled as today. The match relies on
// GuideDayTitle, which gives that title to the guide's base date, so a stale guide opens its own
// base date.
void CPlayListWnd::ExpandToday(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row) return;
    AliveGuard alive(*this);
    ctrl->Model().Expand(row, 1, TRUE);
    for (HRPTITEM day = GetReportCtrl() ? FirstChild(ctrl, row) : nullptr; day && !alive.Lost(); day = NextSibling(ctrl, day)) {
        const std::wstring title = ctrl->Model().GetItemText(ctrl->Model().GetItemIndex(day), 0).substr(0, kTitleCompareChars);
        if (title == kGuideTodayTitle) {
            ctrl->Model().Expand(day, 1, TRUE);
            // Remembers today's header as the open day.
            m_accordionRow = day;
        } else {
            ctrl->Model().Expand(day, 0, TRUE);
        }
    }
}

// Brings the programme on air into view by opening its day and scrolling; no selection is changed
// here. When there is no current play request it does nothing beyond the placeholder case.
void CPlayListWnd::SelectProgrammeOnAir(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return;
    CReportModel& model = ctrl->Model();
    HRPTITEM first = FirstChild(ctrl, row);
    // A placeholder means that there are no days to search, so it is shown itself.
    if (first && GetNodeType(ctrl, first) == ROW_EPGPLACEHOLDER) {
        model.Expand(row, 1, TRUE);
        if (GetReportCtrl()) EnsureItemVisible(ctrl, first);
        return;
    }
    CComPtr<IKyPPlayingInfo> playing;
    CComPtr<IDispatch> requestObject;
    if (FAILED(GetPlayInfo(&playing)) || !playing || FAILED(playing->GetCurrentRequest(0, &requestObject)) || !requestObject) {
        return;
    }
    CComQIPtr<IKyPPlayingInfo> request(requestObject);
    DATE at = 0;
    VARIANT_BOOL guide = VARIANT_FALSE;
    LONGLONG position = 0;
    // While a guide programme is playing, the position of that request decides which row is shown,
    // so a replay of yesterday leads to yesterday's row. Otherwise the server's time is used.
    if (request && SUCCEEDED(request->GetIsGuideProgramme(&guide)) && guide == VARIANT_TRUE &&
        SUCCEEDED(request->GetPosition(&position))) {
        at = OleDateOfUnixSeconds(m_groupClock, position);
    } else if (m_channelManager) {
        m_channelManager->GetServerTime(&at);
    }
    for (HRPTITEM day = first; day; day = NextSibling(ctrl, day)) {
        RPTITEM dayItem;
        // A day header ends at 23:59:59: its last second belongs to it too.
        if (!ReadGuideRow(ctrl, day, &dayItem) || !HoldsTime(dayItem.real1, dayItem.real2 + 1.0 / 86400, at)) continue;
        for (HRPTITEM programme = FirstChild(ctrl, day); programme; programme = NextSibling(ctrl, programme)) {
            RPTITEM item;
            if (!ReadGuideRow(ctrl, programme, &item) || !HoldsTime(item.real1, item.real2, at)) continue;
            AliveGuard alive(*this);
            if (!model.IsItemExpanded(dayItem.row)) model.Expand(day, 1, TRUE);
            // Opening the day can end with the window or its control gone, so both are tested
            // before the programme row is touched again.
            if (alive.Lost() || !GetReportCtrl()) return;
            const int index = model.GetItemIndex(programme);
            // Scrolls only when the row is out of view, so a list that already shows it does not
            // jump.
            if (!model.IsItemVisible(index, TRUE)) EnsureItemVisible(ctrl, programme);
            return;
        }
        // Days do not overlap, so once the day holding the time has been searched no later one can
        // match; a gap between programmes scrolls nothing.
        return;
    }
}

// Applies only to channel rows of the live TV list. A number1 of 0 or less means that no guide
// date was stored, and such a row is not called stale.
int CPlayListWnd::IsGuideStale(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || m_listType != LISTTYPE_LIVETV || !m_channelManager) return 0;
    if (GetItemLevel(ctrl, row) != ROWLEVEL_PARENT || GetNodeType(ctrl, row) != NODE_TVCHANNEL) return 0;
    RPTITEM item;
    if (!ReadGuideRow(ctrl, row, &item) || item.number1 <= 0) return 0;
    // Today is taken from the server's time, so a wrong clock on the PC does not make guides look
    // old.
    DATE now = 0;
    LocalDate today;
    if (FAILED(m_channelManager->GetServerTime(&now)) || !LocalDateOfOleDate(now, &today)) return 0;
    // Numbers in yyyymmdd form sort like the dates they stand for: 20240301 is greater than
    // 20240229 across the month end.
    return GuideDateNumber(today) > item.number1 ? 1 : 0;
}

// Searches the second level only, the children of top-level rows, and returns the first match, so
// a channel listed in two folders is found in the upper one.
HRPTITEM CPlayListWnd::FindChannelRowById(CReportCtrl3* ctrl, long id) noexcept {
    if (!ctrl || id < 1) return nullptr;
    for (HRPTITEM top = FirstChild(ctrl, RPTI_ROOT); top; top = NextSibling(ctrl, top)) {
        for (HRPTITEM child = FirstChild(ctrl, top); child; child = NextSibling(ctrl, child)) {
            RPTITEM item;
            if (!ReadGuideRow(ctrl, child, &item) || item.key != static_cast<UINT>(id)) continue;
            // The channel is shown: a closed folder opens; an open one is never toggled shut.
            if (!ctrl->Model().IsItemExpanded(ctrl->Model().GetItemIndex(top))) {
                ctrl->Model().Expand(top, 1, TRUE);
                // Expanding may take the control away, and then the row handle found is of no use
                // to the caller.
                if (!GetReportCtrl()) return nullptr;
            }
            return child;
        }
    }
    return nullptr;
}

void CPlayListWnd::ShowPlayingChannel() noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    CComPtr<IKyP> player;
    if (!ctrl || FAILED(GetPlayer(&player)) || !player) return;
    // Stays 0 when the player reports no channel, and FindChannelRowById refuses ids below 1, so
    // nothing is expanded.
    long id = 0;
    player->GetPlayingChannelId(&id);
    if (HRPTITEM row = FindChannelRowById(ctrl, id)) {
        if (GetReportCtrl()) ExpandItem(ctrl, row, 2, true);
    }
}

// The row is read before BeginPlayItems, so a row that cannot be read leaves the play list alone.
// The item must be added before Play, which takes no channel id itself.
void CPlayListWnd::PlayChannelRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IKyP> player;
    CComPtr<IKyPPlayingInfo> playing;
    RPTITEM item;
    if (!ctrl || !row || FAILED(GetPlayer(&player)) || !player || FAILED(GetPlayInfo(&playing)) || !playing ||
        !ReadGuideRow(ctrl, row, &item)) {
        return;
    }
    AliveGuard alive(*this);
    playing->BeginPlayItems();
    const long id = static_cast<long>(item.key);
    SetPlayingIds(id, 0);
    playing->AddChannelItem(0, id, 0, kChannelFlagWord, 0, 0, 0);
    player->Play(kPlayReasonChannel, 0);
    // The window may be gone once Play returns, and ShowPlayingChannel uses its members.
    if (!alive.Lost()) ShowPlayingChannel();
}

// Plays a past programme as an online item of its channel, narrowed by the start, end and title
// set on the request.
void CPlayListWnd::PlayProgramme(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    CComPtr<IKyP> player;
    CComPtr<IKyPPlayingInfo> playing;
    RPTITEM item;
    if (!ctrl || !row || FAILED(GetPlayer(&player)) || !player || FAILED(GetPlayInfo(&playing)) || !playing ||
        !ReadGuideRow(ctrl, row, &item)) {
        return;
    }
    const std::wstring title = ctrl->Model().GetItemText(item.row, 0);
    // The request takes seconds since 1970, as the host's play requests count time.
    const LONGLONG start = UnixSecondsOfOleDate(m_groupClock, item.real1);
    const LONGLONG end = UnixSecondsOfOleDate(m_groupClock, item.real2);
    playing->BeginPlayItems();
    // The key of a programme row is its channel's id, as FillProgrammeGuide stored it.
    const long id = static_cast<long>(item.key);
    SetPlayingIds(id, 0);
    CComPtr<IUnknown> requestObject;
    if (FAILED(playing->AddOnlineItem(0, id, 0, 0, &requestObject)) || !requestObject) return;
    CComQIPtr<IKyPPlayingInfo> request(requestObject);
    if (!request) return;
    CComBSTR name(title.c_str());
    // The details go onto the request before Play is called, so that playback starts with them in
    // place.
    request->SetStart(start);
    request->SetEnd(end);
    request->SetTitle(name);
    request->SetGuideMark(-1);
    player->Play(kPlayReasonChannel, 0);
}

// Works as a toggle: the first call books the programme, and a second call for the same row
// removes the reminder.
void CPlayListWnd::BookProgramme(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    ForgetPaintValues();
    CComPtr<IDispatch> object;
    RPTITEM item;
    if (!ctrl || !row || !m_factory || FAILED(m_factory->GetReminderService(&object)) || !object ||
        !ReadGuideRow(ctrl, row, &item)) {
        return;
    }
    CComQIPtr<IEpgReminder> reminders(object);
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    if (!reminders || !VariantTimeToSystemTime(item.real1, &start) || !VariantTimeToSystemTime(item.real2, &end)) return;
    try {
        const long id = static_cast<long>(item.key);
        // The key depends only on the channel and the local start minute, so a later call builds
        // the same text and finds the earlier booking. Changing its format would orphan reminders
        // already stored.
        CComBSTR key(GuideReminderKey(id, start).c_str());
        CComBSTR title(ctrl->Model().GetItemText(item.row, 0).substr(0, kTitleCompareChars).c_str());
        VARIANT_BOOL exists = VARIANT_FALSE;
        long result = 0;
        reminders->HasReminder(key, &exists);
        if (exists == VARIANT_TRUE) {
            reminders->RemoveReminder(key, title, &result);
            return;
        }
        CComBSTR link(MakePlayLink(id).c_str());
        CComBSTR from(GuideReminderTime(start).c_str());
        CComBSTR to(GuideReminderTime(end).c_str());
        reminders->AddReminder(key, title, link, from, to, 0, id, &result);
    } catch (...) {
        VYRO_LOG(2, L"PlayList::BookProgramme: out of memory");
    }
}

// Channel 12 gives the text "a=12&b=0&j=0", which UrlToken turns into the part after the scheme.
// An empty string tells the caller that no link could be made.
std::wstring CPlayListWnd::MakePlayLink(long channelId) {
    char text[64];
    std::snprintf(text, sizeof(text), "a=%ld&b=0&j=0", channelId);
    std::string token;
    if (!zoralib::UrlToken(text, &token)) return {};
    // The first call asks for the length and the second fills the string. The size is passed
    // explicitly, so no terminating null is counted and the string has exactly the converted
    // length.
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, token.c_str(), static_cast<int>(token.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, token.c_str(), static_cast<int>(token.size()), &wide[0], length);
    return L"vyro://" + wide;
}

// Keeps one entry per channel: a second request replaces the row and flag of the first.
void CPlayListWnd::SetPendingGuide(long channelId, HRPTITEM row, long automatic) {
    m_pendingGuides[channelId] = std::make_pair(row, automatic);
}

// Taking removes the entry, so an answer is matched to its row once; a second call, or an unknown
// channel, gives a null row.
std::pair<HRPTITEM, long> CPlayListWnd::TakePendingGuide(long channelId) {
    auto found = m_pendingGuides.find(channelId);
    if (found == m_pendingGuides.end()) return {nullptr, 0};
    std::pair<HRPTITEM, long> pending = found->second;
    m_pendingGuides.erase(found);
    return pending;
}
