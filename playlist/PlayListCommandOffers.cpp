// Transitional: what the context menu offers, until the menus land. The menu's answer here
// offers nothing, so the dispatcher refuses every command a menu stands for.
#include "playlist/PlayListWnd.h"

#include "module/HostLog.h"

bool CPlayListWnd::GetMenuEntries(CReportCtrl3*, HRPTITEM, bool, PlayListMenuEntries* entries) noexcept {
    if (entries) *entries = PlayListMenuEntries{};
    VYRO_LOG(1, L"PlayList::the context menu's rules are not available yet");
    return false;
}
