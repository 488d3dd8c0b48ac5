#pragma once
// The data side of the report control: rows and cells, the item tree, the shown rows, the
// selection and focus, sorting, properties, columns as plain data, and the geometry of a
// client area it is told the size of. It runs without a window: everything it needs from one
// goes out through IReportModelSink, which the control window implements.
//
// Rows are named by item index (their rank in the row store), shown rows by display position,
// tree items by handle; -2 means no row and -1 the band row. Bad arguments and failed
// allocations give a failure result and a log line; only the calls that return a string or a
// list (GetItemText, FormatText, GetSelectionList) can throw std::bad_alloc to their caller.
//
// An owner may destroy the control, and let go of it, inside any notification: every call an
// owner makes through its platform::WindowPtr counts as a handler while it runs (and deletion,
// selection and expansion hold a platform::HandlerScope themselves), so the object goes only
// once the call has returned.
#include <windows.h>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportColumns.h"
#include "ReportCtrl_download/ReportCtrlTypes.h"
#include "ReportCtrl_download/ReportItemTree.h"
#include "ReportCtrl_download/ReportProperties.h"
#include "ReportCtrl_download/ReportRowStore.h"
#include "ReportCtrl_download/ReportSelection.h"
#include "ReportCtrl_download/ReportShownRows.h"

// What the model asks of the window it belongs to.
class IReportModelSink {
public:
    // Fills hwndFrom and idFrom and sends the record to the parent as WM_NOTIFY (the control id
    // as wParam); the parent's answer, 0 without a parent.
    virtual LRESULT SendNotify(NMHDR* record) = 0;
    // A repaint of part of the client area (client coordinates; null: all of it).
    virtual void Invalidate(const RECT* rect, bool erase) = 0;
    virtual void InvalidateHeader() = 0;
    // Rows came or went: a header item showing the row count is out of date.
    virtual void RowCountChanged() { InvalidateHeader(); }
    virtual void UpdateNow() = 0;
    // WM_SETREDRAW.
    virtual void SetRedraw(bool on) = 0;
    // The scroll state of a bar changed: range 0 to maximum, page and position in pixels. For
    // bar 0 the window also moves its header to x = -position.
    virtual void ScrollStateChanged(int bar, int position, int page, int maximum) = 0;
    // Other rows may be under a point of the rows area than before: a vertical scroll, or the
    // shown rows rebuilt or put in another order.
    virtual void RowsMoved() = 0;
    // A scroll: moves what `area` (the rows area, client coordinates) shows by dx, dy pixels
    // and repaints only what that uncovers. False when the window cannot (not shown, nothing of
    // the picture would stay); the model then repaints the whole area.
    virtual bool MoveRows(const RECT& area, int dx, int dy) = 0;
    // A property the header or the hover tool keeps; true when it was handled there or there
    // is nothing to give it to.
    virtual bool ForwardProperty(ReportPropertyTarget target, int id, LONG_PTR value) = 0;
    // The sort mark on a column's header item.
    virtual void ShowSortMark(int column, bool ascending) = 0;
    // Width of a text in the normal or the bold row font, in pixels.
    virtual int MeasureText(const wchar_t* text, int length, bool bold) = 0;

protected:
    ~IReportModelSink() = default;
};

// A sink that does nothing: the model's own when it has no window, and a base for sinks that
// take only some of the requests.
class CNullReportSink : public IReportModelSink {
public:
    LRESULT SendNotify(NMHDR*) override { return 0; }
    void Invalidate(const RECT*, bool) override {}
    void InvalidateHeader() override {}
    void UpdateNow() override {}
    void SetRedraw(bool) override {}
    void ScrollStateChanged(int, int, int, int) override {}
    void RowsMoved() override {}
    bool MoveRows(const RECT&, int, int) override { return false; }
    bool ForwardProperty(ReportPropertyTarget, int, LONG_PTR) override { return true; }
    void ShowSortMark(int, bool) override {}
    int MeasureText(const wchar_t*, int, bool) override { return 0; }
};

