#pragma once
// A playlist window over stand-in data: a parent frame of the test's own, the playlist window
// created as its child with its row control, and the host's stand-in services registered
// (channel manager factory and channel manager, statistics, main window, DLNA service).
// The playlist test programs share it.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "platform/ComPtr.h"
#include "platform/WindowImpl.h"
#include "playlist/PlayListWnd.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/DlnaServiceStandin.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/StatisticsStandin.h"
#include "testsupport/MessageRecorder.h"
#include "tests/support/TestSupport.h"

namespace playlist_tests {

// The fixture's reference on its window object: reset adopts a new object's reference (or
// lets go of the window), get borrows it.
class PlayListWndRef : public CComPtr<CPlayListWnd> {
public:
    CPlayListWnd* get() const noexcept { return p; }
    void reset(CPlayListWnd* adopted = nullptr) noexcept { Attach(adopted); }
};

class PlayListFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window over the frame (the one SetUp made goes first).
    void RecreateWindow();
    // The window's row control; fails the test when there is none.
    CReportCtrl3& Ctrl();
    CReportModel& Model() { return Ctrl().Model(); }

    // The rows as text: each row's title, its children in braces, siblings separated by
    // commas ("Today{A{1,2},B},Earlier{C}").
    std::wstring Tree(HRPTITEM parent = RPTI_ROOT);
    // A row by its path of titles from the root ("Today/A/2"); null when there is none.
    HRPTITEM RowAt(const std::wstring& path);
    std::wstring Title(HRPTITEM row);
    UINT State(HRPTITEM row) { return CPlayListUtils::GetRowState(&Ctrl(), row); }
    int Level(HRPTITEM row) { return CPlayListUtils::GetItemLevel(&Ctrl(), row); }
    UINT Key(HRPTITEM row);
    // A node-less row (a group or another kind) for building trees by hand.
    HRPTITEM AddKindRow(HRPTITEM parent, long kind, const wchar_t* title);

    // The references held on object besides the caller's (COM counts as the stand-ins report them).
    static ULONG RefCount(IUnknown* object);

    // The data folder the window keeps its mark files in: one per test, so programs running
    // side by side in one prefix never read or delete each other's marks.
    testing_support::TempDir m_dataFolder;
    testing_support::TestParentWindow m_frame{320, 600};
    PlayListWndRef m_wnd;
    CComPtr<host_standins::CMainWindowStandin> m_mainWindow;
    CComPtr<host_standins::CStatisticsStandin> m_statistics;
    CComPtr<host_standins::CDlnaServiceStandin> m_dlna;
    host_standins::CChannelManagerStandin* m_manager = nullptr;  // the factory's, alive while the host runs
};

}  // namespace playlist_tests
