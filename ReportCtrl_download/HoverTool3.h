#pragma once
// The hover tool: a small borderless pop-up that follows the mouse over a list and shows a few
// rows, each a title and its text, about the row under the mouse. Its owner (the report
// control) forwards its mouse moves and sets its properties; when the mouse has rested on one
// list row for a while, the tool asks the owner's parent to fill its rows (HTN_NEEDDATA) and
// shows itself beside the cursor, clear of the rows the owner names. It never takes the mouse:
// clicks and moves over it reach the window below.
#include <windows.h>
#include <commctrl.h>
#include <cstddef>
#include <functional>
#include <string>

#include "graphics/GfxFont.h"
#include "platform/UniqueHandle.h"
#include "platform/WindowImpl.h"

class CHoverTool3;

// The notification to the owner's parent: fill the rows for `item`.
constexpr UINT HTN_NEEDDATA = 1625;

struct NMHOVERTOOL {
    NMHDR hdr;          // hwndFrom = the tool, idFrom = its control id, code HTN_NEEDDATA
    long item;          // the list row the tool is about
    CHoverTool3* tool;  // GetRow and SetRowText fill it; valid during the call
};

struct HoverToolRow {
    std::wstring title;  // drawn first, followed by one blank
    std::wstring text;   // all of the text, or its first line when the row wraps
    std::wstring rest;   // the second line of a wrapped text, empty otherwise
    BYTE wrap = 0;       // 1: the text may wrap onto a second line
};

// ModifyProperty types (one bit each).
constexpr UINT kHoverToolBkColor = 1;       // COLORREF
constexpr UINT kHoverToolFrameColor = 2;    // COLORREF
constexpr UINT kHoverToolTitleColor = 4;    // COLORREF
constexpr UINT kHoverToolTextColor = 8;     // COLORREF
constexpr UINT kHoverToolWidth = 16;        // pixels
constexpr UINT kHoverToolRowHeight = 32;    // pixels
constexpr UINT kHoverToolMargins = 64;      // pointer to four ints: left, right, row gap, top
constexpr UINT kHoverToolFrameWidth = 128;  // pixels
constexpr UINT kHoverToolMoveThreshold = 256;  // pixels

constexpr int kHoverToolMaxRows = 10;
constexpr long kHoverToolNoItem = -2;
constexpr UINT_PTR kHoverToolShowTimer = 2;   // the rest on one row before the tool shows
constexpr UINT kHoverToolShowDelayMs = 750;

// The longest beginning of a text of `length` characters that is narrower than room, for a
// text that does not fit as a whole; measure(n) is the width of the first n characters,
// growing with n. Found by halving, so a long text costs a few measurements only.
size_t HoverToolFitLength(size_t length, int room, const std::function<int(size_t)>& measure);
// Where a text whose first `fits` characters fit is cut into two lines: after the last path
// separator or blank among them, so a folder name or word is not split; `fits` itself when
// there is none, or when the whole text fits.
size_t HoverToolBreakLength(const std::wstring& text, size_t fits) noexcept;


class CHoverTool3 : public CWindowImpl<CHoverTool3, CWindow, CWinTraits<WS_POPUP, WS_EX_TOOLWINDOW>> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelHoverTool3", 0, -1)

    CHoverTool3() noexcept = default;

    // Creates the window (style, WS_EX_TOOLWINDOW) and its font; owner is the control whose
    // window's parent is asked for the rows. True when the window exists.
    bool Create(DWORD style, HWND parent, int left, int top, int right, int bottom, UINT id, CWindow* owner) noexcept;
    // One setting by its type bit; other types change nothing. The window repaints but keeps its size.
    bool ModifyProperty(UINT type, LONG_PTR value) noexcept;
    // Fills the next free row and sizes the window for the rows; E_INVALIDARG when all are taken.
    HRESULT AddRow(const HoverToolRow& row);
    // A row slot (used or not); E_INVALIDARG for an index outside the slots.
    HRESULT GetRow(int index, HoverToolRow** row) noexcept;
    // The row's text, wrapped onto a second line when its wrap flag allows and it does not fit.
    HRESULT SetRowText(int index, const wchar_t* text);
    bool SetFont(const wchar_t* face, float size, int style) noexcept;
    CGfxFont* GetFont() const noexcept { return m_font.get(); }
    int GetRowCount() const noexcept { return m_rowCount; }
    long GetCurrentItem() const noexcept { return m_currentItem; }

    // The owner's mouse moved; mode 1 with the row under the mouse (kHoverToolNoItem none).
    // band (screen coordinates) is what the tool must not cover: the row under the mouse and
    // the row below it; without one the tool keeps clear of the cursor only.
    void OnOwnerMouseMove(int mode, long item, const RECT* band = nullptr) noexcept;
    void RemoveTool() noexcept;
    // Asks for the rows now (the owner refreshes a tool that is showing).
    void RequestData() noexcept;

    BEGIN_MSG_MAP(CHoverTool3)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 1; }
    // The mouse goes through to the window below: a click meant for the list is the list's.
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) noexcept { return HTTRANSPARENT; }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 0; }
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;

private:
    void Draw(GfxHandle canvas, const RECT& clip) noexcept;
    RECT RowRect(int index) const noexcept;
    // Where a tool of `size` goes for a cursor position: beside it, above the band (below it
    // where there is no room above), inside the work area.
    POINT Placement(POINT cursor, SIZE size) const noexcept;
    // Moves the shown tool to its place for the cursor, with its current size.
    void Place(POINT cursor) noexcept;
    void Resize(const RECT& rect) noexcept;
    int MeasureWidth(GfxHandle canvas, const std::wstring& text) const noexcept;

    UniqueGfxFont m_font;                    // made at creation, freed at WM_DESTROY; null before
    GfxColor m_frameColor = 0xFF000000;      // ARGB
    GfxColor m_bkColor = 0xFF000000;
    GfxColor m_titleColor = 0xFF000000;
    GfxColor m_textColor = 0xFF000000;
    HoverToolRow m_rows[kHoverToolMaxRows];  // the slots; the first m_rowCount are shown
    int m_rowCount = 0;
    int m_width = 188;                       // pixels
    int m_rowHeight = 21;
    int m_frameWidth = 1;
    int m_leftMargin = 6;
    int m_rightMargin = 6;
    int m_rowGap = 10;
    int m_topMargin = 10;
    RECT m_rect{0, 0, 188, 10};              // the tool's own rectangle (0, 0, width, height)
    CWindow* m_pOwner = nullptr;             // borrowed: the control that owns this tool
    RECT m_band{};                           // screen area to keep clear of, empty: the cursor's point
    POINT m_lastPos{0, 0};                   // cursor position the tool last followed
    POINT m_placedFor{0, 0};                 // cursor position the tool's place was worked out for
    long m_currentItem = kHoverToolNoItem;   // the list row the tool is about
    int m_moveThreshold = 10;                // pixels the cursor travels before the tool follows
};
