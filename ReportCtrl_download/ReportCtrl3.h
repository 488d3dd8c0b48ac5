#pragma once
// The report list and tree control as a window: the model of ReportModel.h behind a
// self-drawn, double-buffered client area with an embedded column header, custom scroll
// bars and a cell tooltip. Owners construct it,
// call Create, then set properties, columns and rows, and receive its notifications
// (RPTN_*) as WM_NOTIFY. Every list window of the library is made of it.
//
// Files: ReportCtrl3.cpp (creation, message map, the model's requests), ReportCtrl3Columns.cpp
// (columns, header, fonts, skin), ReportCtrl3Paint.cpp (painting), ReportCtrl3Input.cpp
// (mouse, keyboard, scrolling, header notifications); the tooltip is a part of its own
// (ReportToolTip.h).
#include <windows.h>
#include <commctrl.h>
#include <memory>
#include <string>
#include <vector>

#include "ReportCtrl_download/ReportModel.h"
#include "ReportCtrl_download/HoverTool3.h"
#include "ReportCtrl_download/ReportHeaderCtrl3.h"
#include "ReportCtrl_download/ReportToolTip.h"
#include "ReportCtrl_download/ScrollbarSkin.h"
#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxFont.h"
#include "platform/WindowImpl.h"
#include "platform/PrintChildren.h"

// List kinds, the second argument of Create: rows of kind 1 have no separator below them.
constexpr UINT kReportListPlain = 1;     // batch dialog, playlist, list control component
constexpr UINT kReportListDownloading = 2;
constexpr UINT kReportListFinished = 4;  // the only list that sends RPTN_MOUSEMOVE

using CReportCtrlTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>;

// Posted by the control to itself, once per message-loop turn, for what waits for the turn:
// the hot row and the hover tool worked out again once the rows moved under a resting mouse
// (a scroll, rows added, deleted or sorted), and the frame of scroll bars that changed painted
// once for all their changes.
constexpr UINT kReportDeferredWorkMessage = 0x0A44;

