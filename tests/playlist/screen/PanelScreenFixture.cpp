#include "tests/playlist/screen/PanelScreenFixture.h"

#include "host/IWidget.h"
#include "module/HostServices.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/CloudStandins.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/host/StatisticsStandin.h"

namespace playlist_screen_tests {

using testing_support::Picture;
using testing_support::PictureDifference;

void PanelOnScreen::SetUp() {
    playlist_tests::PlayListFixture::SetUp();
    // The fixture's own window was made before the host existed; the panels here link to it.
    m_wnd.reset();
    const std::wstring skin = testing_support::ExeDir() + L"\\..\\skins\\default";
    ASSERT_EQ(S_OK, host_standins::RegisterSkinManager(skin.c_str()));
    host_standins::PlayListCatalogueOptions options;
    options.folder = m_catalogueFolder.path();
    ASSERT_EQ(S_OK, host_standins::InstallPlayListCatalogue(options, &m_catalogue));
    m_passport = host_standins::InstallPassport();
    m_pageObject = host_standins::InstallSidePanelPage(&m_page);
    ASSERT_TRUE(m_passport && m_pageObject);
    // This raw pointer is only a way to the interface: the reference the fixture keeps is the one
    // QueryInterface puts in m_host, and TearDown gives it up.
    CComObjectCached<CPlayListHost>* object = nullptr;
    ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&object));
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IPlayListHost, reinterpret_cast<void**>(&m_host)));
    ParkMouse();
}

void PanelOnScreen::TearDown() {
    Settled();
    // As at the host's shutdown: the service manager drops the host's registration first.
    UnregisterHostService(kPlayListHostContract);
    m_host.Release();
    m_pageObject.Release();
    m_passport.Release();
    playlist_tests::PlayListFixture::TearDown();
}

Panel PanelOnScreen::MakePanel(const RECT& rect, HWND parent) {
    Panel panel;
    // Attach takes over the reference CreateObject returns without adding one, so the panel's
    // Release balances it.
    panel.object.Attach(CPlayListWnd::CreateObject());
    EXPECT_TRUE(panel.object);
    if (!panel.object) return panel;
    // As the host's container embeds it: through IWidget, then placed.
    CComPtr<IWidget> widget;
    EXPECT_EQ(S_OK, panel.object->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&widget)));
    // A step that fails returns the panel as far as it got, so the caller has to look at the parts
    // it needs before using them.
    if (!widget) return panel;
    panel.hwnd = widget->Create(parent ? parent : m_frame.hwnd(), 0);
    EXPECT_NE(nullptr, panel.hwnd);
    if (!panel.hwnd) return panel;
    SetWindowPos(panel.hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_NE(nullptr, panel.ctrl());
    return panel;
}

// Works on a panel that is already gone: without an object no widget is found and nothing is
// destroyed twice. PanelMenu relies on this when its page destroys the panel before TearDown does.
void PanelOnScreen::DestroyPanel(Panel& panel) {
    CComPtr<IWidget> widget;
    if (panel.object) panel.object->QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&widget));
    if (widget) widget->Destroy();
    // The local widget pointer still holds a reference here, so the object lives at least until
    // this function returns.
    panel.hwnd = nullptr;
    panel.object.Release();
}

void PanelOnScreen::ShowList(long filterType, long sortType) {
    ASSERT_EQ(S_OK, m_host->ForceFilterList(filterType));
    ASSERT_EQ(S_OK, m_host->SortListEx(filterType, sortType));
    EXPECT_TRUE(Settled());
}

bool PanelOnScreen::Settled(DWORD timeoutMs) {
    host_standins::CRecordServiceStandin* records = host_standins::InstalledRecordService();
    // A record service that is not installed counts as idle. The lambda is asked again as messages
    // are pumped, because delivering one answer can post another.
    return testing_support::PumpUntil(
        [&] { return m_manager->eventsInFlight() == 0 && (!records || records->eventsInFlight() == 0); }, timeoutMs);
}

void PanelOnScreen::ForgetWhatTheHostRecorded() {
    m_statistics = host_standins::InstallStatistics();
    m_mainWindow->ClearCalls();
}

