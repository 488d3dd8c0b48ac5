/*
 * Shows a fetched page's title in a child window and reports each load to the event sinks. Create
 * must come before Navigate, because the worker thread that Navigate starts posts its result to
 * the page window. PageWndProc takes the result over on the window's thread and passes it to
 * OnLoadDone, which updates the title and fires the event. The worker never touches the browser
 * object, so its fields need no lock; a generation number tells a current result from an outdated
 * one.
 */
#include "standins/host/WebBrowserStandin.h"

#include <oleauto.h>
#include <memory>
#include <new>

#include "standins/host/StandinFactory.h"
#include "standins/host/WebPageFetch.h"

namespace host_standins {
namespace {

// {FF049A82-32E5-4266-936D-B99C2812D0F8}
const CLSID kWebBrowserClsid = {0xff049a82, 0x32e5, 0x4266, {0x93, 0x6d, 0xb9, 0x9c, 0x28, 0x12, 0xd0, 0xf8}};
constexpr wchar_t kPageClassName[] = L"TamrelStandinWebPage";
// wParam the load's generation, lParam a FetchedPage the window takes over.
constexpr UINT kMsgLoadDone = WM_APP + 1;
constexpr COLORREF kPageBackground = RGB(0x1E, 0x3A, 0x5F);
constexpr COLORREF kPageText = RGB(0xF4, 0xF4, 0xF4);

CWebBrowserStandin* g_last = nullptr;  // the browser made last, while it exists

bool RegisterPageClass() {
    static ATOM atom = 0;
    if (atom) return true;
    WNDCLASSW wc = {};
    // The title is centred: a page that changes size is painted again as a whole.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once the object is linked
    // Room for one pointer per window, at offset 0: the browser object that PageWndProc reads
    // back.
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = kPageClassName;
    atom = RegisterClassW(&wc);
    return atom != 0;
}

}  // namespace

CWebBrowserStandin::CWebBrowserStandin()
    : EventSource<NoTypeInfoDispatch<RefCounted<IWebBrowserHost, IWidget, IConnectionPointContainer, IConnectionPoint>>>(
          __uuidof(_IWebBrowserHostEvents)) {
    g_last = this;
}

CWebBrowserStandin::~CWebBrowserStandin() {
    m_closed = true;
    // Destroying a std::thread that is still joinable ends the process, so the load is waited for
    // first.
    JoinLoad();
    if (m_hwnd && IsWindow(m_hwnd)) {
        // Clearing the link first keeps the messages sent during DestroyWindow away from an object
        // that is being destroyed.
        SetWindowLongPtrW(m_hwnd, 0, 0);
        DestroyWindow(m_hwnd);
    }
    if (g_last == this) g_last = nullptr;
}

HRESULT STDMETHODCALLTYPE CWebBrowserStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and IDispatch both go through the IWebBrowserHost base, because several bases carry
    // them and COM identity needs one fixed IUnknown pointer.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IWebBrowserHost))) {
        *out = static_cast<IWebBrowserHost*>(this);
    } else if (IsEqualIID(iid, __uuidof(IWidget))) {
        *out = static_cast<IWidget*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CWebBrowserStandin::Navigate(BSTR url) {
    try {
        // Recorded before any check, so the list also holds calls that are refused below, with a
        // null address kept apart from an empty one.
        m_navigations.push_back({url == nullptr, url ? std::wstring(url, SysStringLen(url)) : std::wstring()});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (m_closed || !m_hwnd) return E_UNEXPECTED;
    // Null is refused here too, which the std::wstring built from url below relies on.
    if (!IsFetchableUrl(url)) return E_INVALIDARG;
    // Assigning to a joinable std::thread would end the process. The join blocks the caller until
    // an earlier fetch is over.
    JoinLoad();
    // Makes a result still waiting in the queue outdated: if load 1 has posted but not been
    // handled, m_generation is now 2 and OnLoadDone drops the message carrying 1.
    const UINT generation = ++m_generation;
    const HWND window = m_hwnd;
    try {
        // Captures plain copies and not this, so the worker depends on nothing in the browser
        // object.
        m_load = std::thread([window, generation, address = std::wstring(url)] {
            // The result goes to the page window; when the window is gone, so is the result.
            std::unique_ptr<FetchedPage> page;
            try {
                page.reset(new FetchedPage(FetchPage(address)));
            } catch (...) {
                return;
            }
            // Ownership passes to the message only when the post succeeds; otherwise the
            // unique_ptr frees the page.
            if (PostMessageW(window, kMsgLoadDone, generation, reinterpret_cast<LPARAM>(page.get()))) page.release();
        });
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CWebBrowserStandin::SetOption(long options) {
    m_options = options;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CWebBrowserStandin::Close() {
    m_closed = true;
    // Together with m_closed this turns away a result that was posted before the close. The worker
    // is joined before its target window is destroyed.
    ++m_generation;
    JoinLoad();
    Destroy();
    return S_OK;
}

HWND STDMETHODCALLTYPE CWebBrowserStandin::Create(HWND parent, long id) {
    if (!parent || m_closed) return nullptr;
    // A repeated call returns the existing window and ignores the new parent and id.
    if (m_hwnd && IsWindow(m_hwnd)) return m_hwnd;
    if (!RegisterPageClass()) return nullptr;
    RECT client = {};
    GetClientRect(parent, &client);
    m_hwnd = CreateWindowExW(0, kPageClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                             client.bottom, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd) return nullptr;
    // The object pointer goes in before the window procedure is swapped, so PageWndProc finds it
    // from its first message on; messages during creation go to DefWindowProcW.
    SetWindowLongPtrW(m_hwnd, 0, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWebBrowserStandin::PageWndProc));
    return m_hwnd;
}

BOOL STDMETHODCALLTYPE CWebBrowserStandin::Destroy() {
    if (!m_hwnd || !IsWindow(m_hwnd)) return FALSE;
    return DestroyWindow(m_hwnd);
}

LRESULT CALLBACK CWebBrowserStandin::PageWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CWebBrowserStandin*>(GetWindowLongPtrW(hwnd, 0));
    switch (msg) {
    case kMsgLoadDone: {
        // Taken over before self is tested, so the page is freed even when no browser is linked
        // any more.
        std::unique_ptr<FetchedPage> page(reinterpret_cast<FetchedPage*>(lParam));
        if (self) self->OnLoadDone(static_cast<UINT>(wParam), page.get());
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills the whole client area itself; this
        // avoids flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        if (!self) break;
        // WM_PRINTCLIENT, and a WM_PAINT sent with a device context in wParam, draw into the
        // caller's context without BeginPaint.
        if (msg == WM_PAINT && !wParam) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            self->Paint(dc);
            EndPaint(hwnd, &ps);
        } else {
            self->Paint(reinterpret_cast<HDC>(wParam));
        }
        return 0;
    case WM_NCDESTROY:
        // Also reached when the parent takes its children down, so m_hwnd does not keep a dead
        // handle.
        if (self) self->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, 0, 0);
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CWebBrowserStandin::Paint(HDC dc) const {
    RECT r;
    GetClientRect(m_hwnd, &r);
    HBRUSH fill = CreateSolidBrush(kPageBackground);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    if (m_title.empty()) return;
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"WenQuanYi Micro Hei");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kPageText);
    // Vertical centring works for single-line text only, and DT_NOPREFIX keeps an ampersand in a
    // title visible.
    DrawTextW(dc, m_title.c_str(), static_cast<int>(m_title.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

void CWebBrowserStandin::OnLoadDone(UINT generation, FetchedPage* page) {
    if (m_closed || generation != m_generation || !page) return;
    // A failed load clears the previous title, leaving the plain background.
    m_title = page->loaded ? page->title : std::wstring();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
    const long status = page->loaded ? kBrowserStatusLoaded : kBrowserStatusFailed;
    try {
        // Stored before firing, so a sink that reads StatusEvents already finds this status; if
        // storing fails, no event is fired.
        m_statuses.push_back(status);
    } catch (...) {
        return;
    }
    VARIANT args[3];
    for (VARIANT& v : args) VariantInit(&v);
    args[0].vt = VT_I4;
    args[0].lVal = status;
    args[1].vt = VT_BOOL;
    args[1].boolVal = page->loaded ? VARIANT_TRUE : VARIANT_FALSE;
    args[2].vt = VT_DISPATCH;
    // A borrowed pointer without AddRef: the variants are not cleared afterwards, and hold keeps
    // the object alive during the call.
    args[2].pdispVal = static_cast<IWebBrowserHost*>(this);
    // A sink may release the browser from inside its call.
    CComPtr<IWebBrowserHost> hold(this);
    m_eventSinks.Fire(kDispidBrowserStatus, args, 3);
}

void CWebBrowserStandin::JoinLoad() {
    if (m_load.joinable()) m_load.join();
}

namespace {

StandinFactory<CWebBrowserStandin> g_factory;

}  // namespace

HRESULT RegisterWebBrowserComponent() noexcept {
    return RegisterStandinFactory(kWebBrowserClsid, "WebBrowser", kWebBrowserContract, &g_factory);
}

CWebBrowserStandin* LastWebBrowser() noexcept { return g_last; }

}  // namespace host_standins