class CReportCtrl3 : public CWindowImpl<CReportCtrl3, CWindow, CReportCtrlTraits> {
public:
    DECLARE_WND_CLASS_EX(L"MFCReportCtrl3", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    // The list control component passes true: its control has the system's scroll bars.
    explicit CReportCtrl3(bool noCustomScrollbars = false);
    ~CReportCtrl3() override;

    // A style of 0 means child, visible, clip siblings and children. FALSE when the window or
    // its header cannot be made.
    BOOL Create(DWORD style, UINT listKind, const RECT* rect, HWND parent, UINT id, LPVOID param = nullptr) noexcept;
    virtual BOOL OnCreated();

    // The rows, columns, selection and geometry the control shows. Calls made on it directly
    // reach the window only through the model's sink (repaints, notifications, scroll bars);
    // what also needs the header or the window's own style goes through the control's methods
    // below.
    CReportModel& Model() noexcept { return m_model; }
    const CReportModel& Model() const noexcept { return m_model; }

    UINT GetListKind() const noexcept { return m_listKind; }

    // --- Painting (ReportCtrl3Paint.cpp) ---------------------------------------------------
    virtual void DrawControl(CGfxCanvas* canvas);
    // Paints one row and its separator; rect's top moves to the next row's top.
    virtual void DrawRowParts(CGfxCanvas* canvas, RPTITEM& item, RECT& rect, const RECT& area, int position);
    virtual void DrawRow(CGfxCanvas* canvas, const RECT& rect, const RECT& area, int position, RPTITEM& item, bool odd);
    virtual void DrawCell(CGfxCanvas* canvas, int left, int top, int right, int bottom, RPTITEM& item);
    // The width the cell's image takes: the control keeps no image list, so none.
    virtual int DrawImage(CGfxCanvas* canvas, const RECT& rect, RPTITEM& item);
    virtual int DrawText(CGfxCanvas* canvas, const RECT& rect, RPTITEM& item);
    virtual int DrawExpandBox(CGfxCanvas* canvas, int left, int top, int right, int bottom, bool expanded);
    virtual int DrawBackground(CGfxCanvas* canvas, const RECT& rect, GfxColor color);
    virtual void SysColorChange();
    // Colours of rows by bkIndex and of odd rows (entry 0) with RPTS_ALTROWS; empty by default.
    void SetRowColors(const std::vector<GfxColor>& colors);

    // --- Columns, header, fonts (ReportCtrl3Columns.cpp) -----------------------------------
    // Column calls answer failures (an unknown id: -1 or 0) with a log line.
    int InsertColumn(int id, const RPTCOLUMN* definition) noexcept;
    int ShowColumn(int id, int order) noexcept;
    BOOL DeleteColumn(int id) noexcept;
    BOOL SetColumn(int id, const RPTCOLUMN* definition) noexcept;
    BOOL SetColumnWidth(int id, int width) noexcept;
    // Lays the header out over the control's width again, as a resize does: the flexible item
    // takes what the others leave. For owners that show columns in a control already placed.
    void RefitHeader() noexcept { LayoutHeader(true); }
    // The header, null while its window does not exist.
    CReportHeaderCtrl3* GetHeaderCtrl() noexcept { return m_wndHeader.m_hWnd ? &m_wndHeader : nullptr; }
    void SetHeaderTextColor(COLORREF color) noexcept;
    // The drawing library's font for the rows; the window's own GDI font stays reachable.
    BOOL SetFont(const wchar_t* face, int size) noexcept;
    using CWindow::SetFont;
    const CGfxFont* GetFont() const noexcept { return m_pFont; }
    void SetSkinPath(const wchar_t* folder) noexcept;

    // --- Tips and hovering -----------------------------------------------------------------
    // A new hover tool (the previous one goes first): a pop-up without parent over rect (or an
    // empty one), owned by this control. True when its window exists.
    bool CreateHoverTool(const RECT* rect = nullptr, UINT id = 0) noexcept;
    CHoverTool3* GetHoverTool() noexcept { return m_pHoverTool.get(); }
    // One row of the hover tool; E_UNEXPECTED without a tool.
    HRESULT AddHoverToolRow(const wchar_t* title, const wchar_t* text, BYTE wrap) noexcept;
    // Asks for the rows again while the tool shows the hot row.
    void RefreshHoverTool() noexcept;
    void SetTipCallback(ReportTipCallback callback, void* context) noexcept {
        m_tipCallback = callback;
        m_tipContext = context;
    }
    void EnableCellToolTip(bool enable) noexcept { m_cellToolTip = enable; }
    bool IsCellToolTipEnabled() const noexcept { return m_cellToolTip; }
    const CReportToolTip& ToolTip() const noexcept { return m_toolTip; }
    void RelayToolTipEvent(const MSG& msg, UINT_PTR proposedId) noexcept;
    // Same row, subitem and part as the last pressed or hovered cell; false for null arguments.
    bool CompareHotCell(const RPTHITTESTINFO* hit, bool* sameRow, bool* sameSubitem, bool* samePart) const noexcept;
    // Whether the mouse is inside area (client coordinates) and over the given part of row, as
    // the control's hit test and its owner's answer name them; owners draw hot parts with it.
    bool IsCursorOnPart(int row, int part, const RECT& area) noexcept;
    // Called for a hovered cell with a text; does nothing here.
    virtual void OnHoverItemText(const RPTITEM& item);

    BEGIN_MSG_MAP(CReportCtrl3)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_NCPAINT, OnNcPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SETREDRAW, OnSetRedraw)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_CHAR, OnDefault)
        MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(WM_NCCALCSIZE, OnDefault)
        MESSAGE_HANDLER(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
        MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSysColorChange)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(RPTM_GETCONTROL, OnGetControl)
        MESSAGE_HANDLER(kReportDeferredWorkMessage, OnDeferredWork)
        REFLECTED_NOTIFY_CODE_HANDLER(NM_COOLSB_CUSTOMDRAW, OnCoolSBCustomDraw)
    END_MSG_MAP()

