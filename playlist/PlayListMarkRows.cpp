// The marks as rows show and change them: reverse order by row key, watched marks of
// programmes, catalogues, episodes and local files that follow the row tree up and down.
#include "playlist/PlayListWnd.h"

#include <cwchar>

#include "host/ICatalogInfo.h"
#include "host/ILocalFileInfo.h"
#include "platform/ComBSTR.h"

namespace {

// The mark a row carries in the marks: a key of the user, or a common local file id.
struct RowMark {
    // Stays kNone when a row has no usable mark; the two fields below count only for the kind
    // named beside them.
    enum Kind { kNone, kKey, kLocalId } kind = kNone;
    std::wstring key;  // kKey: "%d" of a channel, "%d_%d" of a catalogue
    long id = 0;       // kLocalId
};

// Turns the root into null, so the loops that climb the tree can end on a plain null test.
HRPTITEM ParentRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    HRPTITEM parent = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
    return parent == RPTI_ROOT ? nullptr : parent;
}

bool HasRowIndex(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return row && ctrl->Model().GetItemIndex(row) >= 0; }

// The row's own mark, a catalogue's key built with parent as its programme.
RowMark RowMarkOf(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM parent) {
    RowMark mark;
    CComPtr<IChannelInfo> channel;
    if (SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &channel)) && channel) {
        mark.kind = RowMark::kKey;
        mark.key = std::to_wstring(CPlayListWnd::GetMarkId(channel));
        return mark;
    }
    CComPtr<ICatalogInfo> catalog;
    if (SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &catalog)) && catalog) {
        CComPtr<IChannelInfo> programme;
        if (HasRowIndex(ctrl, parent) && SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, parent, &programme)) && programme) {
            mark.key = CPlayListWnd::MakeCatalogMarkKey(programme, catalog);
            if (!mark.key.empty()) mark.kind = RowMark::kKey;
        }
        return mark;
    }
    CComPtr<ILocalFileInfo> file;
    if (SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &file)) && file && SUCCEEDED(file->GetId(&mark.id))) {
        mark.kind = RowMark::kLocalId;
    }
    return mark;
}

}  // namespace

// Gives the id that a channel is marked under. With the flag set, sub id 40 and id 7 give 40; with
// sub id 0, or without the flag, the same channel gives 7. A null channel or a failed GetId gives
// 0.
long CPlayListWnd::GetMarkId(IChannelInfo* channel) noexcept {
    if (!channel) return 0;
    VARIANT_BOOL bySubId = VARIANT_FALSE;
    long subId = 0;
    if (SUCCEEDED(channel->GetSubIdFlag(&bySubId)) && bySubId == VARIANT_TRUE && SUCCEEDED(channel->GetSubId(&subId)) &&
        subId != 0) {
        return subId;
    }
    long id = 0;
    channel->GetId(&id);
    return id;
}

std::wstring CPlayListWnd::MakeCatalogMarkKey(IChannelInfo* parent, ICatalogInfo* catalog) {
    long value = 0;
    if (!parent || !catalog || FAILED(catalog->GetCatalogValue(&value))) return {};
    // Windows has 32-bit longs of at most 11 characters with their sign, so the longest key takes
    // 24 characters with the underscore and the terminator. Value 3 of programme 57 gives "57_3".
    wchar_t key[32];
    swprintf(key, 32, L"%ld_%ld", GetMarkId(parent), value);
    return key;
}

std::wstring CPlayListWnd::GetReverseFilePath() const { return CPlayListMarks::FilePath(kReverseMarksFile); }

std::wstring CPlayListWnd::GetWatchedFilePath() const { return CPlayListMarks::FilePath(kWatchedMarksFile); }

void CPlayListWnd::LoadReverseSets() { m_marks.LoadReverse(GetReverseFilePath()); }

void CPlayListWnd::LoadWatchedSets() { m_marks.LoadWatched(GetWatchedFilePath()); }

void CPlayListWnd::SaveReverseSets() { m_marks.SaveReverse(GetReverseFilePath()); }

void CPlayListWnd::SaveWatchedSets() { m_marks.SaveWatched(GetWatchedFilePath()); }

void CPlayListWnd::LoadMarks(const std::wstring& userName) {
    // The name has to be set before the loads, because it selects the section they read. Marks
    // held in memory are replaced, not saved.
    m_marks.SetUserName(userName);
    LoadReverseSets();
    LoadWatchedSets();
}

