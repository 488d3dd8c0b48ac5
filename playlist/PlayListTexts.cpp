// Row texts: the pure builders, and the window's side that reads the facts from the rows, their
// nodes and the local manager's watch records.
#include "playlist/PlayListTexts.h"

#include <cwchar>

#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListWnd.h"

namespace {

// WatchedLine and GetRowInfoText end their lines with it and JoinSummary puts it below the
// caption, so a summary that has info lines also ends in a line break.
constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr wchar_t kWatchedTo[] = L"观看到：";
// The row's own flag that says its progress text was stored since watching last went on.
constexpr UINT kProgressStoredFlag = 0x1;

// Both the play button's tip and the watched line in GetRowInfoText go by this test, so a row
// whose button says "start" shows no watched line in its summary.
bool IsStartType(long channelType) noexcept { return channelType == 1 || channelType == 5 || channelType == 6; }

bool IsTrue(VARIANT_BOOL value) noexcept { return IsHostTrue(value); }

}  // namespace

// --- Pure builders ----------------------------------------------------------------------------

long RowPartToolTip(long part, const RowTipFacts& facts, std::wstring* text) {
    // Cleared first, so a reused string comes back empty for a part without a tip and for the
    // summary. The numbers returned below must stay distinct, because FillToolTip adds them to the
    // cell's id to form the tool id.
    text->clear();
    switch (part) {
    case kPartFetching: *text = L"正在获取信息"; return 1;
    case kPartDelete: *text = L"删除"; return 2;
    case kPartPlaying: *text = L"正在播放"; return 3;
    case kPartRecommended: *text = L"推荐节目"; return 4;
    case kPartPopularity: *text = L"人气数"; return 5;
    case kPartNew: *text = L"新上线"; return 6;
    case kPartLastWatched: *text = L"上次观看到"; return 7;
    // Resuming is the default wording: a row without a channel, such as a local file, gets it too,
    // as does a channel whose type is not 1, 5 or 6.
    case kPartPlayButton:
        *text = facts.hasChannel && IsStartType(facts.channelType) ? L"开始播放" : L"继续播放";
        return 8;
    case kPartReverseButton:
        if (!facts.canReverse) return kNoToolTip;
        *text = (facts.state & ROWSTATE_REVERSED) ? L"取消反序" : L"反序播放本组内的节目";
        return 9;
    case kPartFavoriteButton:
        // A refused favourite still gets tip number 10 with wording of its own, while the reverse
        // and pin buttons fall back to no tip.
        if (!facts.canFavorite) {
            *text = L"此节目无法收藏";
        } else {
            *text = (facts.state & ROWSTATE_FAVORITE) ? L"取消收藏" : L"收藏当前节目";
        }
        return 10;
    case kPartPinButton:
        if (!facts.canPin) return kNoToolTip;
        *text = (facts.state & ROWSTATE_PINNED) ? L"取消置顶" : L"固定当前节目到播放列表顶部";
        return 11;
    // The number goes back with the text still empty; GetToolTipText recognises 12 and fills in
    // the caption and info lines itself.
    case kPartSummary: return kSummaryToolTip;
    case kPartUpdated: *text = L"节目有更新"; return 13;
    default: return kNoToolTip;
    }
}

