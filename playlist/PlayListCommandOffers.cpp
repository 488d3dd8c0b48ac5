// Transitional: what the context menu offers and the play command, until the menus and the
// playing items land. The menu's answer here offers nothing, so the dispatcher refuses every
// command a menu stands for; the play command plays the row.
#include "playlist/PlayListWnd.h"

#include "module/HostLog.h"

bool CPlayListWnd::GetMenuEntries(CReportCtrl3*, HRPTITEM, bool, PlayListMenuEntries* entries) noexcept {
    if (entries) *entries = PlayListMenuEntries{};
    VYRO_LOG(1, L"PlayList::the context menu's rules are not available yet");
    return false;
}

bool CPlayListWnd::RunPlayCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    PlayItem(ctrl, row, true, false);
    return true;
}
