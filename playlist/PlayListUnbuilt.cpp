// Transitional: bodies of window operations whose features are being written. Each feature
// deletes its own chunk (between its two marker lines) when its real bodies land; the file
// goes once it is empty. Until then each body logs and answers "nothing done".
#include "playlist/PlayListWnd.h"

#include "platform/DebugTrace.h"

namespace {
[[maybe_unused]] void NotYet(const wchar_t* what) { DebugTrace(L"PlayList: %ls is not available yet", what); }
}  // namespace

// ==== draw: begin ====
void CPlayListWnd::DrawParentRow(CReportCtrl3*, HRPTITEM, CGfxCanvas*, const RPTITEM&, const RECT&) noexcept {}
void CPlayListWnd::DrawChildRow(CReportCtrl3*, HRPTITEM, CGfxCanvas*, const RPTITEM&, const RECT&) noexcept {}
// ==== draw: end ====
