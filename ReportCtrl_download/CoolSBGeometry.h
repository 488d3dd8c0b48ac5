#pragma once
// Geometry of the custom-drawn scroll bars, free of any window: clamping of the scroll state,
// the thumb, the part under a point and the position a thumb drag stands for. A vertical bar
// is measured on its rectangle rotated into the horizontal orientation.
#include <windows.h>

// Part codes (also the SB_ codes of the scroll messages for 0 to 3 and 5).
constexpr int kCoolSBNone = -1;
constexpr int kCoolSBArrowFirst = 0;   // left or up arrow
constexpr int kCoolSBArrowLast = 1;    // right or down arrow
constexpr int kCoolSBPageBefore = 2;   // page area before the thumb
constexpr int kCoolSBPageAfter = 3;    // page area after the thumb
constexpr int kCoolSBThumb = 5;
constexpr int kCoolSBCorner = 32;      // the corner between two bars

// The page a bar keeps: the given page, at most the range nMax - nMin + 1 and 0 for an empty
// or inverted range (computed wide, so extreme ranges do not wrap).
UINT CoolSB_ClampPage(int nMin, int nMax, UINT page) noexcept;
// The position a bar keeps: at least nMin and at most nMax - (nPage - 1), the upper bound
// being nMax for a page of 0 and never below nMin.
int CoolSB_ClampPos(int nMin, int nMax, UINT nPage, int pos) noexcept;
// Whether the scroll state allows scrolling: nPage <= nMax (unsigned), nMax > nMin, nMax != 0.
bool CoolSB_IsActive(const SCROLLINFO& info) noexcept;
// Whether a bar shows for this state: with SIF_DISABLENOSCROLL always; otherwise not when
// nPage > nMax (unsigned), nPage and nMax are both 0, or nMax <= nMin.
bool CoolSB_WantsVisible(const SCROLLINFO& info, UINT fMask) noexcept;

// A size setting: 0 or more is pixels, -n is n times the system metric.
int CoolSB_Size(int setting, int metric) noexcept;

struct CoolSBThumb {
    int length;   // pixels, 0 without a range
    int offset;   // from the end of the first arrow
};
// The thumb of a bar of `barLength` pixels with arrows of `arrowLength`.
CoolSBThumb CoolSB_Thumb(const SCROLLINFO& info, int barLength, int arrowLength, int minThumb) noexcept;

// The part at (x along the bar, y across it) of a bar whose rectangle is `bar` in horizontal
// orientation; arrows share a bar too short for both at full length.
int CoolSB_PartFromPoint(const SCROLLINFO& info, const RECT& bar, int arrowLength, int minThumb, int x,
                         int y) noexcept;

struct CoolSBDrag {
    int thumbStart;  // where the thumb is drawn, within the track
    int position;    // the scroll position it stands for
};
// One step of a thumb drag: the thumb follows x less the offset of the press inside the thumb,
// kept within the track; a thumb that fills the track stands for nMin.
CoolSBDrag CoolSB_DragStep(const SCROLLINFO& info, int trackStart, int trackLength, int thumbLength, int x,
                           int mouseOffset) noexcept;

// The rectangle rotated between the vertical and the horizontal orientation (its own inverse).
RECT CoolSB_Rotate(const RECT& rect) noexcept;