private:
    // What the model asks of its window; kept apart so its names do not meet the window's.
    class Sink final : public IReportModelSink {
    public:
        explicit Sink(CReportCtrl3& control) noexcept : m_control(control) {}
        LRESULT SendNotify(NMHDR* record) override;
        void Invalidate(const RECT* rect, bool erase) override;
        void InvalidateHeader() override;
        void RowCountChanged() override;
        void UpdateNow() override;
        void SetRedraw(bool on) override;
        void ScrollStateChanged(int bar, int position, int page, int maximum) override;
        void RowsMoved() override;
        bool MoveRows(const RECT& area, int dx, int dy) override;
        bool ForwardProperty(ReportPropertyTarget target, int id, LONG_PTR value) override;
        void ShowSortMark(int column, bool ascending) override;
        int MeasureText(const wchar_t* text, int length, bool bold) override;

    private:
        CReportCtrl3& m_control;  // the control this sink belongs to
    };

    // Handlers: ReportCtrl3.cpp.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSetRedraw(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDefault(UINT, WPARAM, LPARAM, BOOL&) { return DefWindowProc(); }
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnWindowPosChanging(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysColorChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetControl(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_hWnd ? this : nullptr); }
    LRESULT OnChildNotify(const NMHDR* child);
    LRESULT OnCoolSBCustomDraw(int, NMHDR* header, BOOL&) {
        return m_scrollbarSkin.OnCustomDraw(m_hWnd, GetCurrentMessage()->wParam, reinterpret_cast<NMCOOLSBCUSTOMDRAW*>(header));
    }
    void DestroyHoverTool() noexcept;
    LRESULT OnDeferredWork(UINT, WPARAM, LPARAM, BOOL&);
    // Posts kReportDeferredWorkMessage unless it waits already; false when it could not.
    bool PostDeferredWork() noexcept;
    // The custom bars' state changed: their frame is painted with the next paint of the
    // window or, at the latest, at the next message-loop turn.
    void OweBarsPaint() noexcept;
    // Invalidates the frame when a change of the bars is owed; before every paint.
    void PayBarsPaint() noexcept;
    // Something of the window shows: it, its parents and its drawing (WM_SETREDRAW) are on.
    bool IsDrawn() const noexcept;
    void PaintInto(HDC dc, const RECT& update);
    // Moves the pixels the rows area shows and invalidates what that uncovers; false when
    // nothing is shown to move or a moved picture would not be the one a paint makes.
    bool ScrollPixels(const RECT& area, int dx, int dy) noexcept;
    // Places the header over the header area, moved left by the scroll position; with a new
    // client size the header lays its items out again (fit mode, the flexible item).
    void LayoutHeader(bool sized) noexcept;

    // Handlers: ReportCtrl3Input.cpp.
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHeaderItemChanged(const NMHEADERW* header);
    LRESULT OnHeaderItemClick(const NMHEADERW* header);
    LRESULT OnHeaderEndDrag();
    LRESULT OnHeaderDividerDblClick(const NMHEADERW* header);
    RPTHITTESTINFO HitTestAt(int x, int y) noexcept;
    LRESULT NotifyHit(UINT code, UINT keys, const RPTHITTESTINFO& hit) noexcept;
    LRESULT NotifyColumn(UINT code, int column) noexcept;
    void SelectFromPress(UINT keys, int position) noexcept;
    void RepaintRow(int row) noexcept;
    void HoverMove(UINT keys, int x, int y) noexcept;
    // Tells the hover tool of the row under the mouse (RPT_NOROW none) and what to keep clear.
    void FeedHoverTool(int row) noexcept;
    // The row and the row shown below it, in screen coordinates; empty for no row.
    RECT HoverBand(int row) noexcept;
    // The hover tool is about a row (it names it by index).
    bool ToolShowsRow() const noexcept;
    void ScheduleHoverCheck() noexcept;
    void CheckHover() noexcept;
    void SliderDrag(int x, int y) noexcept;
    void SliderRelease(int x, int y) noexcept;
    void MoveFocus(int target, bool ctrl, bool shift) noexcept;
    void PageKey(bool down, bool ctrl, bool shift) noexcept;
    void TreeOrColumnKey(UINT key) noexcept;

    // Header items (ReportCtrl3Columns.cpp): by column id, and the order after a change.
    int FindHeaderItem(int column) const noexcept;
    int HeaderItemColumn(int item) const noexcept;
    void ReloadHeaderOrder() noexcept;
    // The header's own record of a column's item: flags, limits, tip and clickable.
    void SetHeaderItemRecord(int item, const ReportColumn& column) noexcept;
    // The header item with a sort mark and its direction, -1 none.
    int HeaderSortItem(bool* ascending) const noexcept;
    bool CreateFonts(const wchar_t* face, int size) noexcept;
    void DestroyFonts() noexcept;

    // Painting helpers (ReportCtrl3Paint.cpp).
    GfxColor RowColor(const RPTITEM& item, bool odd) const noexcept;
    void DrawFocusFrame(CGfxCanvas* canvas, const RECT& cell) noexcept;
    void DrawSeparator(CGfxCanvas* canvas, const RECT& row, int nextTop) noexcept;
    void DrawEmptyView(CGfxCanvas* canvas) noexcept;
    void DrawSlider(CGfxCanvas* canvas) noexcept;
    void DrawPinnedRow(CGfxCanvas* canvas, const RECT& area) noexcept;
    LRESULT SendDraw(NMREPORTDRAW& record, UINT code) noexcept;

    Sink m_sink;                        // the model's link to this window
    CReportModel m_model;               // what the control shows; told of the window through m_sink
    bool m_noCustomScrollbars;          // constructor argument: system scroll bars
    UINT m_listKind = 0;                // Create's second argument, kReportList*
    CReportHeaderCtrl3 m_wndHeader;     // the column header, a child of the control; no window before OnCreated
    CGfxFont* m_pFont = nullptr;        // normal row font, owned; null when it could not be made
    CGfxFont* m_pBoldFont = nullptr;    // bold row font, owned
    const CGfxFont* m_pCurFont = nullptr;  // the font drawing uses now: one of the two
    GfxColor m_highlight = 0;           // system colours as opaque ARGB, read by SysColorChange
    GfxColor m_buttonFace = 0;
    GfxColor m_windowText = 0;
    std::vector<GfxColor> m_rowColors;  // row colours by bkIndex; a missing entry means none
    int m_hotPart = 1;                  // part of the hit that made the hot row hot
    RPTHITTESTINFO m_hoverHit;          // hit test of the last press or hovered cell
    bool m_tracking = false;            // mouse-leave tracking asked for and not yet had
    bool m_buttonDown = false;          // the left button went down here and is not up yet
    bool m_cellToolTip = false;         // EnableCellToolTip, read by the owners' callbacks
    int m_sliderStartRow = -2;          // rubber band: item index it started on, -2 none
    bool m_sliderStartOutside = false;  // the press was below or beside the rows
    RECT m_sliderRect{};                // rubber band as drawn, empty when none
    POINT m_sliderStart{};              // client coordinates of the press
    POINT m_sliderEnd{};                // where the mouse is now, inside the client area
    bool m_headerOrderChanged = false;  // a header drag ended: the order is read at the next paint
    bool m_hidingHScroll = false;       // WM_WINDOWPOSCHANGING is removing the horizontal bar
    ReportTipCallback m_tipCallback = nullptr;  // owner's tip callback, null none
    void* m_tipContext = nullptr;       // passed to it, the owner's
    CReportToolTip m_toolTip;           // the cell tooltip
    // The hover tool, null before CreateHoverTool; it goes with WM_DESTROY, which may come from
    // inside its own request for data.
    platform::WindowPtr<CHoverTool3> m_pHoverTool;
    HRPTITEM m_hoverItem = nullptr;     // the row the hover tool was last told of, null none
    RECT m_hoverBand{};                 // and the band it was given for it (screen coordinates)
    bool m_deferredPosted = false;      // kReportDeferredWorkMessage posted and not yet handled
    bool m_hoverCheckOwed = false;      // the rows moved since the hot row was last worked out
    bool m_barsOwed = false;            // the bars changed since their frame was last invalidated
    bool m_drawingOn = true;            // WM_SETREDRAW: false while the owner has drawing off
    bool m_hoverCheckAfterRedraw = false;  // rows moved while drawing was off
    CScrollbarSkin m_scrollbarSkin;     // paints the custom bars from the skin's images
    CxImage m_separator;                // row separator image of the skin, empty for the line
    CGfxCanvas m_canvas;                // the paint buffer, client-sized; remade when the size changes
    int m_separatorHeight = 0;          // its height, 0 without
};

// The control of a report control window; null for a null window or a window of another
// class (which may answer RPTM_GETCONTROL with anything).
CReportCtrl3* GetReportCtrlFromWindow(HWND hwnd) noexcept;
