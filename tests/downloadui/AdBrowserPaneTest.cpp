// The download window's advertisement pane: the page fetched from the loopback server by the
// host's web browser, the strip that opens above the lists once per loaded page and closes
// after a failed one, the "ads allowed" condition of the passport, and addresses that do not
// work.
#include "downloadui/AdBrowserWnd.h"
#include "graphics/SkinXml.h"
#include "standins/host/WebBrowserStandin.h"
#include "tests/downloadui/DownloadWindowFixture.h"
#include "testsupport/ResourceCounters.h"
#include "tests/support/TraceLines.h"

namespace {

using host_standins::CWebBrowserStandin;
using host_standins::LastWebBrowser;
using testing_support::TraceLines;

constexpr DWORD kLoadTimeoutMs = 10000;
constexpr int kStripHeight = 60;  // the default skin's "adwnd"
const wchar_t kAdTitle[] = L"本周热播：纪录片《山河》全集上线";

// Where a child window lies in the download window.
RECT RectIn(HWND window, HWND child) {
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool HasStyle(HWND window, DWORD style) { return (GetWindowLongW(window, GWL_STYLE) & style) == style; }

class AdPane : public DownloadWindow {
protected:
    void SetUp() override {
        DownloadWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(S_OK, host_standins::RegisterWebBrowserComponent());
        ASSERT_NE(0, kyvod_test::LoopbackPort()) << "the loopback server does not run";
    }

    CAdBrowserWnd* Pane() const { return m_host->GetAdPane(); }
    RECT ListRect() const { return RectIn(m_window, GetDlgItem(m_window, kIdDownloadingList)); }
    RECT ButtonRect() const { return RectIn(m_window, ButtonWindow(kBtnBegin)); }
    // The strip as the user sees it: the pane shown and the toolbar and lists below it, or
    // the pane hidden and the toolbar at the top.
    void ExpectStrip(bool open) const {
        const int top = open ? kStripHeight : 0;
        const RECT list = ListRect();
        EXPECT_EQ(top + 40, list.top);
        EXPECT_EQ(440, list.bottom) << "the list does not reach the window's foot";
        EXPECT_EQ(top + 8, ButtonRect().top);
        EXPECT_EQ(open, HasStyle(Pane()->m_hWnd, WS_VISIBLE));
        EXPECT_EQ(open, m_host->IsAdStripOpen());
    }
    // Pumps until the browser reported count statuses; false at the timeout.
    static bool WaitForStatuses(CWebBrowserStandin* browser, size_t count) {
        return testing_support::PumpUntil([&] { return browser->StatusEvents().size() >= count; }, kLoadTimeoutMs);
    }
    // Asks the window for the page and waits for its status; false when none came.
    bool LoadAd(const std::wstring& url, HRESULT expected = S_OK) {
        CWebBrowserStandin* browser = LastWebBrowser();
        const size_t before = browser ? browser->StatusEvents().size() : 0;
        EXPECT_EQ(expected, m_host->RequestAdUrl(CComBSTR(url.c_str())));
        return browser && WaitForStatuses(browser, before + 1);
    }
};

TEST_F(AdPane, TheStripOpensOnceForTwoLoadedPagesAndTheListsStayPut) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Pane() && Pane()->m_hWnd);
    CWebBrowserStandin* browser = LastWebBrowser();
    ASSERT_TRUE(browser && Pane()->HasBrowser());
    EXPECT_EQ(Pane()->m_hWnd, GetParent(browser->GetHwnd())) << "the page window is not the pane's child";
    EXPECT_EQ(kIdAdBrowserPage, GetDlgCtrlID(browser->GetHwnd()));
    EXPECT_TRUE(browser->Navigations().empty()) << "the page loaded before anyone asked for it";
    // Closed until a page has loaded, though the skin lays the window out with the strip open.
    ExpectStrip(false);