// Splits by division and remainder: 3725 gives 01:02:05 and 125 gives 02:05. The largest 32-bit
// long needs six hour digits, so 32 characters hold either form.
std::wstring FormatClockText(long seconds) {
    if (seconds <= 0) return std::wstring();
    wchar_t text[32];
    if (seconds >= 3601) {
        swprintf(text, 32, L"%02ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    } else {
        // The minutes are not reduced modulo 60 here, or exactly 3600 seconds, which still takes
        // this branch, would read 00:00.
        swprintf(text, 32, L"%02ld:%02ld", seconds / 60, seconds % 60);
    }
    return text;
}

// Builds the words from the largest unit down and drops the zero parts: 3725 gives 01小时02分05秒, and
// 3605 gives 01小时05秒 with no minutes between.
std::wstring FormatDurationWordsText(long seconds) {
    if (seconds <= 0) return std::wstring();
    const long hours = seconds / 3600;
    const long minutes = (seconds / 60) % 60;
    const long rest = seconds % 60;
    std::wstring words;
    wchar_t part[32];
    if (hours > 0) {
        swprintf(part, 32, L"%02ld小时", hours);
        words += part;
    }
    if (minutes > 0) {
        swprintf(part, 32, L"%02ld分", minutes);
        words += part;
    }
    if (rest > 0) {
        swprintf(part, 32, L"%02ld秒", rest);
        words += part;
    }
    return words;
}

std::wstring FormatWatchProgressText(long depth, long position, long length) {
    if (position < 1 || length < 1) return std::wstring();
    // For a length of 1500 the threshold is 12000 / 10 = 1200, so position 1199 shows 19:59 and
    // 1200 shows "end". The integer division rounds down: a length of 1 gives threshold 0, which
    // an accepted position has already passed.
    if (depth == 2) return position >= (length * 8) / 10 ? std::wstring(L"end") : FormatClockText(position);
    // With a length of 100, position 94 shows 01:34 and 95 shows "end". A length of 6 or less
    // gives "end" for whatever position got past the first test.
    return position < length - 5 ? FormatClockText(position) : std::wstring(L"end");
}

std::wstring ChannelSourceLabel(bool cloudItem, bool subIdFlag, long deviceKind) {
    // The order of the tests is the priority: the cloud flag beats the sub id flag, and both beat
    // the device, so a flagged channel of device kind 2 is still labelled as third-party.
    if (cloudItem) return L"来自云播";
    if (subIdFlag) return L"来自第三方播放";
    switch (deviceKind) {
    case 2: return L"来自平板同步";
    case 4:
    case 16: return L"来自手机同步";
    case 64: return L"来自网站同步";
    default: return std::wstring();
    }
}

std::wstring FavoriteLabel(UINT state) { return (state & ROWSTATE_FAVORITE) ? L"已收藏" : std::wstring(); }

std::wstring CloudStateLine(UINT state) {
    // When several bits are set the first test wins: uploading, then paused, then the two
    // failures. With none of these four bits set, the success line is the result.
    if (state & ROWSTATE_CLOUD_UPLOADING) return L"正在上传中";
    if (state & ROWSTATE_CLOUD_PAUSED) return L"暂停上传";
    if (state & ROWSTATE_CLOUD_UPLOADFAILED) return L"上传失败";
    if (state & ROWSTATE_CLOUD_IMPORTFAILED) return L"导入失败";
    return L"上传成功";
}

// On false *image keeps what the caller had in it, so the result has to be checked before the
// picture is used.
bool CloudStatePicture(UINT state, PlayListImage* image) {
    if (state & ROWSTATE_CLOUD_UPLOADING) {
        *image = kPlImageCloudUploading;
    } else if (state & ROWSTATE_CLOUD_PAUSED) {
        *image = kPlImageCloudPause;
    } else if (state & (ROWSTATE_CLOUD_UPLOADFAILED | ROWSTATE_CLOUD_STATUS6 | ROWSTATE_CLOUD_IMPORTFAILED)) {
        *image = kPlImageCloudError;
    } else if (state & ROWSTATE_CLOUD_STATUS8) {
        *image = kPlImageCloudServer;
    } else {
        return false;
    }
    return true;
}

// The break goes in just when both sides have text: "A" and "B\r\n" give "A\r\nB\r\n", while an
// empty side hands back the other unchanged, with no blank line.
std::wstring JoinSummary(const std::wstring& caption, const std::wstring& lines) {
    if (lines.empty()) return caption;
    if (caption.empty()) return lines;
    return caption + kLineEnd + lines;
}

// A position of 0 or less yields no words, and then the prefix must go as well. Position 125 gives
// 观看到：02分05秒 and the line end.
std::wstring WatchedLine(long position) {
    const std::wstring words = FormatDurationWordsText(position);
    return words.empty() ? std::wstring() : kWatchedTo + words + kLineEnd;
}

// --- The window's side ---------------------------------------------------------------------------

std::wstring CPlayListWnd::FormatClock(long seconds) { return FormatClockText(seconds); }
std::wstring CPlayListWnd::FormatDurationWords(long seconds) { return FormatDurationWordsText(seconds); }
std::wstring CPlayListWnd::FormatWatchProgress(long depth, long position, long length) {
    return FormatWatchProgressText(depth, position, length);
}

std::wstring CPlayListWnd::GetSourceLabel(IDispatch* node) {
    CComQIPtr<IChannelInfo> channel(node);
    if (!channel) return std::wstring();
    VARIANT_BOOL cloud = VARIANT_FALSE;
    VARIANT_BOOL subIdFlag = VARIANT_FALSE;
    long device = 0;
    // A failed read is put back to its default, so whatever the call may have left in the variable
    // has no say in the label.
    if (FAILED(channel->GetIsCloudItem(&cloud))) cloud = VARIANT_FALSE;
    if (FAILED(channel->GetSubIdFlag(&subIdFlag))) subIdFlag = VARIANT_FALSE;
    if (FAILED(channel->GetDeviceKind(&device))) device = 0;
    return ChannelSourceLabel(IsTrue(cloud), IsTrue(subIdFlag), device);
}

std::wstring CPlayListWnd::GetFavoriteLabel(int row) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return std::wstring();
    return FavoriteLabel(GetRowState(ctrl, ctrl->Model().GetItemHandle(row)));
}