void CPlayListWnd::SaveMarks() {
    SaveWatchedSets();
    SaveReverseSets();
}

void CPlayListWnd::SwitchMarksUser(const std::wstring& userName) {
    m_marks.SwitchUser(userName, GetReverseFilePath(), GetWatchedFilePath());
}

bool CPlayListWnd::IsReversed(HRPTITEM row, bool common) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row) return false;
    RPTITEM item;
    item.mask = RPTIF_KEY;
    // The mark belongs to the row's key, not to its handle or position. GetItem finds the key by
    // index, so a row without an index counts as not reversed.
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    if (item.row < 0 || !ctrl->Model().GetItem(&item)) return false;
    return m_marks.IsReversed(static_cast<long>(item.key), common);
}

void CPlayListWnd::SetReversed(HRPTITEM row, bool common, bool on) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row) return;
    RPTITEM item;
    item.mask = RPTIF_KEY;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    if (item.row < 0 || !ctrl->Model().GetItem(&item)) return;
    m_marks.SetReversed(static_cast<long>(item.key), common, on);
}

// Looks at the row's own mark only, whereas IsMarkedWatched also counts marks of the rows above.
// The parent matters just for a catalogue, whose key is built with it.
bool CPlayListWnd::HasOwnMark(HRPTITEM row, HRPTITEM parent) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return false;
    RowMark mark = RowMarkOf(ctrl, row, parent);
    switch (mark.kind) {
    case RowMark::kKey: return m_marks.IsWatchedKey(mark.key);
    case RowMark::kLocalId: return m_marks.IsWatchedId(mark.id);
    case RowMark::kNone: break;
    }
    return false;
}

// Adds or removes a mark in the same list that HasOwnMark reads: text keys for channels and
// catalogues, numeric ids for local files. A row without a mark of its own changes nothing.
void CPlayListWnd::SetOwnMark(HRPTITEM row, HRPTITEM parent, bool mark) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    RowMark own = RowMarkOf(ctrl, row, parent);
    if (own.kind == RowMark::kKey) {
        if (mark) {
            m_marks.AddWatchedKey(own.key);
        } else {
            m_marks.RemoveWatchedKey(own.key);
        }
    } else if (own.kind == RowMark::kLocalId) {
        if (mark) {
            m_marks.AddWatchedId(own.id);
        } else {
            m_marks.RemoveWatchedId(own.id);
        }
    }
}

bool CPlayListWnd::IsMarkedWatched(HRPTITEM row) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !HasRowIndex(ctrl, row)) return false;
    // A mark covers everything below it: an episode without its own mark counts as watched when
    // its catalogue or programme has one. The parent is passed along at each step so that a
    // catalogue's key can be built.
    for (HRPTITEM r = row; r && !IsGroupRowId(GetNodeType(ctrl, r)); r = ParentRow(ctrl, r)) {
        if (HasOwnMark(r, ParentRow(ctrl, r))) return true;
    }
    return false;
}

long CPlayListWnd::ParentKind(CReportCtrl3* ctrl, HRPTITEM parent) noexcept {
    // For the group being filled, the kind comes from the member and not from the row. The null
    // test matters, since a null parent would otherwise equal an unset m_fillingGroup.
    if (parent && parent == m_fillingGroup) return m_fillingGroupKind;
    return GetNodeType(ctrl, parent);
}

bool CPlayListWnd::IsParentMarkedWatched(HRPTITEM parent) {
    // A group row carries no mark and ends the walk up.
    if (parent && parent == m_fillingGroup) return false;
    return IsMarkedWatched(parent);
}

