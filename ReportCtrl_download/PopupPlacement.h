#pragma once
// Where a pop-up about the row under the mouse goes (the hover tool, the cell tooltip): never
// under the pointer and never over the rows the user is about to reach, so a click meant for
// the list always lands on the list.
#include <windows.h>

// Pixels between the pop-up and the band it keeps clear of.
constexpr int kPopupBandGap = 2;

// The top-left corner for a pop-up of `size` beside `cursor` (screen coordinates). `band` is
// what it must not cover: the row under the mouse and the row below it. The pop-up goes above
// the band, or below it when there is no room above; beside the cursor horizontally; inside
// `work` (the monitor's work area) in both directions. Only a pop-up taller than the room on
// either side can come to lie over the band, and then on the side with more room.
POINT PlacePopupOutsideBand(SIZE size, POINT cursor, const RECT& band, const RECT& work) noexcept;

// The work area of the monitor nearest to a point; the primary work area when it is unknown.
RECT PopupWorkArea(POINT point) noexcept;