bool CPlayListWnd::GetCloudStateImage(UINT state, PlayListImage* image) noexcept {
    // The null test has to come first, because CloudStatePicture writes through the pointer
    // without testing it.
    return image && CloudStatePicture(state, image);
}

bool CPlayListWnd::GetWatchPosition(bool flagged, long id, long* position, long* length) noexcept {
    *position = 0;
    *length = 0;
    // Without a manager both results stay 0, which FormatWatchProgressText turns into an empty
    // text.
    if (!m_localManager) return false;
    if (flagged) {
        long watched = 0;
        if (FAILED(m_localManager->GetWatchedFlag(id, &watched)) || !watched) return false;
        // The host keeps no position for these, only that they were watched through.
        *position = 10;
        *length = 10;
        // With 10 of 10, both rules of FormatWatchProgressText come to "end": 10 >= 8 at depth 2,
        // and 10 < 5 fails deeper down.
        return true;
    }
    long seconds = 0;
    if (FAILED(m_localManager->GetPlayPosition(id, &seconds)) || seconds <= 0) return false;
    *position = seconds;
    long total = 0;
    // The duration is optional. When it can't be read the result is still true with length 0: the
    // progress text is then empty, but the tooltip's watched line, which needs the position alone,
    // still appears.
    if (SUCCEEDED(m_localManager->GetDuration(id, &total))) *length = total;
    return true;
}

void CPlayListWnd::GetCloudWatchPosition(ICloudTaskInfo* node, long* position, long* length) noexcept {
    *position = 0;
    *length = 0;
    if (!node || !m_localManager) return;
    long number = 0;
    if (FAILED(node->GetChannelId(&number))) number = 0;
    // Without a channel number the record is looked up by the file id's text. Position and length
    // are copied after success alone, so a failed lookup leaves both at 0, and the return keeps
    // number 0 from being used as an id below.
    if (number == 0) {
        CComBSTR idText;
        if (SUCCEEDED(node->GetFileId(&idText)) && idText.Length() > 0) {
            long p = 0;
            long l = 0;
            if (SUCCEEDED(m_localManager->GetPositionByText(idText, &p, &l))) {
                *position = p;
                *length = l;
            }
        }
        return;
    }
    long p = 0;
    long l = 0;
    // The two reads are independent: either may fail and leave its 0 while the other is filled in.
    if (SUCCEEDED(m_localManager->GetPlayPosition(number, &p))) *position = p;
    if (SUCCEEDED(m_localManager->GetDuration(number, &l))) *length = l;
}

