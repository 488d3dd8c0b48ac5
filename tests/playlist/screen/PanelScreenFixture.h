#pragma once
// The side panel as the host shows it, on the real display: the playlist host, the stand-in
// catalogue (watch records over weeks, favourites, local files, live TV with guides, a cloud
// tree) and panels made under the fixture's frame the way the host's container makes them.
// Pictures are read back from the screen.
#include <windows.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ComPtr.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/PassportStandin.h"
#include "standins/host/PlayListCatalogue.h"
#include "standins/host/ScriptObjectStandin.h"
#include "standins/host/SidePanelPageStandin.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "testsupport/ScreenPicture.h"

namespace playlist_screen_tests {

// A panel object with its window, as the host's container holds it.
struct Panel {
    CComPtr<CPlayListWnd> object;
    HWND hwnd = nullptr;
    CReportCtrl3* ctrl() const { return object ? object->GetReportCtrl() : nullptr; }
};

class PanelOnScreen : public playlist_tests::PlayListFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new panel made through IWidget under parent (the fixture's frame when null) and
    // placed over rect; the returned panel owns its object's reference.
    Panel MakePanel(const RECT& rect, HWND parent = nullptr);
    // The panel's window goes through IWidget, then its object, as the host's container lets
    // go of them.
    static void DestroyPanel(Panel& panel);

    // A list shown through the host's interface as the host's script does, sorted, with
    // whatever the stand-ins answer later delivered.
    void ShowList(long filterType, long sortType);
    // Until the stand-ins have delivered every posted answer.
    bool Settled(DWORD timeoutMs = 5000);

    // The stand-ins keep every usage key and script call they are sent; cycles that count the
    // heap start each with empty records.
    void ForgetWhatTheHostRecorded();

    // The mouse off every window, and on a point of a window's client area.
    static void ParkMouse();
    static void MouseAt(HWND window, POINT client);
    // A press and a release of the left button where the mouse is, as a user's.
    static void ClickHere();

    // The display over the panel's rows once it shows their own picture (the scroll bars in
    // the control's frame aside); the test fails, and saves both pictures under stem in the
    // program's folder, when it does not within the timeout.
    testing_support::Picture ShownAsPainted(const Panel& panel, const wchar_t* stem);

    // The client rectangle of a row of the panel's control, or an empty one when the row is
    // not laid out.
    static RECT RowRect(const Panel& panel, HRPTITEM row);
    // A point of the row (control client coordinates) where the panel's hit test finds part;
    // false when no point of the row's middle lines has it.
    static bool FindPart(const Panel& panel, HRPTITEM row, long part, POINT* at);
    // The first top-level row that has children, null none.
    static HRPTITEM FirstParentRow(const Panel& panel);
    // The recent list by watch date, with the first group's first programme opened and scrolled
    // into view: that row, or null when a step fails.
    HRPTITEM ShowOpenedProgramme(const Panel& panel);

    testing_support::TempDir m_catalogueFolder;
    host_standins::PlayListCatalogue m_catalogue;
    CComPtr<host_standins::CPassportStandin> m_passport;
    std::shared_ptr<host_standins::SidePanelPageState> m_page;
    CComPtr<host_standins::CScriptObjectStandin> m_pageObject;
    CComPtr<IPlayListHost> m_host;
};

}  // namespace playlist_screen_tests
