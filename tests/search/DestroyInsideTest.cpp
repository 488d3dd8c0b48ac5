// The host destroys the search list (IWidget::Destroy) from inside each of its script calls
// into the main window, or lets go of its last reference there (with or without destroying it
// first): nothing crashes and a list that is gone calls nothing more.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/search/SearchListFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class SearchListDestroyInside : public searchlist_tests::SearchListFixture {
protected:
    void TearDown() override {
        m_window->SetMemberHandler(nullptr);
        SearchListFixture::TearDown();
    }
    void ClickSecondRow() {
        SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 40));
        PostMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));  // ends the list view's own tracking
        SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
        testing_support::PumpUntil([] {
            MSG msg;
            return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
    }
};

TEST_F(SearchListDestroyInside, AListDestroyedInsideAScriptCallCallsNothingMore) {
    struct Case {
        const char* name;
        bool byKey;                 // a key moves the hot row, else a click chooses it
        const wchar_t* destroyIn;   // the member the host destroys the list in
    };
    const Case cases[] = {
        {"a click, destroyed while the box takes the row", false, L"setSearchEditInputChange"},
        {"a click, destroyed while the result is skipped", false, L"skipSearchResult"},
        {"a key, destroyed while the box takes the row", true, L"setSearchEditInputChange"},
    };
    enum class HostDoes { Destroy, LetGo, DestroyAndLetGo };
    for (HostDoes does : {HostDoes::Destroy, HostDoes::LetGo, HostDoes::DestroyAndLetGo})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(does == HostDoes::Destroy ? "destroyed" : does == HostDoes::LetGo ? "let go of" : "destroyed and let go of");
        AddChannels(L"节目", 3);
        Embed();
        SearchAndWait(L"节目", 3);
        m_window->ClearCalls();
        bool destroyed = false;
        size_t callsAtDestruction = 0;
        m_window->SetMemberHandler([&](const host_standins::MainWindowCall& call) {
            if (destroyed || call.member != c.destroyIn) return;
            destroyed = does == HostDoes::LetGo || m_widget->Destroy() != FALSE;
            callsAtDestruction = m_window->Calls().size();
            if (does == HostDoes::Destroy) return;
            m_widget.Release();
            m_list.Release();
        });
        if (c.byKey) SendMessageW(m_hwnd, WM_KEYDOWN, VK_DOWN, 0);
        else ClickSecondRow();
        m_window->SetMemberHandler(nullptr);
        EXPECT_TRUE(destroyed) << "the list never made the call";
        EXPECT_FALSE(IsWindow(m_hwnd));
        std::vector<std::wstring> later;
        for (size_t i = callsAtDestruction; i < m_window->Calls().size(); ++i) later.push_back(m_window->Calls()[i].member);
        EXPECT_TRUE(later.empty()) << "a list that was gone still called " << testing::PrintToString(later);
        m_widget.Release();
        m_list.Release();
        host_standins::CatalogueClear();
    }
}

}  // namespace
