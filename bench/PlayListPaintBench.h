#pragma once
// The playlist's row painting in the playlist benchmark: a page of rows of every kind against
// the same page of plain report-control rows, and a frame of the toolbar's slide against a
// whole page. False when a side could not be set up.
#include <windows.h>

bool RunPlayListPaintBenches(HWND frame);
