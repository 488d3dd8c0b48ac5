#pragma once
#include <windows.h>

// A download list of 30 rows in tree mode with its header, a selection, a hot row and a sort
// mark, painted into a PNG file through the control's own paint path.
HRESULT DrawReportControlPicture(const wchar_t* skinFolder, const wchar_t* path);
