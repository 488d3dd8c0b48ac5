/*
 * Gives a column record neutral starting values that callers then override; null is ignored.
 */
#include "ReportCtrl_download/InitReportColumn.h"

void InitReportColumn(RPTCOLUMN* column) noexcept {
    if (!column) return;
    column->flags = RPTCF_TEXT;
    column->width = -1;
    column->minWidth = 0;
    column->maxWidth = 0;
    column->image = 0;
    column->reserved = 0;
    column->text = nullptr;
}
