#pragma once
// The report control's column header: the system header control under a class of ours. The
// system control keeps the items, hit testing, divider tracking and click detection; this
// class paints everything itself from skin images, keeps a record of its own beside each
// item (width limits, fixed width, clickable, tip), confines the mouse while a divider is
// dragged, fits the columns to the width in fit mode and shows a drop marker on the divider
// that HDM_SETHOTDIVIDER names. It answers the system header's messages and sends its
// notifications, and starts no column drag of its own.
#include <windows.h>
#include <commctrl.h>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CxImage.h"
#include "graphics/GfxFont.h"
#include "host/GfxTypes.h"
#include "platform/HeaderCtrl.h"
#include "platform/MessageCrackers.h"
#include "platform/UniqueHandle.h"
#include "platform/WindowImpl.h"
#include "ReportCtrl_download/HeaderWidths.h"

class CFHDropWnd3;

// FlatHeaderItemInfo::flags
constexpr UINT kFlatItemFitContent = 0x1;  // the width follows the item's content
constexpr UINT kFlatItemSortRoom = 0x2;    // the content width includes room for the sort mark
constexpr UINT kFlatItemFixedWidth = 0x4;  // the user cannot resize the item
constexpr UINT kFlatItemHasTip = 0x8;      // a tip text is set

// The header's own record of one item, beside the system header's.
struct FlatHeaderItemInfo {
    UINT flags = 0;      // kFlatItem* bits
    int minWidth = 0;    // pixels
    int maxWidth = 0;    // pixels, 0 or less unbounded
    std::wstring tip;    // tip text
    UINT clickable = 0;  // non-zero: the item may be clicked for sorting and shows the hot look
};


using CFlatHeaderWinTraits = CWinTraits<0x56000000, 0>;

class CFlatHeaderCtrl3 : public CWindowImpl<CFlatHeaderCtrl3, CHeaderCtrlT<CWindow>, CFlatHeaderWinTraits> {
public:
    DECLARE_WND_SUPERCLASS(L"TamrelFlatHeaderCtrl3", WC_HEADERW)

    // Longest title the header reads, terminator included.
    static constexpr int kTitleChars = 80;

    CFlatHeaderCtrl3() noexcept;
    ~CFlatHeaderCtrl3() override;

    // The count shown after the title of the count item: 0 here; a report header answers its
    // control's row count.
    virtual int GetOwnerItemCount();
    // An item's title carries the owner's count (property 10).
    bool ShowsOwnerCount() const noexcept { return m_countItem >= 0; }

    // Ids 1 to 15: takes the value, repaints and answers 1; 0 for any other id. Nothing here
    // reads 4, 5, 6, 15 or the high word of 2: they are accepted and dropped.
    BOOL SetProperty(int id, DWORD value) noexcept;
    // A copy of the item's record, in which a fixed-width item reports its current width as
    // minimum and maximum; FALSE without a record.
    BOOL GetItemEx(int index, FlatHeaderItemInfo* out) const;
    // Applies the record's limits (and content width) to the item and stores it; FALSE for an
    // index without record or an item that cannot be read.
    BOOL SetItemEx(int index, const FlatHeaderItemInfo& info);
    void SetSortColumn(int item, BOOL ascending) noexcept;
    int GetSortColumn(BOOL* ascending = nullptr) const noexcept;
    int GetHeight() const noexcept;
    BOOL IsFitting() const noexcept { return m_bFitting; }
    BOOL IsItemClickable(int index) const noexcept;
    // Loads the header's images from the folder (a missing image leaves its part undrawn).
    void SetSkinPath(const wchar_t* folder) noexcept;
    // The header's font, owned by the header; null when none could be made.
    const CGfxFont* GetHeaderFont() const noexcept { return m_font.get(); }

    // Width of an item's content: margins, image, bitmap, sort-mark room and title.
    int ComputeItemWidth(const HDITEMW& item, BOOL withSortMark);
    void FitColumns() { FitColumnsToWidth(-1); }
    // Fits the items after `from` (an item index, -1 all) into the parent's client width.
    void FitColumnsToWidth(int from);
    // Fits the items to a header that changed its width (HDM_LAYOUT in fit mode).
    void FitProportional(BOOL grew);

    // The drop marker, null while none is shown.
    const CFHDropWnd3* GetDropMarker() const noexcept { return m_dropWnd.get(); }

