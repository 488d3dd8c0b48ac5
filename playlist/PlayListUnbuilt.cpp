// Transitional: bodies of window operations whose features are being written. Each feature
// deletes its own chunk (between its two marker lines) when its real bodies land; the file
// goes once it is empty. Until then each body logs and answers "nothing done".
#include "playlist/PlayListWnd.h"

#include "platform/DebugTrace.h"

namespace {
void NotYet(const wchar_t* what) { DebugTrace(L"PlayList: %ls is not available yet", what); }
}  // namespace

// ==== commands: begin ====
long CPlayListWnd::HandleMenuCmd(long) noexcept { NotYet(L"the command dispatcher"); return 0; }
int CPlayListWnd::ChangeFavorite(CReportCtrl3*, HRPTITEM, bool) noexcept { NotYet(L"favourite changes"); return 0; }
// ==== commands: end ====


// ==== play: begin ====
int CPlayListWnd::PlayItem(CReportCtrl3*, HRPTITEM, bool, bool) noexcept { NotYet(L"playing"); return 0; }
int CPlayListWnd::PlayChannelById(CReportCtrl3*, HRPTITEM) noexcept { NotYet(L"playing"); return 0; }
int CPlayListWnd::PlayNext() noexcept { NotYet(L"playing"); return 0; }
// ==== play: end ====
