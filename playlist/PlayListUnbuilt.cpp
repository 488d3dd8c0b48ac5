// Transitional: bodies of window operations whose features are being written. Each feature
// deletes its own chunk (between its two marker lines) when its real bodies land; the file
// goes once it is empty. Until then each body logs and answers "nothing done".
#include "playlist/PlayListWnd.h"

#include "platform/DebugTrace.h"

namespace {
void NotYet(const wchar_t* what) { DebugTrace(L"PlayList: %ls is not available yet", what); }
}  // namespace

// ==== notify: begin ====
LRESULT CPlayListWnd::OnRowClick(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnRowDoubleClick(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnSelectionChanged(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnRowKeyDown(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnDrawItem(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnItemExpanding(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnItemExpanded(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnHoverChanged(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnMouseLeave(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnHitTestPart(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnPrePaintRow(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnDrawEmpty(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnListScroll(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnDrawPinnedRow(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnPostPaint(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
LRESULT CPlayListWnd::OnSelCount(int, NMHDR*, BOOL& handled) { handled = FALSE; return 0; }
RECT CPlayListWnd::GetDrawRect(const RECT& cell, int) noexcept { return cell; }
void CPlayListWnd::SelectRangeOfTops(HRPTITEM) noexcept { NotYet(L"range selection"); }
void CPlayListWnd::SelectGroupOnCtrlClick(HRPTITEM) noexcept { NotYet(L"group selection"); }
void CPlayListWnd::SelectSubtree(CReportCtrl3*, HRPTITEM) noexcept { NotYet(L"subtree selection"); }
void CPlayListWnd::ToggleSubtreeSelection(CReportCtrl3*, HRPTITEM, bool) noexcept { NotYet(L"subtree selection"); }
// ==== notify: end ====



// ==== commands: begin ====
long CPlayListWnd::HandleMenuCmd(long) noexcept { NotYet(L"the command dispatcher"); return 0; }
int CPlayListWnd::ChangeFavorite(CReportCtrl3*, HRPTITEM, bool) noexcept { NotYet(L"favourite changes"); return 0; }
// ==== commands: end ====


// ==== menus: begin ====
LRESULT CPlayListWnd::OnContextMenu(UINT, WPARAM, LPARAM, BOOL& handled) { handled = FALSE; return 0; }
bool CPlayListWnd::IsActionAvailable(CReportCtrl3*, HRPTITEM, long) noexcept { return true; }
// ==== menus: end ====


// ==== play: begin ====
int CPlayListWnd::PlayItem(CReportCtrl3*, HRPTITEM, bool, bool) noexcept { NotYet(L"playing"); return 0; }
int CPlayListWnd::PlayChannelById(CReportCtrl3*, HRPTITEM) noexcept { NotYet(L"playing"); return 0; }
int CPlayListWnd::PlayNext() noexcept { NotYet(L"playing"); return 0; }
// ==== play: end ====
