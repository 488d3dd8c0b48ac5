/*
 * Hosts a web browser inside the advertisement pane and reports its page status to the owner.
 * OnCreate makes the browser, subscribes to its events and creates its window; OnDestroy undoes
 * this in reverse. LoadXml only stores the skin's address, and RequestAgain is what navigates to
 * it. The status event then comes back through OnBrowserEvent, which shows or hides the owner's
 * strip.
 */
#include "downloadui/AdBrowserWnd.h"

#include "downloadui/DownloadHost.h"
#include "graphics/SkinXml.h"
#include "host/IWidget.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"

namespace {

// Every option of the browser, as the pane wants it for a page from the skin.
constexpr long kAllBrowserOptions = -1;

}  // namespace

CAdBrowserWnd::CAdBrowserWnd(CDownloadHost* owner) noexcept : m_pOwner(owner) {}

CAdBrowserWnd::~CAdBrowserWnd() {
    DispEventUnadvise();
}

HRESULT CAdBrowserWnd::OnBrowserEvent(long status, VARIANT_BOOL, IDispatch*) {
    if (!m_pOwner) return S_FALSE;
    DebugTrace(L"[DownloadHost]advertisement page status %ld", status);
    // Other status values leave the strip as it is.
    if (status == kBrowserStatusLoaded) m_pOwner->ShowAdStrip(true);
    else if (status == kBrowserStatusFailed) m_pOwner->ShowAdStrip(false);
    return S_OK;
}

void CAdBrowserWnd::LoadXml(const TiXmlElement* element) {
    if (!element) return;
    LoadAttributes(element);
    if (m_hWnd && element->Attribute("visible"))
        CWindow::ShowWindow(SkinAttributeIs(element, "visible", "false") ? SW_HIDE : SW_SHOW);
    std::wstring url;
    // The address is taken only while a browser exists; before WM_CREATE the element's url is
    // passed over.
    if (m_spBrowser && SkinAttributeText(element, "url", &url)) {
        m_strUrl.swap(url);
        m_spBrowser->SetOption(kAllBrowserOptions);
    }
    // One declared dimension is enough to resize, and the other then goes in as 0.
    if (m_hWnd && (GetDeclaredWidth() || GetDeclaredHeight()))
        SetWindowPos(nullptr, 0, 0, GetDeclaredWidth(), GetDeclaredHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The new address is stored before the browser is looked for, so after a failed call a null url
// tries the same address again.
bool CAdBrowserWnd::RequestAgain(const wchar_t* url) noexcept {
    try {
        if (url) m_strUrl = url;
    } catch (...) {
        return false;
    }
    DebugTrace(L"[DownloadHost]Request again.url:%ls", m_strUrl.c_str());
    if (!m_spBrowser) {
        DebugTrace(L"[DownloadHost]no web browser to load the advertisement");
        return false;
    }
    CComBSTR address;
    // An empty address skips the copy, and Navigate then gets a null string.
    if (!m_strUrl.empty() && FAILED(address.Assign(m_strUrl.c_str()))) return false;
    const HRESULT hr = m_spBrowser->Navigate(address);
    if (hr != S_OK) DebugTrace(L"[DownloadHost]the browser refused the address \"%ls\": 0x%08lx", m_strUrl.c_str(), hr);
    return hr == S_OK;
}

LRESULT CAdBrowserWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    CComPtr<IHostServiceManager> services;
    // Attach takes over the reference GetServiceManager returned; a plain assignment would add a
    // second one.
    services.Attach(GetServiceManager());
    if (!services) {
        DebugTrace(L"[DownloadHost]no service manager: the advertisement pane is not made");
        // -1 from WM_CREATE makes the window's creation fail. A missing browser further down
        // returns 0 and leaves an empty pane.
        return -1;
    }
    handled = FALSE;  // the default processing goes on, with or without a browser
    CComPtr<IUnknown> instance;
    CComBSTR contract(kWebBrowserContract);
    HRESULT hr = contract ? services->CreateInstance(contract, &instance) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr) && instance) hr = instance->QueryInterface(__uuidof(IWebBrowserHost), reinterpret_cast<void**>(&m_spBrowser));
    if (!m_spBrowser) {
        DebugTrace(L"[DownloadHost]no web browser for the advertisement pane: 0x%08lx", SUCCEEDED(hr) ? E_NOINTERFACE : hr);
        return 0;
    }
    DispEventAdvise(m_spBrowser);
    CComQIPtr<IWidget> widget(m_spBrowser);
    // A browser without IWidget is kept but has no window, and OnSize then has nothing to move.
    if (widget) m_hBrowserWnd = widget->Create(m_hWnd, kIdAdBrowserPage);
    return 0;
}

LRESULT CAdBrowserWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    handled = FALSE;
    if (m_spBrowser) {
        // Unsubscribed before Close, so events raised while closing do not reach the owner.
        DispEventUnadvise();
        m_spBrowser->Close();
    }
    // A window made again later makes its own browser.
    m_spBrowser.Release();
    m_hBrowserWnd = nullptr;
    return 0;
}

void CAdBrowserWnd::OnSize(UINT, CSize client) noexcept {
    SetWidth(client.cx);
    SetHeight(client.cy);
    if (m_hBrowserWnd) ::MoveWindow(m_hBrowserWnd, 0, 0, client.cx, client.cy, TRUE);
    Layout();
}