// A wheel notch turned into scroll commands: `count` WM_VSCROLL messages with `code`.
struct ReportWheelScroll {
    int code;   // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP or SB_PAGEDOWN
    int count;  // 0 or more
};
// Lines per notch as the user's desktop settings give them ("WheelScrollLines" under
// `subkey` of `root`), WHEEL_PAGESCROLL for page scrolling, 3 when unreadable.
UINT ReadWheelScrollLines(HKEY root = HKEY_CURRENT_USER, const wchar_t* subkey = L"Control Panel\\Desktop") noexcept;
// The commands for a wheel delta (signed, 120 per notch) at `lines` per notch.
ReportWheelScroll WheelScrollCommand(int delta, UINT lines) noexcept;
// The rectangle spanned by two corners; false (and an empty rectangle) when it has no extent.
bool NormaliseSliderRect(POINT a, POINT b, RECT* out) noexcept;

class CReportModel {
public:
    // Throws std::bad_alloc when not even the tree's root can be had.
    explicit CReportModel(IReportModelSink* sink = nullptr);
    CReportModel(const CReportModel&) = delete;
    CReportModel& operator=(const CReportModel&) = delete;

    // The window that receives notifications and repaint requests; null for none. Borrowed.
    void SetSink(IReportModelSink* sink) noexcept;

    // Style word (the control's window style); ModifyStyle answers whether it changed.
    DWORD GetStyle() const noexcept { return m_style; }
    void SetStyle(DWORD style) noexcept;
    BOOL ModifyStyle(DWORD remove, DWORD add) noexcept;

    // Properties (ids 1 to 71): 1 when handled, then the layout is made again.
    BOOL SetProperty(int id, LONG_PTR value) noexcept;
    const ReportProperties& GetProperties() const noexcept { return m_props; }

    // Columns: definitions by id and the shown columns in header order.
    int InsertColumn(int id, const RPTCOLUMN* definition) noexcept;
    BOOL SetColumn(int id, const RPTCOLUMN* definition) noexcept;
    BOOL GetColumn(RPTCOLUMN* out, int id) const noexcept;
    BOOL SetColumnWidth(int id, int width) noexcept;
    // The header resized a column.
    void SetShownColumnWidth(int id, int width) noexcept;
    int GetColumnCount() const noexcept { return m_columns.Count(); }
    // The header changed a column's alignment (format bits 0x3).
    void SetColumnAlignment(int id, UINT format) noexcept { m_columns.SetAlignment(id, format); }
    // Shows a defined column at a header position; its header position, -1 when shown already.
    int ShowColumn(int id, int order) noexcept;
    BOOL DeleteColumn(int id) noexcept;
    // The header's order after the user moved its items.
    void SetHeaderOrder(const std::vector<int>& columnIds) noexcept;
    int GetShownColumnCount() const noexcept { return m_columns.ShownCount(); }
    int GetHeaderPos(int id) const noexcept { return m_columns.HeaderPos(id); }
    int GetColumnAtHeaderPos(int headerPos) const noexcept { return m_columns.ColumnAt(headerPos); }
    int GetTotalColumnWidth() const noexcept { return m_columns.TotalWidth(); }
    const CReportColumns& Columns() const noexcept { return m_columns; }

