#pragma once
// One playlist row being painted: where it goes, its state and colour state, and the text and
// picture primitives every row routine draws with. The window fills it in DrawParentRow and
// DrawChildRow; the routines move its left and right edges as they place their parts.
#include <windows.h>
#include <string>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "graphics/GfxCanvas.h"
#include "playlist/PlayListPaintCache.h"
#include "playlist/PlayListStyle.h"

// Text flags of the rows.
constexpr UINT kRowTitleFlags = 0x8024;  // single line, vertically centred, ellipsis at the end
constexpr UINT kRowRightFlags = DT_RIGHT | DT_VCENTER;
constexpr UINT kRowBadgeFlags = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
constexpr UINT kRowNoClipFlags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;

struct PlayListRowPaint {
    CReportCtrl3* ctrl = nullptr;
    HRPTITEM row = nullptr;
    int index = -1;                 // the row's index in the control
    CGfxCanvas* canvas = nullptr;
    CPlayListStyle* style = nullptr;
    RPTITEM item;                   // the row's record: key, kind, style level, flag byte, times
    std::wstring text;              // the row's text
    RECT cell{};                    // the row's whole cell, canvas coordinates
    RECT draw{};                    // the drawing rectangle (cell less margins, indented)
    int left = 0;                   // what is left for the title, moved by the routines
    int right = 0;
    UINT state = 0;                 // state bits, the hot bit as the paint sees it
    int level = 0;                  // style level, 1 or 2
    int depth = 0;                  // tree depth, 1 below the root
    int cs = 0;                     // colour state: 2 selected, 1 hot, 0 normal
    int boxState = 0;               // tree-box state: 1 hot, else cs
    bool hot = false;
    bool selected = false;
    bool expanded = false;
    bool hasChildren = false;
    bool cursorIn = false;          // the cursor is over the cell (hot rows only)
    POINT cursor{0, 0};             // where, control client coordinates, as of the message being handled
    bool playingKnown = false;      // the player's playing id is known
    PlayListRowFacts* facts = nullptr;  // never null while a routine runs
};

// Drawing helpers over a row's canvas and style. Widths are in pixels; a missing picture or
// font draws nothing and measures 0.
class CPlayListRowPainter {
public:
    explicit CPlayListRowPainter(PlayListRowPaint& paint) noexcept : m_p(paint) {}

    DWORD Color(PlayListColor key, int state) const noexcept { return m_p.style->GetColor(key, state); }
    CxImage* Image(PlayListImage key, int state) const noexcept { return m_p.style->GetImage(key, state); }
    // A text's size in the font, as RowTextSize measures it; kept with the row's facts.
    SIZE Measure(const wchar_t* text, CGfxFont* font) const noexcept;
    int Width(const wchar_t* text, CGfxFont* font) const noexcept { return Measure(text, font).cx; }
    // The text in rect with DT_ flags.
    void Text(const wchar_t* text, const RECT& rect, CGfxFont* font, DWORD color, UINT flags) const noexcept;
    void Fill(const RECT& rect, DWORD color) const noexcept;
    void Line(int x1, int y1, int x2, int y2, DWORD color) const noexcept;
    // A picture placed in rect by alignment flags; its size, 0 when nothing was drawn.
    SIZE Aligned(CxImage* image, const RECT& rect, int flags) const noexcept;
    // A picture at its natural size with its top-left corner at rect's (a place the row-part
    // layout gave); its width, 0 when nothing was drawn.
    int Place(CxImage* image, const RECT& rect) const noexcept;
    // The cursor is over the rectangle.
    bool Under(const RECT& rect) const noexcept { return m_p.cursorIn && PtInRect(&rect, m_p.cursor); }
    // A picture with its top-left corner at (x, y); its width, 0 when nothing was drawn.
    int At(CxImage* image, int x, int y) const noexcept;
    // Vertically centred in the drawing rectangle's height, with its left edge at x or its
    // right edge at x. Each gives the picture's width.
    int CentredFrom(CxImage* image, int x) const noexcept;
    int CentredTo(CxImage* image, int x) const noexcept;

    // The tree box at the left edge of the drawing rectangle (drawn, or only measured when
    // reserving); the left edge moves past it and the element space.
    void Box(CxImage* box, bool draw) const noexcept;
    // The progress text at the right edge in the info font when it shows (non-empty and not
    // starting with "e"); the right edge moves left past it. True when the text was non-empty.
    bool Progress(const std::wstring& text) const noexcept;
    // The edge bar at the cell's right end.
    void EdgeBar() const noexcept;

private:
    PlayListRowPaint& m_p;
};
