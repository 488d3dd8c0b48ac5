// Shift and Ctrl clicks on the playlist's rows: a top row (a programme under its group) is
// selected as a whole, with its subtree, and carries the control's owner flag 2 while it is.
#include "playlist/PlayListWnd.h"

namespace {

constexpr UINT kSelectedAsWhole = 2;

// A row without an index counts as not selected.
bool IsSelected(CReportModel& model, HRPTITEM row) noexcept {
    RPTITEM item;
    item.mask = RPTIF_STATE;
    item.row = model.GetItemIndex(row);
    item.subitem = 0;
    return item.row >= 0 && model.GetItem(&item) && (item.state & RPTIS_SELECTED) != 0;
}

bool IsWhole(CReportModel& model, HRPTITEM row) noexcept {
    return row && (model.GetItemFlags(row) & kSelectedAsWhole) != 0;
}

// Every row below parent, each before its children.
template <class F>
void ForEachDescendant(CReportModel& model, HRPTITEM parent, bool recursive, F&& visit) {
    for (HRPTITEM child = model.GetNextItem(parent, RPTGN_CHILD); child;) {
        // The next sibling is read before the visit, so the walk does not depend on the child's
        // links after the callback has run.
        const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
        visit(child);
        if (recursive) ForEachDescendant(model, child, true, visit);
        child = next;
    }
}

}  // namespace

void CPlayListWnd::SelectSubtree(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) return;
    CReportModel& model = ctrl->Model();
    model.SelectItem(row, TRUE);
    ForEachDescendant(model, row, true, [&](HRPTITEM child) { model.SelectItem(child, TRUE); });
}

// Each row is flipped on its own, so a mixed selection is inverted and not made uniform.
void CPlayListWnd::ToggleSubtreeSelection(CReportCtrl3* ctrl, HRPTITEM row, bool recursive) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) return;
    CReportModel& model = ctrl->Model();
    model.ToggleItemSelection(row, TRUE);
    ForEachDescendant(model, row, recursive, [&](HRPTITEM child) { model.ToggleItemSelection(child, TRUE); });
}

void CPlayListWnd::SelectAsWhole(CReportCtrl3* ctrl, HRPTITEM top) noexcept {
    if (!top) return;
    SelectSubtree(ctrl, top);
    ctrl->Model().SetItemFlags(top, kSelectedAsWhole);
}

// The clicked row, when it lies in the subtree, is flipped twice and keeps its state while the
// others are inverted. With three rows selected and the clicked one already off, all four end up
// off.
void CPlayListWnd::ReleaseWhole(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM clicked) noexcept {
    if (!top) return;
    ToggleSubtreeSelection(ctrl, top, true);
    ctrl->Model().ClearItemFlags(top, kSelectedAsWhole);
    ctrl->Model().ToggleItemSelection(clicked, TRUE);
}

// Group rows do not count, nor does a selected child whose top row is unselected.
bool CPlayListWnd::IsOtherTopSelected(CReportCtrl3* ctrl, HRPTITEM except) noexcept {
    CReportModel& model = ctrl->Model();
    for (int index = model.GetFirstSelectedItem(); index >= 0; index = model.GetNextSelectedItem(index)) {
        const HRPTITEM row = model.GetItemHandle(index);
        if (row && row != except && !IsGroupRowId(GetNodeType(ctrl, row)) && GetTopLevelItem(ctrl, row) == row) return true;
    }
    return false;
}

void CPlayListWnd::SelectRangeOfTops(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row || !m_clickRow) return;
    CReportModel& model = ctrl->Model();
    const int anchor = model.GetSelectionAnchor();
    const HRPTITEM from = anchor >= 0 ? model.GetItemHandle(model.PositionToIndex(anchor)) : nullptr;
    const HRPTITEM target = GetTopLevelItem(ctrl, row);
    HRPTITEM top = GetTopLevelItem(ctrl, from);
    if (!top || !target) return;
    // The anchor is a display position, so the clicked row's index is converted before the two are
    // compared.
    const bool forwards = anchor < model.IndexToPosition(model.GetItemIndex(row));
    // The walk follows siblings and may run out before it meets the target, for instance when that
    // lies under another parent; the target is therefore selected separately after the loop. If
    // anchor and click share a top row, the loop does not run.
    while (top && top != target && !model.IsItemAncestor(top, target)) {
        SelectAsWhole(ctrl, top);
        top = model.GetNextItem(top, forwards ? RPTGN_NEXT : RPTGN_PREVIOUS);
    }
    SelectAsWhole(ctrl, target);
}

void CPlayListWnd::SelectGroupOnCtrlClick(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row || !m_clickRow) return;
    CReportModel& model = ctrl->Model();
    const HRPTITEM previous = m_clickRow;
    const HRPTITEM a = model.GetSecondLevelAncestor(row);
    const HRPTITEM b = model.GetSecondLevelAncestor(previous);
    if (!a) return;
    // These states are read before anything is changed, because the calls below alter the
    // selection they describe.
    const bool pSel = IsSelected(model, previous);
    const bool cSel = IsSelected(model, row);
    const bool whole = IsWhole(model, a);
    if (a == b) {
        if (whole) ReleaseWhole(ctrl, a, row);
        else if ((previous != row && pSel) || IsOtherTopSelected(ctrl, a)) SelectAsWhole(ctrl, a);
        return;
    }
    // With both clicked rows selected under different top rows, each top row becomes whole.
    if (cSel && pSel) {
        SelectAsWhole(ctrl, a);
        if (!IsWhole(model, b)) SelectAsWhole(ctrl, b);
    } else if (cSel) {
        // A single selected row stays single until another top row is selected too.
        if (IsOtherTopSelected(ctrl, a)) SelectAsWhole(ctrl, a);
    } else if (whole) {
        ReleaseWhole(ctrl, a, row);
    }
}
