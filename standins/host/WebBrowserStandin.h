#pragma once
// The host's web-browser component ("WebBrowser;1"), one object per instance: its page window
// (made through IWidget as a child of the caller's window) shows the title of the page it
// fetched over WinINet, and each finished load fires the status event (4 loaded, 2 failed) to
// the advised sinks. A load runs on a worker thread and reports back to the page window, so
// the event arrives on the thread that made the window, after Navigate has returned.
#include <windows.h>
#include <ocidl.h>
#include <string>
#include <thread>
#include <vector>

#include "host/IWebBrowserHost.h"
#include "host/IWidget.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/EventSinks.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

struct FetchedPage;

// One Navigate call as the browser received it.
struct BrowserNavigation {
    bool nullAddress;  // the address was a null BSTR
    std::wstring url;
};

class CWebBrowserStandin
    : public EventSource<
          NoTypeInfoDispatch<RefCounted<IWebBrowserHost, IWidget, IConnectionPointContainer, IConnectionPoint>>> {
public:
    CWebBrowserStandin();
    ~CWebBrowserStandin() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    // IWebBrowserHost
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url) override;
    HRESULT STDMETHODCALLTYPE SetOption(long options) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // IWidget: the page window, a child of parent with the control id.
    HWND STDMETHODCALLTYPE Create(HWND parent, long id) override;
    BOOL STDMETHODCALLTYPE Destroy() override;
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hwnd; }

    // What the test or the demo reads.
    const std::vector<BrowserNavigation>& Navigations() const { return m_navigations; }
    const std::vector<long>& StatusEvents() const { return m_statuses; }  // fired, in order
    const std::wstring& PageTitle() const { return m_title; }             // the page shown, empty none
    long Options() const { return m_options; }
    bool IsClosed() const { return m_closed; }

private:
    static LRESULT CALLBACK PageWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    void OnLoadDone(UINT generation, FetchedPage* page);
    void JoinLoad();

    HWND m_hwnd = nullptr;                      // the page window, owned by its parent's tree
    std::thread m_load;                         // the running or finished load, joined before the next
    UINT m_generation = 0;                      // counts loads; a result of an older one is dropped
    std::vector<BrowserNavigation> m_navigations;
    std::vector<long> m_statuses;
    std::wstring m_title;
    long m_options = 0;                         // as SetOption gave them
    bool m_closed = false;                      // Close was called: no more loads
};

// Makes "WebBrowser;1" creatable through the running host's registrar.
HRESULT RegisterWebBrowserComponent() noexcept;
// The browser created last that still exists, or null; borrowed.
CWebBrowserStandin* LastWebBrowser() noexcept;

}  // namespace host_standins