// Marks or unmarks a row in three steps: the row itself, then its ancestors, then its subtree
// through recursion. The marks change in memory only; SaveWatchedSets writes them to the file.
void CPlayListWnd::MarkWatched(HRPTITEM row, bool mark) {
    ForgetPaintValues();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !HasRowIndex(ctrl, row)) return;
    HRPTITEM parent = ParentRow(ctrl, row);
    // New-episode counts go down once per item that becomes watched, not at every mark of it.
    const bool newlyWatched = mark && !HasOwnMark(row, parent);

    // The row itself.
    CComPtr<IChannelInfo> channel;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) {
        // The new count is cleared on unmarking too, while the progress text is cleared only on
        // marking.
        channel->PutNewCount(0);
        if (mark) SetRowProgressText(row, L"");
    } else if (mark) {
        CComPtr<ILocalFileInfo> file;
        if (SUCCEEDED(QueryRowNode(ctrl, row, &file)) && file) SetRowProgressText(row, L"");
    }
    // Has to come before the climb, because the test for complete ancestors reads this row's mark
    // along with those of its siblings.
    SetOwnMark(row, parent, mark);

    // Its ancestors up to the group row: unmarked with it, marked once all their children are.
    for (HRPTITEM r = parent; r && !IsGroupRowId(GetNodeType(ctrl, r)); r = ParentRow(ctrl, r)) {
        HRPTITEM rParent = ParentRow(ctrl, r);
        if (!mark) {
            // Unmarking one of three watched episodes takes the marks off its catalogue and
            // programme, while the other two episodes keep their own.
            SetOwnMark(r, rParent, false);
            continue;
        }
        bool complete = true;
        for (HRPTITEM c = ctrl->Model().GetNextItem(r, RPTGN_CHILD); c && complete; c = ctrl->Model().GetNextItem(c, RPTGN_NEXT)) {
            // Children without a row index are left out of the test and do not keep the parent
            // from being complete.
            if (HasRowIndex(ctrl, c)) complete = HasOwnMark(c, r);
        }
        CComPtr<IChannelInfo> programme;
        long count = 0;
        if (newlyWatched && SUCCEEDED(QueryRowNode(ctrl, r, &programme)) && programme &&
            SUCCEEDED(programme->GetNewCount(&count)) && count > 0) {
            // A programme with 3 new episodes goes down to 2, and the count never drops below 0
            // here.
            programme->PutNewCount(count - 1);
        }
        // The climb goes from the bottom up, so a catalogue completed here already counts when its
        // programme is tested in the next round.
        if (complete) SetOwnMark(r, rParent, true);
    }

    // Its subtree.
    for (HRPTITEM c = ctrl->Model().GetNextItem(row, RPTGN_CHILD); c; c = ctrl->Model().GetNextItem(c, RPTGN_NEXT)) {
        if (!HasRowIndex(ctrl, c)) continue;
        CComPtr<IChannelInfo> child;
        if (mark && SUCCEEDED(QueryRowNode(ctrl, c, &child)) && child) {
            SetRowProgressText(c, L"");
            child->PutNewCount(0);
        } else if (mark) {
            CComPtr<ILocalFileInfo> file;
            if (SUCCEEDED(QueryRowNode(ctrl, c, &file)) && file) SetRowProgressText(c, L"");
        }
        // Set before the recursion, so the nested call finds the row already marked and lowers no
        // ancestor's count again.
        SetOwnMark(c, row, mark);
        if (ctrl->Model().ItemHasChildren(c)) MarkWatched(c, mark);
    }
}

void CPlayListWnd::MarkSelectedWatched(bool mark) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    for (HRPTITEM top = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = ctrl->Model().GetNextItem(top, RPTGN_NEXT)) {
        for (HRPTITEM c = ctrl->Model().GetNextItem(top, RPTGN_CHILD); c; c = ctrl->Model().GetNextItem(c, RPTGN_NEXT)) {
            if (GetRowState(ctrl, c) & ROWSTATE_SELECTED) MarkWatched(c, mark);
            // Descends whether or not the row itself is selected, since a selected episode can lie
            // below an unselected programme.
            MarkSelectedWatchedBelow(c, mark);
        }
    }
    ctrl->Invalidate(FALSE);
}

void CPlayListWnd::MarkSelectedWatchedBelow(HRPTITEM parent, bool mark) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    for (HRPTITEM c = ctrl->Model().GetNextItem(parent, RPTGN_CHILD); c; c = ctrl->Model().GetNextItem(c, RPTGN_NEXT)) {
        // Recommended programmes are no records of the user: they and theirs keep no marks.
        if (GetNodeType(ctrl, c) == NODE_RECOMMENDED) continue;
        // A row may be reached twice, through a selected parent and through its own selection. The
        // second call finds it marked and leaves the counts alone.
        if (GetRowState(ctrl, c) & ROWSTATE_SELECTED) MarkWatched(c, mark);
        if (ctrl->Model().ItemHasChildren(c)) MarkSelectedWatchedBelow(c, mark);
    }
}