std::wstring CPlayListWnd::GetRowInfoText(int row) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return std::wstring();
    const HRPTITEM item = ctrl->Model().GetItemHandle(row);
    IDispatch* node = GetRowNode(ctrl, item);
    if (!node) return std::wstring();
    std::wstring lines;
    // The node is tried as a channel, then as a local file, then as a cloud task, and the first
    // interface it answers to decides which lines are built. A node with none of them gives an
    // empty text.
    CComQIPtr<IChannelInfo> channel(node);
    if (channel) {
        VARIANT_BOOL collection = VARIANT_FALSE;
        long type = 0;
        if (FAILED(channel->GetIsCollection(&collection))) collection = VARIANT_FALSE;
        if (FAILED(channel->GetChannelType(&type))) type = 0;
        if (!IsTrue(collection) && !IsStartType(type)) {
            VARIANT_BOOL flagged = VARIANT_FALSE;
            if (FAILED(channel->GetSubIdFlag(&flagged))) flagged = VARIANT_FALSE;
            // The record a flagged channel's progress is kept under is its sub id's, as the
            // progress text reads it; the tooltip must not name another record.
            long position = 0;
            long length = 0;
            if (GetWatchPosition(IsTrue(flagged), GetMarkId(channel), &position, &length)) lines += WatchedLine(position);
        }
        const std::wstring source = GetSourceLabel(node);
        if (!source.empty()) lines += source + kLineEnd;
        const std::wstring favourite = GetFavoriteLabel(row);
        if (!favourite.empty()) lines += favourite + kLineEnd;
        return lines;
    }
    CComQIPtr<ILocalFileInfo> file(node);
    if (file) {
        VARIANT_BOOL folder = VARIANT_FALSE;
        long position = 0;
        // The position is read after the folder test has passed, so a folder, or a file whose
        // folder flag can't be read, gets no watched line.
        if (SUCCEEDED(file->GetIsFolder(&folder)) && !IsTrue(folder) && SUCCEEDED(file->GetPlayPosition(&position))) {
            lines += WatchedLine(position);
        }
        return lines;
    }
    CComQIPtr<ICloudTaskInfo> cloud(node);
    if (cloud) {
        VARIANT_BOOL folder = VARIANT_FALSE;
        if (SUCCEEDED(cloud->GetIsFolder(&folder)) && !IsTrue(folder)) {
            lines += CloudStateLine(GetRowState(ctrl, item)) + kLineEnd;
        }
    }
    return lines;
}

long CPlayListWnd::GetToolTipText(CReportCtrl3* ctrl, const RPTHITTESTINFO& hit, std::wstring* text) {
    if (!text) return kNoToolTip;
    text->clear();
    // Starts from the defaults, so a hit without a row still gets the fixed tips, while the
    // reverse and pin parts get none.
    RowTipFacts facts;
    IDispatch* node = nullptr;
    if (ctrl && hit.item) {
        facts.state = GetRowState(ctrl, hit.item);
        node = GetRowNode(ctrl, hit.item);
        CComQIPtr<IChannelInfo> channel(node);
        if (channel) {
            facts.hasChannel = true;
            if (FAILED(channel->GetChannelType(&facts.channelType))) facts.channelType = 0;
        }
        // The tips name what a click on the button would do, by the rules the menu offers.
        facts.canReverse = IsActionAvailable(ctrl, hit.item, 8);
        facts.canFavorite = IsActionAvailable(ctrl, hit.item, 3);
        facts.canPin = IsActionAvailable(ctrl, hit.item, 9);
    }
    const long number = RowPartToolTip(hit.part, facts, text);
    if (number != kSummaryToolTip) return number;
    if (!ctrl || !hit.item) return kNoToolTip;
    // The hit holds a row handle, but the caption and GetRowInfoText work by index, so a row that
    // has no index gets no summary.
    const int index = ctrl->Model().GetItemIndex(hit.item);
    if (index < 0) return kNoToolTip;
    const std::wstring caption = MakeLiveItemCaption(ctrl->Model().GetItemText(index, 0).c_str(), node, m_channelManager);
    *text = JoinSummary(caption, GetRowInfoText(index));
    // With neither caption nor info lines, the number changes to "no tip" instead of announcing an
    // empty one.
    return text->empty() ? kNoToolTip : number;
}