void PanelOnScreen::ParkMouse() {
    // The last pixel is one less than the screen size: on a 1920 by 1080 display the mouse goes to
    // (1919, 1079).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    testing_support::PumpMessagesFor(30);
}

void PanelOnScreen::MouseAt(HWND window, POINT client) {
    ClientToScreen(window, &client);
    SetCursorPos(client.x, client.y);
    testing_support::PumpMessagesFor(30);
}

void PanelOnScreen::ClickHere() {
    // No position is given, so the click lands where the cursor already is; call MouseAt first.
    // Pumping between press and release lets the window handle the press before the release
    // arrives.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(input));
    testing_support::PumpMessagesFor(30);
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
    testing_support::PumpMessagesFor(50);
}

Picture PanelOnScreen::ShownAsPainted(const Panel& panel, const wchar_t* stem) {
    PictureDifference difference;
    Picture screen, own;
    if (!panel.ctrl()) {
        ADD_FAILURE() << "the panel has no row control";
        return screen;
    }
    const HWND window = *panel.ctrl();
    const HRESULT hr = testing_support::WaitScreenShowsWindow(window, 8, 3000, &difference, &screen, &own);
    EXPECT_EQ(S_OK, hr) << difference.Describe();
    // The pictures are saved only for a mismatch, with the same tolerance of 8 as the comparison,
    // so the files show the differences that failed the test.
    if (hr != S_OK) testing_support::SaveComparison(own, screen, 8, testing_support::ExeDir() + L"\\" + stem);
    return screen;
}

RECT PanelOnScreen::RowRect(const Panel& panel, HRPTITEM row) {
    RECT rect{};
    CReportCtrl3* ctrl = panel.ctrl();
    if (!ctrl || !row) return rect;
    // The model looks up rectangles by index, not by handle. The rectangle is emptied on failure
    // so that callers can rely on IsRectEmpty.
    if (!ctrl->Model().GetItemRect(ctrl->Model().GetItemIndex(row), 0, &rect, 0)) SetRectEmpty(&rect);
    return rect;
}

bool PanelOnScreen::FindPart(const Panel& panel, HRPTITEM row, long part, POINT* at) {
    const RECT r = RowRect(panel, row);
    if (IsRectEmpty(&r)) return false;
    // Three lines are tried because a part may not reach the middle. A row from 100 to 127 is
    // scanned at y 113, 109 and 118, pixel by pixel from the left, and the first point that
    // matches both row and part is returned.
    for (int y : {(r.top + r.bottom) / 2, r.top + (r.bottom - r.top) / 3, r.bottom - (r.bottom - r.top) / 3}) {
        for (int x = r.left; x < r.right; ++x) {
            RPTHITTESTINFO hit;
            hit.pt = {x, y};
            panel.ctrl()->Model().HitTest(&hit);
            if (hit.item == row && hit.part == part) {
                *at = {x, y};
                return true;
            }
        }
    }
    return false;
}

HRPTITEM PanelOnScreen::FirstParentRow(const Panel& panel) {
    CReportCtrl3* ctrl = panel.ctrl();
    if (!ctrl) return nullptr;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM r = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT))
        if (model.ItemHasChildren(r)) return r;
    return nullptr;
}

HRPTITEM PanelOnScreen::ShowOpenedProgramme(const Panel& panel) {
    if (!panel.ctrl()) return nullptr;
    ShowList(0, 0);  // the recent list, by watch date
    CReportModel& model = panel.ctrl()->Model();
    const HRPTITEM group = FirstParentRow(panel);
    const HRPTITEM row = group ? model.GetNextItem(group, RPTGN_CHILD) : nullptr;
    if (!row) return nullptr;
    panel.object->ExpandItem(panel.ctrl(), row, 1, false);
    if (!Settled()) return nullptr;
    // The index is looked up only now, after the opened row's answers are in, since the scrolling
    // should start from the finished list.
    model.EnsureVisible(model.GetItemIndex(row), FALSE);
    return row;
}

}  // namespace playlist_screen_tests
