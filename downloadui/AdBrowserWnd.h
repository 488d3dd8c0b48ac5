#pragma once
// The download window's advertisement pane: a node of the window's render tree whose child
// window carries the host's web browser ("WebBrowser;1"). The skin element "adwnd" gives its
// size, visibility and page address; the page loads only when the window asks for it, and
// the browser's status event tells the window to open the strip (loaded) or close it (failed).
//
// Lifetimes: the browser lives with the pane's window (WM_CREATE to WM_DESTROY); the pane
// object belongs to the download window and outlives skin changes.
#include <windows.h>
#include <string>

#include "graphics/RenderWindow.h"
#include "host/IWebBrowserHost.h"
#include "platform/ComPtr.h"
#include "platform/DispEventImpl.h"
#include "platform/MessageCrackers.h"
#include "platform/WindowImpl.h"
#include "platform/PrintChildren.h"

class CDownloadHost;

constexpr UINT kAdBrowserSink = 1;
// The control id the browser's own window gets.
constexpr long kIdAdBrowserPage = 4036;

class CAdBrowserWnd : public RenderWindow<CAdBrowserWnd>,
                      public CWindowImpl<CAdBrowserWnd, CWindow,
                                         CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>>,
                      public IDispEventImpl<kAdBrowserSink, CAdBrowserWnd, &__uuidof(_IWebBrowserHostEvents)> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelAdBrowser", 0, -1)

    explicit CAdBrowserWnd(CDownloadHost* owner) noexcept;
    ~CAdBrowserWnd() override;

    BEGIN_SINK_MAP(CAdBrowserWnd)
        SINK_ENTRY_EX(kAdBrowserSink, __uuidof(_IWebBrowserHostEvents), kDispidBrowserStatus,
                      &CAdBrowserWnd::OnBrowserEvent)
    END_SINK_MAP()

    // The browser's status: the strip opens on a loaded page and closes on a failed one.
    // S_FALSE (nothing done) without an owner.
    virtual HRESULT OnBrowserEvent(long status, VARIANT_BOOL shown, IDispatch* browser);
    // The "adwnd" element: the node's attributes, the window's visibility and size, the address.
    virtual void LoadXml(const TiXmlElement* element);

    // Loads url, or the last address again when url is null; true when the browser took it.
    bool RequestAgain(const wchar_t* url) noexcept;

    bool HasBrowser() const noexcept { return m_spBrowser != nullptr; }
    HWND GetBrowserWindow() const noexcept { return m_hBrowserWnd; }
    const std::wstring& GetUrl() const noexcept { return m_strUrl; }

    BEGIN_MSG_MAP(CAdBrowserWnd)
        MSG_WM_PRINT_WITH_CHILDREN()
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MSG_WM_SIZE(OnSize)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    void OnSize(UINT type, CSize client) noexcept;

    CDownloadHost* m_pOwner;                 // the download window, borrowed; it owns the pane
    CComPtr<IWebBrowserHost> m_spBrowser;    // the browser while the window exists, null none
    HWND m_hBrowserWnd = nullptr;            // the browser's window, a child of ours; null none
    std::wstring m_strUrl;                   // the skin's address or the last one asked for, empty none
};