long CPlayListWnd::GetHotPart(CReportCtrl3* ctrl, const RECT* bounds) noexcept {
    constexpr long kNoPart = 1;
    if (!ctrl || !ctrl->m_hWnd) return kNoPart;
    POINT cursor{};
    // The cursor comes in screen coordinates, while the bounds and the hit test use the control's
    // client coordinates, so the conversion must precede both.
    if (!GetCursorPos(&cursor) || !::ScreenToClient(ctrl->m_hWnd, &cursor)) return kNoPart;
    if (bounds && !PtInRect(bounds, cursor)) return kNoPart;
    RPTHITTESTINFO hit;
    hit.pt = cursor;
    if (ctrl->Model().HitTest(&hit) < 0 || !hit.item) return kNoPart;
    return hit.part;
}

void CPlayListWnd::ForgetProgressTexts() noexcept {
    ForgetPaintValues();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    const int count = model.GetItemCount();
    // Goes over all rows and not just those in view, because rows that were scrolled away may
    // carry the flag too.
    for (int index = 0; index < count; ++index) {
        const HRPTITEM row = model.GetItemHandle(index);
        if (row) model.ClearItemFlags(row, kProgressStoredFlag);
    }
}

int CPlayListWnd::UpdateVisibleProgressTexts(CReportCtrl3* ctrl) noexcept {
    if (!ctrl || !m_localManager) return 0;
    CReportModel& model = ctrl->Model();
    int count = 0;
    try {
        for (int position = model.GetScrollPos(SB_VERT); position < model.GetShownCount(); ++position) {
            const int index = model.PositionToIndex(position);
            // The walk starts at the scroll position and stops at the first row out of view, so
            // the cost depends on the visible rows and not on the list's length.
            if (index < 0 || !model.IsItemVisible(index, FALSE)) break;
            const HRPTITEM row = model.GetItemHandle(index);
            // Each row is read once until watching goes on (ForgetProgressTexts).
            if (!row || (model.GetItemFlags(row) & kProgressStoredFlag)) continue;
            // Set before the node is read, so rows that drop out below, for having no position or
            // being of another kind, are not asked again on the next call either.
            model.SetItemFlags(row, kProgressStoredFlag);
            if (GetItemLevel(ctrl, row) != ROWLEVEL_LEAF) continue;
            const long kind = GetNodeType(ctrl, row);
            if (kind != NODE_CHANNEL && kind != NODE_VCHANNEL && kind != NODE_LOCALFILE) continue;
            // Rows directly under the group of type WatchGroupUnWatch get no progress text.
            if (GetNodeType(ctrl, model.GetNextItem(row, RPTGN_PARENT)) == WatchGroupUnWatch) continue;
            long seconds = 0;
            long length = 0;
            CComPtr<ILocalFileInfo> file;
            CComPtr<IChannelInfo> channel;
            if (kind == NODE_LOCALFILE) {
                if (FAILED(QueryRowNode(ctrl, row, &file)) || !file) continue;
                if (FAILED(file->GetPlayPosition(&seconds))) seconds = 0;
                if (FAILED(file->GetDuration(&length))) length = 0;
            } else {
                if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) continue;
                VARIANT_BOOL collection = VARIANT_FALSE;
                if (SUCCEEDED(channel->GetIsCollection(&collection)) && IsTrue(collection)) continue;
                VARIANT_BOOL flagged = VARIANT_FALSE;
                if (FAILED(channel->GetSubIdFlag(&flagged))) flagged = VARIANT_FALSE;
                const long id = GetMarkId(channel);
                if (id == 0) continue;
                GetWatchPosition(IsTrue(flagged), id, &seconds, &length);
            }
            // Rows without a position are left out of the count, so a pass that finds none of them
            // watched does not discard the paint values.
            if (seconds < 1) continue;
            ++count;
            CComBSTR text(FormatWatchProgress(model.GetItemLevel(index), seconds, length).c_str());
            if (file) {
                file->PutProgressText(text);
            } else if (kind == NODE_CHANNEL) {
                channel->PutProgressText(text);
            }
        }
    } catch (...) {
        VYRO_LOG(4, L"PlayList::progress texts: out of memory");
    }
    // Placed after the catch, so rows handled before memory ran out still get the paint values
    // dropped.
    if (count > 0) ForgetPaintValues();
    return count;
}
