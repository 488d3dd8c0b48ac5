#pragma once
// The search list component as the host meets it: loaded from tamrel.dll, created by its
// contract id and embedded in a parent window, beside the main window, channel manager and
// statistics stand-ins and a channel catalogue of the test's own.
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IWidget.h"
#include "platform/ComPtr.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/StatisticsStandin.h"
#include "tamrel.h"
#include "testsupport/MessageRecorder.h"

namespace searchlist_tests {

// One "setSearchEditInputChange" call: the text and whether it stands for the user's choice.
struct EditText {
    std::wstring text;
    bool chosen;
    bool operator==(const EditText& o) const { return text == o.text && chosen == o.chosen; }
};
std::ostream& operator<<(std::ostream& os, const EditText& e);

class SearchListFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new QelSearchList by its contract id, its window a child of the test's parent.
    void Embed();
    // Adds one catalogue channel; with vt 21, programme types 1 to 3 can be dropped.
    static void AddChannel(long id, const std::wstring& name, long programType = 0, long vt = 0);
    // Adds catalogue channels named prefix01, prefix02 ... with ids from firstId.
    static void AddChannels(const std::wstring& prefix, int count, long firstId = 1);
    // SearchKeySL, then messages until the answer's rows are there.
    void SearchAndWait(const wchar_t* keyword, long rows);
    long Count();
    long Index();
    std::wstring Name();
    std::vector<EditText> EditTexts() const;
    // The flags "showSearchDetail" was called with, in order.
    std::vector<bool> DetailFlags() const;
    // The arguments "ShowSearchWindow" was called with (-1 or 0), in order.
    std::vector<int> ShowCalls() const;
    int Rows() const { return static_cast<int>(SendMessageW(m_hwnd, LVM_GETITEMCOUNT, 0, 0)); }

    testing_support::TestParentWindow m_parent{400, 400};
    CComPtr<host_standins::CMainWindowStandin> m_window;
    CComPtr<host_standins::CStatisticsStandin> m_statistics;
    host_standins::CChannelManagerStandin* m_manager = nullptr;  // the factory's, alive while the host runs
    CComPtr<IQelSearchList> m_list;
    CComPtr<IWidget> m_widget;
    HWND m_hwnd = nullptr;  // the list's window, owned by the component
};

}  // namespace searchlist_tests
