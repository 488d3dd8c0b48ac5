#pragma once
// The window base of the playlist panel: a child window the host embeds through IWidget,
// filled by one row control, with the row operations every playlist feature shares. A row
// names a tree item of the control; every operation takes the control (null allowed) so that
// code running while the window is being torn down, or without a window, gets a plain
// "nothing" answer.
//
// Files: PlayListUtils.cpp (row helpers, host services), PlayListWndBase.cpp (the window: its
// creation, skin folders, style, message filter and messages).
#include <windows.h>
#include <oaidl.h>
#include <string>

#include "ReportCtrl_download/ReportCtrl3.h"
#include "graphics/GfxDraw.h"
#include "graphics/PaintWindow.h"
#include "graphics/Render.h"
#include "host/IChannelManagerFactory.h"
#include "host/IKyChLocalManager.h"
#include "host/IKyP.h"
#include "host/IMsgManager.h"
#include "host/ISkinManagerObserver.h"
#include "host/IWidget.h"
#include "module/HostRegistrations.h"
#include "platform/ComPtr.h"
#include "platform/MessageMap.h"
#include "platform/PrintChildren.h"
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

// The control id of the panel when the host creates it through IWidget.
constexpr UINT kPlayListWndId = 5015;

// The folders a skin folder gives the image cache: the playlist's own below it, and the
// folder the skins share beside it ("common" in the skin folder's parent). A trailing
// separator on the skin folder changes nothing; common stays empty when the skin folder has
// no parent.
struct PlayListSkinFolders {
    std::wstring component;
    std::wstring common;
};
PlayListSkinFolders MakePlayListSkinFolders(const std::wstring& skinFolder);

// IWidget of the panel, apart from the window class because the render node has an operation
// named Destroy of its own. T provides CreateWidget(parent) and DestroyWidget().
template <class T>
class CPlayListWidget : public IWidget {
public:
    HWND STDMETHODCALLTYPE Create(HWND parent, long) override { return static_cast<T*>(this)->CreateWidget(parent); }
    BOOL STDMETHODCALLTYPE Destroy() override { return static_cast<T*>(this)->DestroyWidget(); }
    HWND STDMETHODCALLTYPE GetHwnd() override { return static_cast<T*>(this)->m_hWnd; }
};

class CPlayListUtils;

// Hands the host's messages and skin notices to the window. The message manager and the skin
// manager hold this part, not the window's COM object, so a panel its holder lets go of while
// its window stands is not kept alive by them; the window takes it back from both before it
// goes (WM_DESTROY).
class CPlayListHostListener : public IMsgFilter, public ISkinManagerObserver {
public:
    explicit CPlayListHostListener(CPlayListUtils& owner) noexcept : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    // Lives as long as the window object: the counts are not kept.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) override;
    STDMETHODIMP Reserved3() override { return S_OK; }
    STDMETHODIMP OnSkinChanged(ISkin* skin) override;
    STDMETHODIMP OnSkinLayout() override;

private:
    CPlayListUtils& m_owner;  // the window holding this part
};

// The window's render part: its factory is the window's CreateObject. A member rather than a
// base, so the render node's names (FirstChild, Paint, ...) stay out of the window's scope.
class CPlayListRender : public Render {
public:
    explicit CPlayListRender(CPlayListUtils& owner) noexcept : m_owner(owner) {}
    RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled) override;
    // The render tree's own factory, for elements the window does not make itself.
    RenderObject* CreateDefaultObject(const TiXmlElement* element, BOOL* handled) {
        return Render::CreateObject(element, handled);
    }

private:
    CPlayListUtils& m_owner;  // the window holding this part
};

