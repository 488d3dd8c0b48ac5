#pragma once
// The window base of the playlist panel: a child window filled by one row control, with the
// row operations every playlist feature shares. A row names a tree item of the control; every
// operation takes the control (null allowed) so that code running while the window is being
// torn down, or without a window, gets a plain "nothing" answer.
#include <windows.h>
#include <oaidl.h>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "host/IChannelManagerFactory.h"
#include "host/IKyChLocalManager.h"
#include "host/IKyP.h"
#include "platform/ComPtr.h"
#include "platform/WindowImpl.h"
#include "playlist/PlayListStyle.h"
#include "playlist/PlayListTypes.h"

class CPlayListHost;

// Where the user's pointer rested when an expansion began, so the row can be kept in place.
struct PlayListHotItem {
    HRPTITEM row = nullptr;  // the row under the mouse, null none
    int position = -2;       // its display position then, -2 none
    int top = 0;             // the first visible position then
    int collapsed = 0;       // a sibling was collapsed meanwhile
};

using CPlayListTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>;

class CPlayListUtils : public CWindowImpl<CPlayListUtils, CWindow, CPlayListTraits> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelPlayListWnd", CS_DBLCLKS, COLOR_WINDOW)

    CPlayListUtils();
    ~CPlayListUtils() override;

    // The row control; null before WM_CREATE made it and after the window went.
    CReportCtrl3* GetReportCtrl() const noexcept { return m_report && m_report->m_hWnd ? m_report.get() : nullptr; }

    // --- Rows ------------------------------------------------------------------------------
    // The row's style level (1 or 2); 0 when the row is gone.
    static int GetItemLevel(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The node's kind, or a node-less row's kind value; 0 for a null control or row.
    static long GetNodeType(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The row's node, borrowed from the row (no reference): null for node-less rows.
    static IDispatch* GetRowNode(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The row's node asked for Q, with a reference for the caller; failure and null when the
    // row has no node or the node does not answer Q.
    template <class Q>
    static HRESULT QueryRowNode(CReportCtrl3* ctrl, HRPTITEM row, Q** out) noexcept {
        if (!out) return E_POINTER;
        *out = nullptr;
        IDispatch* node = GetRowNode(ctrl, row);
        return node ? node->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out)) : E_NOINTERFACE;
    }
    // The id the row's node gives as a channel (IChannelInfo) or as a local file
    // (ILocalFileInfo); 0 when it is not one.
    static long GetRowChannelId(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    static long GetRowLocalFileId(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The highest ancestor (or the row itself) below the first group row or the root.
    static HRPTITEM GetTopLevelItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The child of the root the row lies under; null when the row is itself top-level.
    static HRPTITEM GetRootAncestor(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The first selected row's index (-2 none) and its node with a reference (null none).
    static int GetSelectedNode(CReportCtrl3* ctrl, IDispatch** node) noexcept;
    // The same for the row under a client point.
    static int GetNodeAtPoint(CReportCtrl3* ctrl, POINT point, IDispatch** node) noexcept;
    static bool IsChannelType7(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // Sets (or with clear, clears) state bits of a row; false when the row is gone.
    static bool SetRowStateBits(CReportCtrl3* ctrl, HRPTITEM row, UINT bits, bool clear) noexcept;
    static UINT GetRowState(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // Gives a cloud row the one cloud bit of a task status, clearing the other five (a status
    // without a bit clears all six); false when the row is gone.
    static bool SetCloudStatus(CReportCtrl3* ctrl, HRPTITEM row, long status) noexcept;

    // Whether the favourites store holds the programme (flag: its programme flag).
    bool IsFavoriteRecord(long id, VARIANT_BOOL flag) noexcept;

    // --- Scrolling after expansions ----------------------------------------------------------
    void ResetHotItem() noexcept { m_hotItem = PlayListHotItem{}; }
    PlayListHotItem& HotItem() noexcept { return m_hotItem; }
    // 1 when the scroll position was moved so the record's row stays where it was.
    static int KeepHotItemInView(CReportCtrl3* ctrl, HRPTITEM row, const PlayListHotItem& record) noexcept;
    // Wholly visible rows from first on, expanded rows followed into their children first;
    // added to *count. False at the first row that is not wholly visible.
    static bool CountVisibleRows(CReportCtrl3* ctrl, HRPTITEM first, int* count) noexcept;
    // 1 when the view scrolled so that the row and up to minVisible of its rows show.
    static int ScrollSubtreeIntoView(CReportCtrl3* ctrl, HRPTITEM row, int minVisible) noexcept;

    // --- Host services -----------------------------------------------------------------------
    // "showModalDialog" of the main window with the three arguments as given.
    void ShowModalDialog(const VARIANT& a, const VARIANT& b, const VARIANT& c) noexcept;
    // One usage key to the statistics service; takes the key and frees it.
    void SendStatistics(BSTR key) noexcept;
    HRESULT GetPlayer(IKyP** out) noexcept;
    HRESULT GetPlayInfo(IKyPlayingInfo** out) noexcept;
    HRESULT GetLocalManager(IKyChLocalManager** out) noexcept;
    IChannelManagerFactory* GetFactory() const noexcept { return m_factory; }

    // --- Pictures (PlayListDrawImages.cpp) ---------------------------------------------------
    // The picture at its natural size placed in rect by kAlign* flags (the vertical place in
    // whole pixels), drawn in mode; its size, 0 x 0 and nothing drawn when it is not loaded.
    static SIZE DrawImageAligned(CGfxCanvas* canvas, CxImage* image, const RECT& rect, int flags, int mode) noexcept;
    // 0 x 0 for no picture.
    static SIZE GetImageSize(CxImage* image) noexcept;
    // The loaded picture's drawable reference; null otherwise.
    static const GfxImageRef* GetImageBitmap(CxImage* image) noexcept;

    // The rows' sizes, colours, pictures and fonts; pictures and fonts stay valid until the
    // next skin load, so painting fetches them per paint.
    CPlayListStyle& Style() noexcept { return m_style; }

protected:
    // Makes ctrl a child window of this one with the given control id.
    virtual bool CreateReportCtrl(CReportCtrl3& ctrl, UINT id) = 0;

    platform::WindowPtr<CReportCtrl3> m_report;  // the row control, filling the window; its window from WM_CREATE
    CPlayListHost* m_pHost = nullptr;            // the playlist host, raw both ways; set by the derived window
    CComPtr<IChannelManagerFactory> m_factory;   // "ChannelManagerFactory;1", null when the host has none
    PlayListHotItem m_hotItem;                   // the row under the mouse when an expansion began
    CPlayListStyle m_style;                      // the row style, the defaults until a skin is applied
};
