// Transitional: the play command until the playing items land; it plays the row.
#include "playlist/PlayListWnd.h"

bool CPlayListWnd::RunPlayCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    PlayItem(ctrl, row, true, false);
    return true;
}
