#pragma once
// Where the parts of a playlist row lie. Row drawing places its pictures, badges and links by
// these rectangles and the row hit test answers the part under a point from the same ones, so
// a click lands on what is drawn, also while the hover toolbar slides in. Everything here is
// geometry over sizes the caller measured; nothing draws and nothing asks the host.
//
// Coordinates are those of the row control's client area. "cell" is the row's cell rectangle
// as the control gives it; "draw" is the row's drawing rectangle (CPlayListWnd::GetDrawRect).
#include <windows.h>

#include "host/GfxTypes.h"
#include "playlist/PlayListSkinConfig.h"
#include "playlist/PlayListTexts.h"

class CGfxFont;
class CxImage;

// Row parts without a tooltip of their own (PlayListRowPart holds those with one).
constexpr long kPartNone = 1;            // the control's default: no part of the row's own
constexpr long kPartProgrammeText = 2;   // a programme's text: the control shows the cell text as tip
constexpr long kPartTreeBox = 48;
constexpr long kPartOnAir = 64;          // the right end of the programme on air now
constexpr long kPartBooking = 65;        // the booking picture of a programme still to come
constexpr long kPartEmptyPageTry = 66;   // the empty page's retry picture
constexpr long kPartRetryLink = 67;      // the retry link of a failed fetch

// Gaps the failed-fetch row puts around its texts, pixels.
constexpr int kFetchFailedIndent = 20;   // between the reserved box and the message
constexpr int kRetryLinkGap = 8;         // between the message and the link
constexpr int kRetryLinkPad = 2;         // added to the link's measured width
// The empty page's retry picture: its top-left corner this far past the client area's centre.
constexpr int kEmptyPageTryOffset = 20;

// The texts of the failed-fetch row; drawing and the hit test measure the same ones.
extern const wchar_t kFetchFailedText[];
extern const wchar_t kRetryLinkText[];
extern const wchar_t kNewBadgeText[];

// A picture's natural size; 0, 0 for a null or unloaded picture.
SIZE RowPictureSize(const CxImage* picture) noexcept;
// A text's size in the font, measured on a scratch surface when canvas is null (the sizes
// equal those measured on a paint's canvas); 0, 0 without a font or text.
SIZE RowTextSize(GfxHandle canvas, const wchar_t* text, const CGfxFont* font) noexcept;

// The top of something height pixels high centred in top..bottom (halved by an arithmetic
// shift, so a picture taller than the row sticks out by the same amount at both ends).
int RowCentredTop(int top, int bottom, int height) noexcept;
// left..left + size.cx, centred vertically in band's top..bottom.
RECT RowCentredRect(const RECT& band, int left, SIZE size) noexcept;
// Right-aligned against right, centred vertically in band.
RECT RowRightAlignedRect(const RECT& band, int right, SIZE size) noexcept;

// The tree box at the drawing rectangle's left, centred; empty for a row without a box.
RECT RowTreeBoxRect(const RECT& draw, SIZE box) noexcept;
// Where a row's content starts after its box (drawn or only reserved): past the box and one
// element space.
int RowContentLeft(const RECT& draw, SIZE box, int elementSpace) noexcept;
// The playing mark of channel (level 2) and cloud rows: centred on the drawing rectangle's left
// edge, across the left margin.
RECT RowMarkOnEdgeRect(const RECT& draw, SIZE mark) noexcept;
// The playing mark of episode and local file rows: right-aligned one element space before the
// content's left (RowContentLeft), centred.
RECT RowMarkBeforeContentRect(const RECT& draw, int contentLeft, int elementSpace, SIZE mark) noexcept;

// The hover toolbar of channel rows and level-2 local rows. The favourite picture (or the edge
// picture in its place) and the reverse picture slide in from the cell's right end by the slide
// offset; the delete picture sits at the cell's right end and is drawn last, over them. A row
// without children has no reverse picture, and its favourite picture sits directly left of the
// delete picture, not sliding. Pictures are drawn at their natural size, top at the cell's top.
struct RowToolbarPictures {
    SIZE remove{0, 0};     // deleteItem
    SIZE reverse{0, 0};    // btnReverse; 0, 0 for a row without one
    SIZE favorite{0, 0};   // the favourite picture or the edge picture; 0, 0 none
};
struct RowToolbarLayout {
    // Where each picture is drawn (its top-left corner is the drawing point); empty when there is
    // none. These may reach past the cell's right end while the toolbar slides in.
    RECT remove{};
    RECT reverse{};
    RECT favorite{};
    RECT cell{};  // what the row paints into: parts outside it are not seen
};
RowToolbarLayout LayOutRowToolbar(const RECT& cell, int slideOffset, const RowToolbarPictures& pictures) noexcept;
// The button under the point as the user sees it: the delete picture over the others, each
// only where it lies inside the cell. kPartDelete, kPartReverseButton, kPartFavoriteButton or 0.
long HitTestRowToolbar(const RowToolbarLayout& layout, POINT point) noexcept;

// The right-hand buttons of rows that do not slide: cloud rows (delete at the cell's right end,
// the favourite picture right beside it), level-1 local rows (delete only), kind-5 and live TV
// channel rows (favourite only). Each right-aligned and centred in the cell; an empty size
// gives an empty rectangle and leaves the other where it would be alone.
struct RowEndButtons {
    RECT remove{};
    RECT favorite{};
};
RowEndButtons LayOutRowEndButtons(const RECT& cell, SIZE remove, SIZE favorite) noexcept;

// The "NEW" badge of an episode row, given the content's left (after the box), the right edge
// left for it (after the progress text), the title's width and the badge's size: directly after
// the title when it fits before right, otherwise against right. Centred vertically in draw.
RECT RowNewBadgeRect(const RECT& draw, int contentLeft, int right, int titleWidth, SIZE badge) noexcept;
// An episode's progress text right-aligned against right, centred on its height.
RECT RowProgressTextRect(const RECT& draw, int right, SIZE text) noexcept;

// The failed-fetch row: the message starts past the reserved box and kFetchFailedIndent; the
// retry link follows kRetryLinkGap after it, its measured width plus kRetryLinkPad wide, centred
// on the text's height. The underline of a hovered link runs 2 pixels in from each end, one
// pixel below the rectangle.
RECT RowRetryLinkRect(const RECT& draw, SIZE box, int elementSpace, int messageWidth, SIZE link) noexcept;

// The empty page's retry picture, top-left at the client area's centre plus kEmptyPageTryOffset
// (integer halves), whatever row rectangle the page row has.
RECT RowEmptyPageTryRect(const RECT& client, SIZE picture) noexcept;

// The booking picture of a guide programme (and the on-air end of one playing now): right-aligned
// against the drawing rectangle's right edge, centred.
RECT RowBookingRect(const RECT& draw, SIZE picture) noexcept;

// The favourite picture a channel, kind-5 or live TV channel row shows, and in which state: a
// cloud item shows btnFav disabled; otherwise btnFav for a favourite (state bit 0x4000), else
// btnNoFav, in the hover state while the favourite part is hot.
struct RowFavoritePicture {
    PlayListImage key;
    int state;
};
RowFavoritePicture ChooseRowFavoritePicture(UINT rowState, bool cloudItem, bool favoriteHot) noexcept;