    // --- Items and the tree --------------------------------------------------------------
    // A new tree item under `parent` (or RPTI_ROOT) at RPTI_FIRST, RPTI_LAST, RPTI_SORT or after
    // a sibling; the item's masked fields go into its row (subitem 0). 0 on failure.
    HRPTITEM InsertItem(const RPTITEM* item, HRPTITEM parent, HRPTITEM insertAfter, int spanSubitem = -1) noexcept;
    BOOL DeleteItem(HRPTITEM item, BOOL childrenOnly) noexcept;
    // Inside a deletion (an owner answering RPTN_DELETEITEM, or the window going meanwhile)
    // every row not yet told is told now, and the rows all go when that deletion ends.
    BOOL DeleteAllItems() noexcept;
    // code 0 collapse, 1 expand, 2 toggle; 1 when the state changed.
    BOOL Expand(HRPTITEM item, int code, BOOL notify) noexcept;
    BOOL ExpandToItem(HRPTITEM item) noexcept;
    HRPTITEM GetNextItem(HRPTITEM item, int code) noexcept;
    HRPTITEM GetItemHandle(int row) const noexcept;
    int GetItemIndex(HRPTITEM item) const noexcept;
    int GetItemLevel(int row) const noexcept;
    // The subitem a span row shows across the whole row, -1 for other rows.
    int GetSpanSubitem(int row) const noexcept;
    BOOL IsItemExpanded(int row) const noexcept;
    BOOL ItemHasChildren(HRPTITEM item) const noexcept;
    BOOL IsItemAncestor(HRPTITEM ancestor, HRPTITEM item) const noexcept;
    HRPTITEM GetSecondLevelAncestor(HRPTITEM item) const noexcept;
    int GetChildCount(HRPTITEM item, BOOL recursive) const noexcept;
    int GetVisibleChildCount(HRPTITEM item, BOOL recursive) const noexcept;
    void SetItemFlags(HRPTITEM item, UINT bits) noexcept;
    void ClearItemFlags(HRPTITEM item, UINT bits) noexcept;
    UINT GetItemFlags(HRPTITEM item) const noexcept;
    HRPTITEM FindItemByKey(UINT key) const noexcept;
    int FindIndexByKey(UINT key) const noexcept;
    // Suspends rebuilding and painting; pairs nest, and only the outermost EndUpdate rebuilds.
    BOOL BeginUpdate() noexcept;
    BOOL EndUpdate(BOOL expandTopLevel) noexcept;
    bool IsRedrawOn() const noexcept { return m_updateDepth == 0; }

    // --- Rows and cells ------------------------------------------------------------------
    BOOL GetItem(RPTITEM* item) const noexcept;
    BOOL SetItem(const RPTITEM* item) noexcept;
    std::wstring GetItemText(int row, int subitem) const;
    int GetItemText(int row, int subitem, LPWSTR buffer, int capacity) const noexcept;
    int GetItemCheck(int row, int subitem) const noexcept;
    BOOL SetItemCheck(int row, int subitem, int check) noexcept;
    LPARAM GetItemData(int row) const noexcept;
    // The row's owner key (RPTIF_KEY); 0 when the row is missing.
    UINT GetItemKey(int row) const noexcept;
    int GetItemHeight() const noexcept { return m_props.itemHeight; }
    void SetItemHeight(int height) noexcept;
    BOOL SetItemExtraHeight(int row, int height) noexcept;
    int GetItemRowHeight(int row) const noexcept;
    int GetItemExtraHeight(int row) const noexcept;
    int GetItemCount() const noexcept { return m_rows.Count(); }
    int GetShownCount() const noexcept { return m_shown.Count(); }
    int PositionToIndex(int position) const noexcept;
    int IndexToPosition(int row) const noexcept;
    int GetRowAtPosition(int position, RPTITEM* out) const noexcept;
    // The row as one line: shown columns in header order joined by `separator` (separators in
    // texts become spaces), tree rows indented and marked -, + or blank, ending in a line feed.
    std::wstring FormatText(int row, wchar_t separator) const;

    // --- Selection and focus -------------------------------------------------------------
    void SetSelection(int first, int last, BOOL select, BOOL keep, BOOL toggle, BOOL notify) noexcept;
    void ClearSelection(BOOL notify) noexcept;
    void SelectAll() noexcept;
    void SelectItem(HRPTITEM item, BOOL keep) noexcept;
    void ToggleItemSelection(HRPTITEM item, BOOL keep) noexcept;
    int GetFirstSelectedItem() const noexcept;
    int GetNextSelectedItem(int row) const noexcept;
    int GetSelectedItems(int* rows, int capacity) const noexcept;
    int GetSelectedCount() const noexcept { return m_selection.Count(); }
    HRPTITEM GetFirstSelectedTopItem() const noexcept;
    HRPTITEM GetNextSelectedTopItem(HRPTITEM item) const noexcept;
    std::vector<int> GetSelectionList() const;
    int GetSelectionAnchor() const noexcept { return m_anchor; }
    void SetSelectionAnchor(int position) noexcept { m_anchor = position; }
    void SetItemState(int position, UINT value, UINT mask) noexcept;
    // Display position of the focused row, -1 the band row, -2 none.
    int GetFocusedPosition() const noexcept;
    int GetFocusedColumn() const noexcept { return m_focusedColumn; }
    void SetFocusedColumn(int headerPos) noexcept { m_focusedColumn = headerPos; }
    bool HasFocus() const noexcept { return m_hasFocus; }
    void SetHasFocus(bool focused) noexcept { m_hasFocus = focused; }
    // The row under the mouse (item index, -2 none), kept across deletions.
    int GetHotRow() const noexcept { return m_hotRow; }
    void SetHotRow(int row) noexcept { m_hotRow = row; }

