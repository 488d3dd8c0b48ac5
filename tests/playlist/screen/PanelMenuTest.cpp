// The context menu on the real display: a right click on a row makes the host's page show
// its menu over the panel, and what the person picks there is done; a page that destroys the
// panel while its menu is open leaves nothing half done.
#include <windows.h>

#include <gtest/gtest.h>

#include "standins/common/ClipboardText.h"
#include "standins/host/PlayListMenuStandin.h"
#include "tests/playlist/screen/PanelScreenFixture.h"

namespace playlist_screen_tests {
namespace {

using host_standins::CPlayListMenuStandin;
using host_standins::PlayListMenuShown;
using testing_support::Picture;

constexpr long kRecent = 0, kByWatchDate = 0;
constexpr long kCopyPlayLink = 10;
constexpr RECT kPanelRect{0, 0, 300, 500};

void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

class PanelMenu : public PanelOnScreen {
protected:
    void SetUp() override {
        PanelOnScreen::SetUp();
        m_menu.Attach(new CPlayListMenuStandin());
        m_panel = MakePanel(kPanelRect);
        ASSERT_TRUE(m_panel.ctrl());
        ASSERT_EQ(S_OK, m_menu->Connect(static_cast<IRecentPlayList*>(m_panel.object)));
        ShowList(kRecent, kByWatchDate);
    }
    void TearDown() override {
        m_menu->Disconnect();
        DestroyPanel(m_panel);
        m_menu.Release();
        PanelOnScreen::TearDown();
    }
    // A person's right click in the middle of the row with this title.
    void RightClick(const wchar_t* title) {
        const HRPTITEM row = Find(RPTI_ROOT, title);
        ASSERT_NE(nullptr, row) << "no row " << testing::PrintToString(std::wstring(title));
        const RECT r = RowRect(m_panel, row);
        MouseAt(*m_panel.ctrl(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        SendInput(1, &input, sizeof(input));
        testing_support::PumpMessagesFor(30);
        input.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(1, &input, sizeof(input));
        testing_support::PumpUntil([&] { return !m_menu->menus().empty(); }, 3000);
        ParkMouse();
    }
    HRPTITEM Find(HRPTITEM parent, const std::wstring& title) {
        CReportModel& model = m_panel.ctrl()->Model();
        for (HRPTITEM r = model.GetNextItem(parent, RPTGN_CHILD); r; r = model.GetNextItem(r, RPTGN_NEXT)) {
            if (model.GetItemText(model.GetItemIndex(r), 0) == title) return r;
            if (HRPTITEM below = Find(r, title)) return below;
        }
        return nullptr;
    }

    CComPtr<CPlayListMenuStandin> m_menu;
    Panel m_panel;
};

TEST_F(PanelMenu, ARightClickShowsTheMenuOverThePanelAndThePickIsDone) {
    EmptyTheClipboard();
    Picture withMenu;
    RECT popupRect{};
    m_menu->SetPerson([&](const PlayListMenuShown& menu) {
        EXPECT_NE(nullptr, menu.popup);
        if (menu.popup) {
            GetWindowRect(menu.popup, &popupRect);
            EXPECT_EQ(S_OK, testing_support::ReadScreenSettled(popupRect, &withMenu));
        }
        return menu.Entry(kCopyPlayLink) ? kCopyPlayLink : -1L;
    });
    RightClick(L"The Long Voyage");
    ASSERT_EQ(1u, m_menu->menus().size()) << "one right click, one menu";
    const PlayListMenuShown& menu = m_menu->menus().front();
    ASSERT_NE(nullptr, menu.Entry(kCopyPlayLink)) << "a programme offers its play link";
    EXPECT_EQ(nullptr, menu.Entry(14)) << "only the cloud list offers a refresh";
    // The menu was on the display where the person clicked, and showed its entries.
    POINT click{};
    GetCursorPos(&click);
    ASSERT_GT(withMenu.width, 20);
    ASSERT_GT(withMenu.height, static_cast<int>(menu.entries.size()) * 10);
    const RECT all{0, 0, withMenu.width, withMenu.height};
    const DWORD corner = withMenu.at(withMenu.width / 2, withMenu.height / 2) & 0xFFFFFF;
    EXPECT_LT(testing_support::CountPixelsNear(withMenu, all, corner, 8), withMenu.width * withMenu.height)
        << "the menu shows its entries' texts";
    // The pick reached the panel: the link is on the clipboard as Unicode text.
    ASSERT_EQ(1u, m_menu->commandResults().size());
    EXPECT_EQ(S_OK, m_menu->commandResults().front());
    const std::wstring link = host_standins::ReadClipboardText();
    EXPECT_EQ(0u, link.find(L"vyro://")) << testing::PrintToString(link);
    // Closed, the menu leaves the panel as it paints itself.
    ShownAsPainted(m_panel, L"playlist-screen-after-menu");
}

TEST_F(PanelMenu, ThePageDestroysThePanelWhileItsMenuIsOpen) {
    EmptyTheClipboard();
    const HWND hwnd = m_panel.hwnd;
    m_menu->SetPerson([&](const PlayListMenuShown& menu) {
        // The host's page closes the side panel and lets go of its events, then the
        // person's pick arrives.
        m_menu->Disconnect();
        DestroyPanel(m_panel);
        return menu.Entry(kCopyPlayLink) ? kCopyPlayLink : -1L;
    });
    RightClick(L"The Long Voyage");
    ASSERT_EQ(1u, m_menu->menus().size());
    EXPECT_EQ(nullptr, m_panel.hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(Settled());
    // The host has no panel left to run the pick on: nothing is copied, nothing breaks.
    for (HRESULT hr : m_menu->commandResults()) EXPECT_TRUE(SUCCEEDED(hr));
    EXPECT_EQ(L"", host_standins::ReadClipboardText());
    long rows = -3;
    EXPECT_EQ(S_OK, m_host->GetItemCounts(&rows));
    EXPECT_EQ(-3, rows);
}

}  // namespace
}  // namespace playlist_screen_tests