    const std::wstring url = kyvod_test::LoopbackUrl(L"ad.html");
    ASSERT_TRUE(LoadAd(url));
    EXPECT_EQ(kBrowserStatusLoaded, browser->StatusEvents().back());
    EXPECT_EQ(kAdTitle, browser->PageTitle()) << "the page did not come from the loopback server";
    ExpectStrip(true);
    const RECT pane = RectIn(m_window, Pane()->m_hWnd), page = RectIn(m_window, browser->GetHwnd());
    EXPECT_EQ(0, pane.top);
    EXPECT_EQ(kStripHeight, pane.bottom);
    EXPECT_EQ(820, pane.right - pane.left);
    EXPECT_TRUE(EqualRect(&pane, &page)) << "the page does not fill the pane";

    // The second page (an empty address loads the last one again) finds the strip open.
    ASSERT_TRUE(LoadAd(L""));
    ASSERT_EQ(2u, browser->Navigations().size());
    EXPECT_EQ(url, browser->Navigations()[1].url);
    EXPECT_EQ(kBrowserStatusLoaded, browser->StatusEvents().back());
    ExpectStrip(true);

    // What the user sees: the page's banner above the toolbar.
    testing_support::Picture picture;
    ASSERT_EQ(S_OK, testing_support::PaintWindowPicture(m_window, &picture));
    EXPECT_EQ(0xFF1E3A5Fu, picture.at(5, 5)) << "the banner is not painted at the top";
    testing_support::SavePicture(picture, testing_support::ExeDir() + L"\\adpane-open.png");
}

TEST_F(AdPane, TheStripStaysClosedWhileAdsAreNotAllowed) {
    const std::wstring url = kyvod_test::LoopbackUrl(L"ad.html");
    {
        SCOPED_TRACE("a VIP user from the start");
        m_passport->SetLoggedIn(true);
        m_passport->SetVip(true);
        ASSERT_TRUE(Open());
        EXPECT_FALSE(m_host->IsAdAllowed());
        EXPECT_EQ(S_FALSE, m_host->RequestAdUrl(CComBSTR(url.c_str())));
        EXPECT_TRUE(LastWebBrowser()->Navigations().empty()) << "a VIP user's window loaded an advertisement";
        ExpectStrip(false);
        // Logging out asks for the last page again; this skin named none, so the browser gets a
        // null address and refuses it.
        m_passport->Logout();
        EXPECT_TRUE(m_host->IsAdAllowed());
        ASSERT_EQ(1u, LastWebBrowser()->Navigations().size());
        EXPECT_TRUE(LastWebBrowser()->Navigations()[0].nullAddress);
        ExpectStrip(false);
        Close();
    }
    {
        SCOPED_TRACE("a VIP user logs in while the page loads");
        m_passport->SetLoggedIn(false);
        ASSERT_TRUE(Open());
        CWebBrowserStandin* browser = LastWebBrowser();
        ASSERT_EQ(S_OK, m_host->RequestAdUrl(CComBSTR(url.c_str())));
        m_passport->Login(L"vip", true);
        ASSERT_TRUE(WaitForStatuses(browser, 1));
        EXPECT_EQ(kBrowserStatusLoaded, browser->StatusEvents().back());
        EXPECT_FALSE(m_host->IsAdAllowed());
        ExpectStrip(false);
        // After the VIP user leaves, the strip opens with the page loaded again.
        m_passport->Logout();
        ASSERT_TRUE(WaitForStatuses(browser, 2));
        EXPECT_EQ(url, browser->Navigations().back().url);
        ExpectStrip(true);
        // A VIP login closes an open strip.
        m_passport->Login(L"vip", true);
        ExpectStrip(false);
    }
}