    // --- Sorting -------------------------------------------------------------------------
    BOOL SetSortCallback(PFNRPTCOMPARE compare, LPARAM context) noexcept;
    PFNRPTCOMPARE GetSortCallback() const noexcept { return m_compare; }
    LPARAM GetSortCallbackData() const noexcept { return m_compareContext; }
    // Negative, zero or positive: the owner's callback when installed, else the built-in order.
    int CompareItems(int row1, int subitem1, int row2, int subitem2) const noexcept;
    int CompareItemData(const RPTITEM* item1, const RPTITEM* item2) const noexcept;
    BOOL SortItems(int column, HRPTITEM parent, BOOL ascending, BOOL recursive) noexcept;
    // Puts the children of `parent` in the opposite order, and with recursive the children of
    // every descendant too; shows no sort mark and asks no compare callback.
    BOOL ReverseChildren(HRPTITEM parent, BOOL recursive) noexcept;
    BOOL SortAllByColumn(int column, BOOL ascending) noexcept;
    HRPTITEM SortChildren(int column, HRPTITEM parent, BOOL ascending, BOOL recursive) noexcept;
    void SortPositions(int column, int low, int high, BOOL ascending) noexcept;

    // --- Notifications -------------------------------------------------------------------
    static bool IsNotifyAllowed(DWORD mask, UINT code) noexcept;
    // Sends the record when the notify mask allows its code; the answer, 0 when masked.
    LRESULT Notify(NMHDR* record) noexcept;
    LRESULT NotifySelCount(int oldClass, int newClass) noexcept;
    LRESULT NotifyHitTest(RPTHITTESTINFO* info) noexcept;
    NMREPORT MakeNotify(UINT code, UINT keyFlags, const RPTHITTESTINFO& hit) const noexcept;
    NMREPORT MakeNotify(UINT code, int row, int subitem, int value, LPARAM lParam) const noexcept;

    // --- Geometry and scrolling ----------------------------------------------------------
    // Lays out header, band row and rows area for a client size and re-applies both scroll
    // positions.
    void Layout(int width, int height) noexcept;
    const RECT& GetHeaderRect() const noexcept { return m_headerRect; }
    const RECT& GetBandRect() const noexcept { return m_bandRect; }
    const RECT& GetRowsArea() const noexcept { return m_rowsArea; }
    int GetFullRowHeight(int row) const noexcept;
    int GetTotalRowsHeight() const noexcept { return m_shown.Total(); }
    int PositionFromPixel(int pixels, int* hidden) const noexcept { return m_shown.PositionFromPixel(pixels, hidden); }
    // bar 1: the first visible position (the partly hidden row with its hidden pixels when
    // `hidden` is given, else the next one); bar 0: the horizontal pixel position.
    int GetScrollPos(int bar, int* hidden = nullptr) const noexcept;
    void SetScrollPos(int bar, int position) noexcept;
    void SetScrollPixelPos(int bar, int pixels) noexcept;
    int GetScrollPixelPos(int bar) const noexcept { return bar == SB_VERT ? m_vPixel : m_hPixel; }
    // Rows in view from *first (or the first visible row) forwards, or backwards from *last.
    int CountRowsInView(bool excludePartial, int* first, int* last, bool backwards) const noexcept;
    int GetCountPerPage(bool excludePartial) const noexcept;
    BOOL GetCellRect(int position, int headerPos, RECT* rect, int code) const noexcept;
    // code 0 cell, 1 image area, 2 check box, 3 text area, 4 text area of a span row.
    BOOL GetItemRect(int row, int subitem, RECT* rect, int code) const noexcept;
    int HitTest(RPTHITTESTINFO* info) noexcept;
    int RowFromPoint(int x, int y) noexcept;
    BOOL IsItemVisible(int row, BOOL wholly) const noexcept;
    BOOL EnsureVisible(int row, BOOL partialAllowed) noexcept;
    void EnsureColumnVisible(int headerPos) noexcept;
    BOOL MeasureCell(int row, int subitem, RECT* rect, BOOL textOnly) const noexcept;
    void ClampPointToClient(POINT* point) const noexcept;
    // The new vertical pixel position for a WM_VSCROLL code (the bar's tracking position for
    // thumb codes); -1 for codes that do nothing.
    int VScrollTarget(int code, int trackPosition) const noexcept;
    // The vertical pixel position a wheel delta leads to: the steps WheelScrollCommand names,
    // taken at once and only while the view still moves, so a huge line count costs no more
    // than the rows themselves.
    int WheelScrollTarget(int delta, UINT lines) noexcept;
    UINT GetWheelScrollLines() const noexcept { return m_wheelLines; }
    void SetWheelScrollLines(UINT lines) noexcept { m_wheelLines = lines; }
    // WM_SETREDRAW; turning it on updates the window at once.
    void SetRedraw(BOOL on) noexcept;
    // The window painted the whole rows area: the screen shows the rows where the model puts
    // them now, so the next scroll may move those pixels.
    void NoteRowsAreaShown() noexcept { m_viewKey = ViewKey(); }