    BEGIN_MSG_MAP(CFlatHeaderCtrl3)
        MESSAGE_HANDLER(HDM_INSERTITEMA, OnInsertItem)
        MESSAGE_HANDLER(HDM_INSERTITEMW, OnInsertItem)
        MESSAGE_HANDLER(HDM_DELETEITEM, OnDeleteItem)
        MESSAGE_HANDLER(HDM_SETITEMA, OnSetItem)
        MESSAGE_HANDLER(HDM_SETITEMW, OnSetItem)
        MESSAGE_HANDLER(HDM_SETIMAGELIST, OnSetImageList)
        MESSAGE_HANDLER(HDM_SETHOTDIVIDER, OnSetHotDivider)
        MESSAGE_HANDLER(HDM_LAYOUT, OnLayout)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
        MSG_WM_SETCURSOR(OnSetCursor)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MSG_WM_LBUTTONUP(OnLButtonUp)
        MSG_WM_LBUTTONDBLCLK(OnLButtonDblClk)
        MSG_WM_MOUSEMOVE(OnMouseMove)
        MSG_WM_MOUSELEAVE(OnMouseLeave)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
        MSG_WM_CAPTURECHANGED(OnCaptureChanged)
    END_MSG_MAP()

protected:
    LRESULT OnInsertItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDeleteItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetImageList(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSetHotDivider(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLayout(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage);
    void OnLButtonDown(UINT keys, CPoint point);
    void OnLButtonUp(UINT keys, CPoint point);
    void OnLButtonDblClk(UINT, CPoint) {}
    void OnMouseMove(UINT keys, CPoint point);
    void OnMouseLeave();
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNcPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCancelMode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void OnCaptureChanged(HWND gaining);

private:
    // The header's record of an item with the width its owner or the user last gave it: the
    // width a fit to a changed header width starts from, so the columns come back when the
    // header widens again.
    struct ItemState {
        FlatHeaderItemInfo info;
        int preferredWidth = 0;
    };

    enum SkinImage { kNormalBg, kSelectBg, kSeparator, kSeparatorSelect, kAscMark, kDescMark, kSkinImageCount };

    // Hit-tests a client point into the hit-test record; the result becomes the hot item.
    void HitTestHot(POINT client);
    // The items in display order with their limits, as the width arithmetic takes them.
    std::vector<HeaderItemWidth> ItemsInDisplayOrder();
    int ItemWidth(int index) const noexcept;
    void SetItemWidth(int index, int width) noexcept;
    // Takes every item's width as the one it prefers (after a fit the owner or the user asked for).
    void KeepWidthsAsPreferred() noexcept;
    // Resizes the window to the stored header rectangle (nothing while it is empty).
    void SizeToHeaderRect() noexcept;
    // Confines the mouse to the range the pressed divider may move in.
    void ConfineDividerDrag(POINT press);
    // Ends a confinement this header made; none made, nothing done.
    void ReleaseDividerClip() noexcept;
    void InvalidateItem(int index) noexcept;
    // Shows the drop marker at display position `divider`, or removes it out of range.
    void PlaceDropMarker(int divider);

    void DoPaint(HDC dc);
    void DrawHeader(GfxHandle canvas);
    void DrawItem(GfxHandle canvas, RECT rect, const HDITEMW& item, int index, int order, int lastOrder,
                  BOOL isSortItem, BOOL ascending, BOOL hot);
    int DrawItemTextCentred(GfxHandle canvas, const wchar_t* text, const RECT& rect, GfxColor color);
    void DrawItemText(GfxHandle canvas, const HDITEMW& item, int index, const RECT& rect, GfxColor color,
                      BOOL isSortItem);
    void DrawSeparators(GfxHandle canvas, const RECT& rect, int order, int lastOrder, BOOL hot);
    // Reads an item's title (cut to kTitleChars - 1), format, bitmap, width and data.
    BOOL ReadItem(int index, HDITEMW* item, wchar_t* title) const noexcept;

protected:
    // Repaints the header; before its window exists, nothing (a null window would mean all).
    void Repaint() noexcept {
        if (m_hWnd) Invalidate(TRUE);
    }
    // The record of an item, null without one.
    FlatHeaderItemInfo* Record(int index) noexcept;
    const FlatHeaderItemInfo* Record(int index) const noexcept;

    UniqueGfxFont m_font;  // the header font, from construction to destruction

private:
    int m_margin = 4;                   // 1: pixels between and around the parts of an item
    int m_sortRoom = 8;                 // 2 low word: pixels for the sort mark in content widths
    BOOL m_bWidenLayout = FALSE;        // 3: HDM_LAYOUT widens the rectangle by two borders
    int m_pressedItem = -1;             // item under the last left press, -1 none
    int m_hotItem = -1;                 // item under the mouse, -1 none
    int m_hotOrder = -1;                // its display position
    BOOL m_bHotResizable = FALSE;       // the hot item has no fixed width
    HDHITTESTINFO m_hitTest = {};       // the last hit test: client point, HHT_* flags, item
    BOOL m_bFitMode = FALSE;            // 7: the columns always fill the width
    BOOL m_bFitting = FALSE;            // widths are being set by FitColumnsToWidth
    BOOL m_bFollowingLayout = FALSE;    // widths are being set for a changed header width
    BOOL m_bTrackingDivider = FALSE;    // a divider drag started here is in progress
    BOOL m_bClipping = FALSE;           // the mouse is confined by this header
    std::unique_ptr<CFHDropWnd3> m_dropWnd;  // the drop marker, null while none is shown
    BOOL m_bPressed = FALSE;            // a left press on an item or divider is in progress
    UINT m_pressKeys = 0;               // MK_* of the last left press or release
    BOOL m_bSortAscending = FALSE;
    int m_sortItem = -1;                // item showing the sort mark, -1 none
    RECT m_headerRect = {};             // rectangle of the last HDM_LAYOUT in fit mode
    std::vector<ItemState> m_items;     // one per header item, in item-index order
    GfxColor m_separatorColor = 0xFF353535;   // the line between items without a separator image
    GfxColor m_textColor = 0xFFFFFFFF;        // 11
    GfxColor m_hotTextColor = 0xFF000000;     // 12
    CxImage m_images[kSkinImageCount];        // backgrounds, separators and sort marks of the skin
    BOOL m_bSeparators = TRUE;          // 8: lines or images between items
    BOOL m_bMouseInside = FALSE;        // the mouse is over the header (mouse-leave tracking on)
    BOOL m_bSortMark = FALSE;           // 13: the sort item shows its mark
    int m_countItem = -1;               // 10: item whose title gets the owner's count, -1 none
    int m_flexPos = 0;                  // 9: display position of the item that takes the free width
    int m_edgeInset = 5;                // 14: pixels the first and last items keep from the edges
};
