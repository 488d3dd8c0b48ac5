#pragma once
// The column definition the library's lists start from before they set a column's width,
// title and flags.
#include "ReportCtrl_download/ReportCtrlTypes.h"

// A text column of the control's default width, without limits or image.
void InitReportColumn(RPTCOLUMN* column) noexcept;