TEST_F(AdPane, BadOrMissingAddressesFailClearlyAndLog) {
    ASSERT_TRUE(Open());
    CWebBrowserStandin* browser = LastWebBrowser();
    ASSERT_TRUE(browser);
    const struct {
        const char* name;
        std::wstring url;
    } refused[] = {
        {"no address ever given", L""},
        {"not an address", L"not an address"},
        {"a scheme the browser does not fetch", L"file:///C:/windows/win.ini"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        TraceLines log;
        EXPECT_EQ(S_FALSE, m_host->RequestAdUrl(CComBSTR(c.url.c_str())));
        EXPECT_TRUE(log.Has({L"[DownloadHost]the browser refused the address"}));
        ExpectStrip(false);
    }
    EXPECT_TRUE(browser->StatusEvents().empty());

    // A page the server does not have: accepted, then reported as failed; an open strip closes.
    ASSERT_TRUE(LoadAd(kyvod_test::LoopbackUrl(L"ad.html")));
    ExpectStrip(true);
    TraceLines log;
    ASSERT_TRUE(LoadAd(kyvod_test::LoopbackUrl(L"no-such-ad.html")));
    EXPECT_EQ(kBrowserStatusFailed, browser->StatusEvents().back());
    EXPECT_TRUE(log.Has({L"[DownloadHost]advertisement page status 2"}));
    EXPECT_TRUE(browser->PageTitle().empty());
    ExpectStrip(false);
    // A second failure finds it closed: nothing moves up past the top.
    ASSERT_TRUE(LoadAd(kyvod_test::LoopbackUrl(L"no-such-ad.html")));
    ExpectStrip(false);
}

TEST_F(AdPane, TheSkinElementSetsVisibilitySizeAndAddress) {
    ASSERT_TRUE(Open());
    CAdBrowserWnd* pane = Pane();
    ASSERT_TRUE(pane && pane->m_hWnd);
    const std::string url = Utf8(kyvod_test::LoopbackUrl(L"ad.html"));
    const struct {
        const char* xml;
        bool visible;
        SIZE size;  // of the pane's window afterwards
    } cases[] = {
        {"<adwnd width='300' height='50' visible='FALSE'/>", false, {300, 50}},
        {"<adwnd width='300' height='50' visible='no'/>", true, {300, 50}},
        {"<adwnd width='0' height='0' visible='true'/>", true, {300, 50}},  // size left to the layout
        {"<adwnd width='200' height='0' visible='false'/>", false, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        ASSERT_TRUE(SkinXmlParse(doc, c.xml, L"case"));
        pane->LoadXml(doc.RootElement());
        EXPECT_EQ(c.visible, HasStyle(pane->m_hWnd, WS_VISIBLE));
        RECT r;
        GetWindowRect(pane->m_hWnd, &r);
        EXPECT_EQ(c.size.cx, r.right - r.left);
        EXPECT_EQ(c.size.cy, r.bottom - r.top);
    }
    // The address is kept and the browser's options set; nothing loads until asked.
    CWebBrowserStandin* browser = LastWebBrowser();
    TiXmlDocument doc;
    ASSERT_TRUE(SkinXmlParse(doc, ("<adwnd height='60' url='" + url + "'/>").c_str(), L"url"));
    pane->LoadXml(doc.RootElement());
    EXPECT_EQ(kyvod_test::LoopbackUrl(L"ad.html"), pane->GetUrl());
    EXPECT_EQ(-1, browser->Options());
    EXPECT_TRUE(browser->Navigations().empty());
    ASSERT_TRUE(LoadAd(L""));
    EXPECT_EQ(kAdTitle, browser->PageTitle());
}

TEST_F(AdPane, ANewSkinKeepsTheStripAsItWas) {
    ASSERT_TRUE(Open());
    TempDir other;
    const std::wstring folder = SkinVariant(other, [](std::string text) { return text; });
    {
        SCOPED_TRACE("closed");
        ASSERT_EQ(S_OK, ChangeSkin(folder.c_str()));
        kyvod_test::PumpPending();
        ExpectStrip(false);
    }
    {
        SCOPED_TRACE("open");
        ASSERT_TRUE(LoadAd(kyvod_test::LoopbackUrl(L"ad.html")));
        ASSERT_EQ(S_OK, ChangeSkin(folder.c_str()));
        kyvod_test::PumpPending();
        ExpectStrip(true);
        // The pane of the new tree follows the browser as before.
        ASSERT_TRUE(LoadAd(L""));
        ExpectStrip(true);
    }
}

TEST_F(AdPane, TheBrowserGoesWithThePaneWindow) {
    ASSERT_TRUE(Open());
    CComPtr<IWebBrowserHost> browser(LastWebBrowser());
    ASSERT_TRUE(browser);
    ASSERT_EQ(1u, LastWebBrowser()->sinkCount());
    Close();
    EXPECT_TRUE(LastWebBrowser()->IsClosed());
    EXPECT_EQ(0u, LastWebBrowser()->sinkCount()) << "the browser still calls a pane that is gone";
    EXPECT_EQ(nullptr, LastWebBrowser()->GetHwnd());
    browser.Release();
    EXPECT_EQ(nullptr, LastWebBrowser()) << "a reference to the browser was kept";
}

// Without the host's web browser the pane is an empty window and asking for a page fails.
class AdPaneWithoutBrowser : public DownloadWindow {};

TEST_F(AdPaneWithoutBrowser, RequestsFailAndTheStripStaysClosed) {
    TraceLines log;
    ASSERT_TRUE(Open());
    CAdBrowserWnd* pane = m_host->GetAdPane();
    ASSERT_TRUE(pane && pane->m_hWnd);
    EXPECT_FALSE(pane->HasBrowser());
    EXPECT_TRUE(log.Has({L"[DownloadHost]no web browser for the advertisement pane"}));
    EXPECT_EQ(S_FALSE, m_host->RequestAdUrl(CComBSTR(kyvod_test::LoopbackUrl(L"ad.html").c_str())));
    EXPECT_TRUE(log.Has({L"[DownloadHost]Request again.url:", L"ad.html"}));
    EXPECT_FALSE(m_host->IsAdStripOpen());
    // A stray status with no browser to send it changes nothing either way it comes.
    EXPECT_EQ(S_OK, pane->OnBrowserEvent(kBrowserStatusFailed, VARIANT_FALSE, nullptr));
    EXPECT_FALSE(m_host->IsAdStripOpen());
    CAdBrowserWnd orphan(nullptr);
    EXPECT_EQ(S_FALSE, orphan.OnBrowserEvent(kBrowserStatusLoaded, VARIANT_TRUE, nullptr));
}

// Every window opened with its strip showing a loaded page and closed again under one frame
// gives back the pane, the host's browser and its page window, and the memory behind them.
TEST_F(AdPane, OpeningAWindowWithItsStripAndClosingItLeavesNothingBehind) {
    const std::wstring url = kyvod_test::LoopbackUrl(L"ad.html");
    const testing_support::ResourceGrowth growth = testing_support::MeasureCycles(
        [&] {
            ASSERT_TRUE(Open());
            ASSERT_TRUE(LoadAd(url));
            ASSERT_TRUE(m_host->IsAdStripOpen());
            UpdateWindow(m_window);
            Close();
        },
        3, 30);
    EXPECT_EQ("", growth.Leaks());
}

}  // namespace

namespace {

TEST_F(AdPane, TheWholePageIsRepaintedWhenTheFrameGrows) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(LoadAd(kyvod_test::LoopbackUrl(L"ad.html")));
    HWND page = LastWebBrowser()->GetHwnd();
    ASSERT_TRUE(page && IsWindowVisible(page));
    // Everything painted, then the frame grows as a user drags its corner.
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT before = {};
    GetClientRect(page, &before);
    SetWindowPos(m_window, nullptr, 0, 0, 860, 440, SWP_NOZORDER | SWP_NOMOVE);
    RECT after = {}, update = {};
    GetClientRect(page, &after);
    ASSERT_GT(after.right, before.right) << "the page follows the frame";
    // The title is centred: the part that was shown moves too, so all of it is painted again.
    ASSERT_TRUE(GetUpdateRect(page, &update, FALSE));
    EXPECT_TRUE(EqualRect(&after, &update)) << update.left << "," << update.top << "-" << update.right << ","
                                             << update.bottom;
}

}  // namespace
