// The row control's tooltip callback: which tip the part under the mouse has, and its text.
// The text goes to the control as a heap copy that the control frees once it has handed it to
// its tooltip window; the window keeps no pointer to it, so nothing is freed twice or left over.
#include "playlist/PlayListWnd.h"

#include <cstdlib>
#include <string>

#include "ReportCtrl_download/ReportToolTip.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListTexts.h"


int CPlayListWnd::OnGetToolTip(CReportCtrl3* ctrl, void* context, int x, int y, TOOLINFOW* tool) noexcept {
    auto* self = static_cast<CPlayListWnd*>(context);
    if (!ctrl || !self || !tool || !ctrl->m_hWnd) return -1;
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    if (ctrl->Model().HitTest(&hit) < 0) return -1;
    return self->FillToolTip(ctrl, hit, tool);
}

int CPlayListWnd::FillToolTip(CReportCtrl3* ctrl, const RPTHITTESTINFO& hit, TOOLINFOW* tool) noexcept {
    if (!ctrl || !tool || hit.row < 0 || !hit.item) return -1;
    try {
        if (hit.part == kPartProgrammeText) {
            return FillCellTool(ctrl, hit, ctrl->Model().GetItemText(hit.row, hit.subitem).c_str(), tool);
        }
        std::wstring text;
        const long number = GetToolTipText(ctrl, hit, &text);
        if (number == kNoToolTip || text.empty()) return -1;
        // The tip of a row part starts the row's height left of the cell.
        RPTHITTESTINFO placed = hit;
        placed.rect.left -= ctrl->Model().GetItemHeight();
        const int cellId = FillCellTool(ctrl, placed, text.c_str(), tool);
        if (cellId < 0) return -1;
        const int id = cellId + static_cast<int>(number);
        tool->uId = static_cast<UINT_PTR>(id);
        return id;
    } catch (...) {
        return -1;  // no memory for the text: no tip this time
    }
}
