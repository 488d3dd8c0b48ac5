#pragma once
// A self-drawn drop-down list of text lines. The system list view it superclasses keeps the
// item texts (owners fill it with the list view's own item messages, LVM_INSERTITEM and the
// like); the list paints every row itself with GDI, highlights the row under the mouse,
// moves the highlight with the arrow keys, and hides itself when clicked. Owners size it to
// its rows with AdjustSize. The highlight runs over the rows and one position past the last
// row, which stands for the box the list drops down from.
#include <windows.h>
#include <commctrl.h>
#include <string>

#include "platform/Geometry.h"
#include "platform/MessageCrackers.h"
#include "platform/WindowImpl.h"

// Sent by the list's owner with the text typed in its box: lParam is a null-terminated wide
// string, read during the call.
constexpr UINT kEnhancedListSetTypedText = 0x0A38;

// ModifyProperty types; CEnHancedList2 reads 64 to 512 its own way.
enum EnhancedListProperty : UINT {
    kElpTextColor = 1,
    kElpRowBackground = 2,
    kElpListBackground = 4,
    kElpRowHeight = 8,  // taken only when taller than the list's font; empties and resizes the list
    kElpWidth = 16,     // empties and resizes the list
    kElpSpacing = 32,
    kElpFrameWidth = 64,
    kElpFrameColor = 128,
    kElpHighlightBackground = 256,
    kElpHighlightTextColor = 512,
};

class CEnHancedList : public CWindowImpl<CEnHancedList> {
public:
    DECLARE_WND_SUPERCLASS(L"TamrelEnhancedList", WC_LISTVIEWW)

    CEnHancedList() noexcept = default;

    // A child list (style with WS_CHILD) with the id, or a pop-up list (WS_POPUP without
    // WS_CHILD) with id 0; any other style makes nothing. The rectangle's width becomes the
    // list width; the window has no border and no scroll bars.
    HWND Create(DWORD style, const RECT& rect, HWND parent, UINT id) noexcept;
    // Sets one value (EnhancedListProperty) and repaints the whole list.
    virtual void ModifyProperty(UINT type, LONG_PTR value) noexcept;
    // Empties the list; its rows are not painted again until AdjustSize.
    void DeleteAllItems() noexcept;
    // Sizes the window to its rows (no move) and paints them again.
    void AdjustSize() noexcept;
    // The frame: one line of the frame width round the rectangle, inside it.
    virtual void DrawFrame(int left, int top, int right, int bottom, HDC dc) noexcept;

    int GetItemCount() const noexcept;
    // The row's text (at most 260 characters); empty outside the rows.
    std::wstring GetItemText(int row) const;
    // The highlighted position: a row, the item count (the box), or -1 for none.
    int GetHotItem() const noexcept { return m_nHotItem; }
    const std::wstring& GetTypedText() const noexcept { return m_strTypedText; }

    // The next position for an arrow key, from current over count rows: up goes from no
    // highlight to the last row and from the first row to the box; down goes round from the
    // box to the first row. Without rows both keys go to the box (0).
    static int NextHotItem(int current, UINT key, int count) noexcept;

    BEGIN_MSG_MAP(CEnHancedList)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MSG_WM_MOUSEMOVE(OnMouseMove)
        MSG_WM_MOUSELEAVE(OnMouseLeave)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(LVM_HITTEST, OnHitTest)
        MESSAGE_HANDLER(kEnhancedListSetTypedText, OnSetTypedText)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    void OnLButtonDown(UINT flags, CPoint point) noexcept;
    void OnMouseMove(UINT flags, CPoint point) noexcept;
    void OnMouseLeave() noexcept;
    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 1; }
    // The frame lies on the client edges and the rows are placed from both of them: a new size
    // moves every part, so all of it is painted again (the system keeps the old picture and
    // invalidates at most the strips the window gained).
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
        InvalidateRect(nullptr, FALSE);
        handled = FALSE;
        return 0;
    }
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept;
    LRESULT OnHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;
    LRESULT OnSetTypedText(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;

protected:
    // Widths of the strips between the client edges and the rows area (left, top, right,
    // bottom fields).
    virtual RECT RowsInsets() const noexcept;
    // Left inset of a row's text.
    virtual int TextIndent() const noexcept { return m_nTextPadding; }
    // Paints one row in rect (highlighted or not); the DC has the list's font and a
    // transparent text background.
    virtual void DrawRow(HDC dc, int row, const CRect& rect, bool hot) noexcept;
    // Where row lies among count rows, in client coordinates.
    virtual CRect RowRect(int row, int count) const noexcept;
    // The highlighted row changed under the mouse (LVM_HITTEST).
    virtual void OnHotItemChanged() noexcept {}

    CRect RowsArea() const noexcept;
    // The row under point, -1 outside the rows area, in a gap or below the last row.
    int RowAt(POINT point, int count) const noexcept;
    // The strip repainted when the highlight leaves or reaches row: the full client width
    // from the row's top, one pitch and 5 pixels high.
    CRect RowBand(int row) const noexcept;
    // Moves the highlight for an arrow key and repaints both rows; false for another key.
    bool MoveHotItem(UINT key) noexcept;
    // The height of the list's font, in pixels.
    int FontHeight() const noexcept;
    static void FillColor(HDC dc, const RECT& rect, COLORREF color) noexcept;

    int m_nWidth = 100;                  // pixels, without frame and spacing
    int m_nRowHeight = 20;               // pixels
    COLORREF m_crText = 0xCDCDCD;        // row text
    COLORREF m_crRowBk = 0x000000;       // row background
    COLORREF m_crListBk = 0x111111;      // behind the rows and in the gaps
    COLORREF m_crFrame = 0x4D4D4D;       // frame
    COLORREF m_crHotBk = 0x4D4D4D;       // highlighted row background
    COLORREF m_crHotText = 0xCDCDCD;     // highlighted row text
    int m_nSpacing = 0;                  // pixels before every row and round the rows
    int m_nTextPadding = 5;              // pixels, left inset of a row's text
    int m_nFrameWidth = 1;               // pixels, pen width of the frame and inset of the rows
    int m_nHotItem = -1;                 // highlighted position: 0 to the item count, -1 none
    CRect m_rcHot;                       // repainted when the highlight leaves the row
    bool m_bRowsShown = true;            // rows are painted; cleared by DeleteAllItems, set by AdjustSize
    bool m_bTracking = false;            // a WM_MOUSELEAVE request is pending
    std::wstring m_strTypedText;         // typed in the box the list belongs to
};