// Its IUnknown is the derived COM object's.
class CPlayListUtils : public CWindowImpl<CPlayListUtils, CWindow, CPlayListTraits>,
                       public CPaintWindow<CPlayListUtils>,
                       public CPlayListWidget<CPlayListUtils>,
                       public IMsgFilter {
public:
    DECLARE_WND_CLASS_EX(L"TamrelPlayListWnd", CS_DBLCLKS, COLOR_WINDOW)

    CPlayListUtils();
    ~CPlayListUtils() override;

    using CWindowImpl<CPlayListUtils, CWindow, CPlayListTraits>::Create;

    // --- The embedded window ------------------------------------------------------------------
    // IWidget::Create: the window under parent with id kPlayListWndId, or the one made before;
    // null for a null parent or a failed creation.
    HWND CreateWidget(HWND parent) noexcept;
    // IWidget::Destroy: TRUE when there was a window and it was destroyed.
    BOOL DestroyWidget() noexcept;

    // IMsgFilter: a wheel turned over a child of the panel that does not have the focus is
    // posted to that child, so the list under the mouse scrolls.
    STDMETHODIMP PreTranslateMessage(MSG* msg, VARIANT_BOOL* consumed) override;

    // Another skin takes the place of the old one, folders and style alike; nothing of the old
    // skin stays. skin null: the skin manager's current one.
    void OnSkinChanged(ISkin* skin) noexcept;

    // The render part's factory: no node of its own in the base.
    virtual RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled);
    // The window's own element of the skin: its background colour, then the style. handled
    // (may be null) is set.
    void LoadAttributes(const TiXmlElement* element, BOOL* handled) noexcept;
    // Loads the style from the element (the defaults for null) and hands the control its font,
    // row metrics and background; the animated loading pictures redraw the rows showing them.
    virtual void ApplyStyle(const TiXmlElement* element) noexcept;
    // Repaints the rows; nothing in the base.
    virtual void InvalidateList() noexcept {}
    // The current skin's style for the window; the base's has no skin element of its own.
    virtual void ReloadSkin() noexcept { ApplyStyle(nullptr); }
    // The animation callback of the style's loading pictures: the target is the row's item
    // handle, the context this window. Redraws that one row while it is still in the control.
    static void CALLBACK RedrawAnimatedRow(int target, void* context) noexcept;
    // The row control's question which keys it wants: the message it is asked about, null
    // for none.
    static LRESULT GetDlgCodeFor(const MSG* msg) noexcept;
    // The folder of the skin the window was created under; empty when the host named none.
    const std::wstring& GetSkinFolder() const noexcept { return m_skinFolder; }

    // The skin's background colour (0xAABBGGRR; alpha 0 none) behind the render tree.
    void PaintRenderTree(CGfxCanvas* canvas) noexcept;
    static constexpr auto kPaintRoutine = &CPlayListUtils::PaintRenderTree;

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
    // The same for the row under a client point of the control; none beside or below the rows.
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

    // Tried after the derived window's map.
    BEGIN_MSG_MAP(CPlayListUtils)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_CREATE, OnBaseCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnBaseDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnBaseSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        NOTIFY_CODE_HANDLER(RPTN_GETDLGCODE, OnGetDlgCode)
        NOTIFY_CODE_HANDLER(RPTN_DRAWEMPTY, OnNotifyAnswer1)
        NOTIFY_CODE_HANDLER(RPTN_DRAWROWBK, OnNotifyAnswer0)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnNotifyAnswer0)
        NOTIFY_CODE_HANDLER(RPTN_SELCHANGED, OnNotifyAnswer0)
        MSG_MAP_ENTRY_(uMsg == WM_NOTIFY, ::platform::ReflectNotifications(hWnd, uMsg, wParam, lParam, this->m_bMsgHandled))
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(PaintBkgndMessage(), OnPaintBkgnd)
    END_MSG_MAP()

    // WM_CREATE: the skin folders, the row control (id kPlayListReportId), the message
    // filter. -1 when the row control could not be made.
    LRESULT OnBaseCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBaseDestroy(UINT, WPARAM, LPARAM, BOOL&);
    // WM_SIZE: the render tree and the row control take the new client size.
    LRESULT OnBaseSize(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnGetDlgCode(int, NMHDR* header, BOOL&);
    LRESULT OnNotifyAnswer0(int, NMHDR*, BOOL&) { return 0; }
    LRESULT OnNotifyAnswer1(int, NMHDR*, BOOL&) { return 1; }
    // The skin folder and the folders beside it, for the window and the image cache; an empty
    // folder changes nothing.
    void SetSkinFolders(const std::wstring& folder) noexcept;

    platform::WindowPtr<CReportCtrl3> m_report;  // the row control, filling the window; its window from WM_CREATE
    CPlayListHost* m_pHost = nullptr;            // the playlist host, raw both ways; set by the derived window
    CComPtr<IChannelManagerFactory> m_factory;   // "ChannelManagerFactory;1", null when the host has none
    PlayListHotItem m_hotItem;                   // the row under the mouse when an expansion began
    CPlayListStyle m_style;                      // the row style, the defaults until a skin is applied
    std::wstring m_skinFolder;                   // the host's skin folder at WM_CREATE, empty none
    CPlayListRender m_render{*this};             // the render tree the skin element is attached to
    DWORD m_background = 0;                      // "backgroundColor" of the element, 0xAABBGGRR, 0 none
    HostMsgFilterRegistration m_msgFilter;       // m_hostListener's filter, WM_CREATE to WM_DESTROY
    CPlayListHostListener m_hostListener{*this};  // what the message and skin managers hold
    SkinObserverRegistration m_skinObserver;     // m_hostListener's, WM_CREATE to WM_DESTROY
};