    // Pinned group row (RPTP_PINGROUP).
    int GetGroupHeadIndex(int position) const noexcept;
    // With pinning on: whether the head row of the first visible row is pinned, its item index
    // and the first visible position.
    bool GetPinnedRow(int* head, int* top) const noexcept;
    HRPTITEM GetPinnedItem() const noexcept;
    int GetPinnedRowOffset() const noexcept;
    bool IsGroupPinning() const noexcept { return GetPinnedRow(nullptr, nullptr); }

    // Repaint requests: by item indices (-2 as last: the first row alone) and by positions.
    void RedrawItems(int first, int last) noexcept;
    void InvalidateRows(int firstPosition, int lastPosition, BOOL update) noexcept;
    // A row's height without the spacing below it, within 0 and kMaxRowHeight.
    int DrawnHeight(int row) const noexcept;

private:
    bool IsTree() const noexcept { return (m_style & (RPTS_TREE | RPTS_EDITTREE)) != 0; }
    bool CanEditTree() const noexcept { return (m_style & RPTS_EDITTREE) != 0; }
    int SlotOfRow(int row) const noexcept;
    // Item index of a tree item's row, -2 for the root.
    int RowOfSlot(int slot) const noexcept {
        return slot > CReportItemTree::kRoot ? m_rows.RowOfSlot(m_tree[slot].index) : -2;
    }
    // Closes the holes deletions left in the rows, the shown rows and the selection: linear, so
    // done once they pass a share of the list (SqueezeIfDue) and before whole-list work.
    void SqueezeRows() noexcept;
    void SqueezeIfDue() noexcept;
    // The row's state as owners see it: stored bits plus selection, focus and expansion.
    UINT StateOf(int row) const noexcept;
    LPARAM ParamOf(int row) const noexcept { return m_rows.IsRow(row) ? m_rows[row].lParam : 0; }
    LRESULT NotifyRow(UINT code, int row, int subitem, int value) noexcept;
    // RPTN_DELETEITEM for a row its owner has not heard of yet (each row is told once).
    void NoticeDeletion(int row) noexcept;
    // Every row not yet told, children before their parents.
    void NoticeEveryDeletion() noexcept;
    void ClearAllRows() noexcept;

    // Tree bookkeeping.
    void RebuildRows(bool expandTopLevel) noexcept;
    // Puts a newly linked item among the shown rows without a rebuild; false when the shown rows
    // must be rebuilt instead. `position` gets its display position, -1 when it is not shown.
    bool ShowInsertedRow(int slot, int* position) noexcept;
    bool ResolveInsertPlace(HRPTITEM insertAfter, int parent, int* after) const noexcept;
    int SortedPlace(int parent, int slot, int column, bool ascending) const noexcept;
    // False when every row went instead (DeleteAllItems came while the owner heard of them).
    bool DeleteRows(int topSlot, bool includeTop) noexcept;
    int VisibleAncestor(int slot) const noexcept;
    void DeselectDescendants(int slot) noexcept;
    void SetFocusRow(int row) noexcept;
    void ApplyHeights() noexcept;

    // Selection.
    bool ChangeRowSelection(int row, bool selected, bool notify) noexcept;
    void ApplySelection(int first, int last, bool select, bool keep, bool toggle, bool notify, bool moveFocus) noexcept;
    ReportCell CellAt(int row, int subitem) const noexcept;
    // Puts tree items (slots) or rows in the order of their cells in `column`; stable. Throws
    // std::bad_alloc.
    void SortByCells(std::vector<int>& items, bool slots, int column, bool ascending) const;
    void SortSiblings(int parent, int column, bool ascending) noexcept;

    // Scrolling and geometry.
    int FirstVisible(int* hidden) const noexcept;
    int RowsTop(int position) const noexcept;
    // move: the window may move the pixels it shows instead of painting the rows area again.
    void ApplyVerticalPixel(int pixels, bool notify, bool move) noexcept;
    void ApplyHorizontalPixel(int pixels, bool notify, bool move) noexcept;
    // Where the rows area puts things at the scroll positions: rows in view with their heights,
    // columns with their widths, the area itself. Equal keys, equal pictures up to what the
    // cells hold (a change of that invalidates its own rows).
    unsigned long long ViewKey() const noexcept;
    // After a scroll by dx, dy: the pixels moved when the screen still shows the layout of the
    // last scroll (`kept`), else the rows area painted again.
    void RepaintScrolled(int dx, int dy, bool kept, const RECT* pinnedBefore) noexcept;
    void ReapplyScroll() noexcept;
    void SyncVerticalAfterRebuild() noexcept;
    // The same after one top-level row joined the shown rows at `position` (-1: a row of the
    // tree, or not shown).
    void SyncVerticalAfterInsert(int position) noexcept;
    void InvalidateRowsArea() noexcept;
    void NotifyScroll(int bar, int position, int page, int maximum) noexcept;
    bool RowsAreaEmpty() const noexcept;
    bool PinnedRect(RECT* rect, int* head) const noexcept;
    int CellPart(const RECT& cell, int row, int subitem, int x) const noexcept;

    IReportModelSink* m_sink;          // the window, or a sink that does nothing; borrowed
    DWORD m_style = 0;                 // style word (RPTS_ bits)
    ReportProperties m_props;          // SetProperty values
    CReportColumns m_columns;          // column definitions and header order
    CReportRowStore m_rows;            // rows by item index, and the band row
    CReportItemTree m_tree;            // item tree over the rows
    CReportShownRows m_shown;          // rows in display order with their heights
    CReportSelection m_selection;      // selected rows in selection order
    int m_focusRow = -1;               // item index of the focused row, -1 band row (as created), -2 none
    int m_savedFocus = -2;             // display position saved by the outermost BeginUpdate
    int m_anchor = -2;                 // display position a Shift selection extends from, -2 none
    int m_focusedColumn = -1;          // header position of the focused cell, -1 none
    bool m_hasFocus = false;           // the window has the input focus
    int m_hotRow = -2;                 // item index of the row under the mouse, -2 none
    int m_updateDepth = 0;             // open BeginUpdate calls; drawing resumes at 0
    bool m_pendingExpandTop = false;   // an EndUpdate inside the outermost pair asked for it
    bool m_headerOwed = false;         // rows came inside an update: the header repaints at its end
    bool m_deleting = false;           // RPTN_DELETEITEM notifications are going out
    bool m_clearOwed = false;          // DeleteAllItems came during them: every row goes at their end
    PFNRPTCOMPARE m_compare = nullptr; // owner's compare callback, null: built-in order
    LPARAM m_compareContext = 0;       // its context value
    UINT m_wheelLines = 3;             // lines per wheel notch, WHEEL_PAGESCROLL for pages
    int m_clientWidth = 0;             // client size of the last Layout, pixels
    int m_clientHeight = 0;
    RECT m_headerRect{};               // header area, zero height with RPTS_NOHEADER
    RECT m_bandRect{};                 // band row, empty without RPTS_BANDROW
    RECT m_rowsArea{};                 // where rows are shown
    int m_vPixel = 0;                  // vertical scroll position, pixels from the top of the rows
    int m_hPixel = 0;                  // horizontal scroll position, pixels
    unsigned long long m_viewKey = 0;  // ViewKey() when the screen last matched the layout; 0 never
};
