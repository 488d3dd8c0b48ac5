// The context menu as the host's script receives it: WM_CONTEXTMENU on the panel, the event
// checked by a sink against the type library's description of it, the row the menu is for,
// and a sink that lets go of the window inside the event.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "playlist/PlayListHost.h"
#include "standins/host/SidePanelPageStandin.h"
#include "tests/playlist/menus/MenuFixture.h"
#include "tests/playlist/support/TypedEventSink.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// The event's parameters as the type library names them, in order.
const wchar_t* const kMenuArgs[] = {L"xPos",    L"yPos",     L"aPlay",     L"aDelete",           L"aFav",
                                    L"aShare",  L"aDownload", L"aDetail",   L"aCopyLink",         L"aCopyShowPageLink",
                                    L"aWatched", L"aRefresh", L"aUpload",   L"aResume"};

class PlayListContextMenu : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        LinkHost();
    }
    void TearDown() override {
        m_sinks.clear();
        m_wnd.reset();
        if (m_host) UnregisterHostService(kPlayListHostContract);
        m_host = nullptr;
        m_hostRef.Release();
        m_events.Release();
        MenuFixture::TearDown();
    }

    // The process's playlist host, and a window made after it (it links itself).
    void LinkHost() {
        CComObjectCached<CPlayListHost>* object = nullptr;
        ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&object));
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_hostRef));
        m_host = object;
        RecreateWindow();
        ASSERT_EQ(m_wnd.get(), m_host->GetWindow());
        m_events.Release();
        ASSERT_TRUE(LoadPlayListEventsType(m_wnd.get(), &m_events));
    }
    TypedSink* Connect() {
        CComPtr<TypedSink> sink = ConnectTypedSink(m_wnd.get(), m_events);
        if (sink) m_sinks.push_back(sink);
        return sink;
    }

    // The screen point in the middle of a row (shown and scrolled into view first).
    POINT ScreenPointOf(HRPTITEM row) {
        Show(row);
        const int index = Model().GetItemIndex(row);
        Model().EnsureVisible(index, FALSE);
        RECT rect{};
        EXPECT_TRUE(Model().GetItemRect(index, 0, &rect, 0));
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(Ctrl().m_hWnd, &point);
        return point;
    }
    // What the row control's default handling sends its parent for a right click (or, at
    // (-1, -1), for the menu key).
    void ContextMenuAt(POINT screen) {
        SendMessageW(m_wnd->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Ctrl().m_hWnd),
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    }
    static PlayListMenuEntries EntriesOf(const ReceivedEvent& e) {
        return Menu(e.Long(L"aPlay"), e.Long(L"aDelete"), e.Long(L"aFav"), e.Long(L"aShare"), e.Long(L"aDownload"),
                    e.Long(L"aDetail"), e.Long(L"aCopyLink"), e.Long(L"aCopyShowPageLink"), e.Long(L"aWatched"),
                    e.Long(L"aRefresh"), e.Long(L"aUpload"), e.Long(L"aResume"));
    }
    HRPTITEM Selected() {
        const int index = Model().GetFirstSelectedItem();
        return index >= 0 ? Model().GetItemHandle(index) : nullptr;
    }

    CComPtr<IUnknown> m_hostRef;
    CPlayListHost* m_host = nullptr;  // held through m_hostRef
    CComPtr<ITypeInfo> m_events;
    std::vector<CComPtr<TypedSink>> m_sinks;
};

// Every value reaches a sink built from the type library, by name and as VT_I4, with the
// point of the request in screen coordinates.
TEST_F(PlayListContextMenu, TheEventCarriesEveryEntryAsTheTypeLibraryDeclaresIt) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM folder = AddCloudTask(group, 50, true, ROWSTATE_CLOUD_UPLOADING);
    HRPTITEM programme = AddChannel(group, 10, true);
    TypedSink* sink = Connect();
    ASSERT_TRUE(sink);
    struct Case {
        HRPTITEM row;
        PlayListMenuEntries expected;
    };
    const Case cases[] = {
        {programme, Menu(1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0)},
        // Refresh and upload travel last: a sink that takes fewer arguments loses them.
        {folder, Menu(1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Title(c.row).c_str());
        sink->received.clear();
        Select({c.row});
        const POINT at = ScreenPointOf(c.row);
        ContextMenuAt(at);
        EXPECT_TRUE(sink->errors.empty()) << "the sink refused the call: 0x" << std::hex
                                          << (sink->errors.empty() ? 0 : sink->errors[0]);
        ASSERT_EQ(1u, sink->received.size());
        const ReceivedEvent& e = sink->received[0];
        EXPECT_EQ(L"OnContextMenu", e.name);
        ASSERT_EQ(ARRAYSIZE(kMenuArgs), e.args.size());
        for (const wchar_t* name : kMenuArgs) EXPECT_NE(-99, e.Long(name)) << "no VT_I4 " << std::wstring(name).c_str();
        EXPECT_EQ(at.x, e.Long(L"xPos"));
        EXPECT_EQ(at.y, e.Long(L"yPos"));
        EXPECT_EQ(c.expected, EntriesOf(e));
    }
}

// The menu is the one of the row under the pointer, and the commands act on the row the menu
// was for: the selection follows the pointer unless it keeps several rows.
TEST_F(PlayListContextMenu, TheMenuIsForTheRowUnderThePointer) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM file = AddLocalFile(group, 40, true);
    HRPTITEM programme = AddChannel(group, 10, true);
    HRPTITEM episode = AddChannel(programme, 11, false);
    HRPTITEM other = AddChannel(programme, 12, false);
    TypedSink* sink = Connect();
    ASSERT_TRUE(sink);

    // One other row selected: the clicked episode's menu (no delete, favourite offered), not
    // the file's (delete, no favourite); the episode becomes the selection.
    Select({file});
    ContextMenuAt(ScreenPointOf(episode));
    ASSERT_EQ(1u, sink->received.size());
    PlayListMenuEntries expected;
    ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), episode, &expected));
    EXPECT_EQ(expected, EntriesOf(sink->received[0]));
    EXPECT_EQ(0, EntriesOf(sink->received[0]).remove);
    EXPECT_EQ(1, Model().GetSelectedCount());
    EXPECT_EQ(episode, Selected());

    // Two rows selected: the selection menu with the row under the pointer as reference; the
    // selection stays.
    sink->received.clear();
    Select({episode, other});
    ContextMenuAt(ScreenPointOf(other));
    ASSERT_EQ(1u, sink->received.size());
    ASSERT_TRUE(m_wnd->GetSelectionMenu(&Ctrl(), other, &expected));
    EXPECT_EQ(expected, EntriesOf(sink->received[0]));
    EXPECT_EQ(0, EntriesOf(sink->received[0]).share) << "a selection is never shared";
    EXPECT_EQ(2, Model().GetSelectedCount());

    // The menu key: the selected row's menu, shown below the row.
    sink->received.clear();
    Select({file});
    const POINT middle = ScreenPointOf(file);
    ContextMenuAt(POINT{-1, -1});
    ASSERT_EQ(1u, sink->received.size());
    ASSERT_TRUE(m_wnd->GetRowMenu(&Ctrl(), file, &expected));
    EXPECT_EQ(expected, EntriesOf(sink->received[0]));
    EXPECT_GT(sink->received[0].Long(L"yPos"), middle.y);
    EXPECT_EQ(file, Selected());
}

// Below the rows there is no row: nothing in the recent list (not the last row's menu), the
// refresh of the cloud view in the local files list; the selection goes.
TEST_F(PlayListContextMenu, TheSpaceBelowTheRows) {
    std::shared_ptr<SidePanelPageState> page;
    CComPtr<CScriptObjectStandin> pageObject = InstallSidePanelPage(&page);
    ASSERT_TRUE(pageObject && page);
    struct Case {
        long listType;
        bool cloudView;
        bool fired;
    };
    const Case cases[] = {
        {LISTTYPE_RECENT, false, false},
        {LISTTYPE_LOCALFILES, false, false},
        {LISTTYPE_LOCALFILES, true, true},
    };
    TypedSink* sink = Connect();
    ASSERT_TRUE(sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " cloud view " << c.cloudView);
        page->localToCloud = false;
        m_wnd->FilterList(c.listType, true);
        page->localToCloud = c.cloudView;
        Model().DeleteAllItems();
        HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        HRPTITEM last = AddLocalFile(group, 40, true);
        Select({last});
        POINT below = ScreenPointOf(last);
        RECT client{};
        GetClientRect(Ctrl().m_hWnd, &client);
        POINT bottom{client.right / 2, client.bottom - 2};
        ClientToScreen(Ctrl().m_hWnd, &bottom);
        ASSERT_GT(bottom.y, below.y + 20) << "the rows leave space below them";
        below.y = bottom.y;
        sink->received.clear();
        ContextMenuAt(below);
        EXPECT_TRUE(sink->errors.empty());
        if (c.fired) {
            ASSERT_EQ(1u, sink->received.size());
            EXPECT_EQ(Menu(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0), EntriesOf(sink->received[0]));
        } else {
            EXPECT_TRUE(sink->received.empty());
        }
        EXPECT_EQ(0, Model().GetSelectedCount()) << "the commands find no row either";
    }
    UnregisterHostService(kSidePanelPageName);
}

// A window the host does not know of fires no menu.
TEST_F(PlayListContextMenu, NoMenuWithoutTheHost) {
    // As when the host goes first.
    m_host->UnlinkWindow(m_wnd.get());
    m_wnd->DetachHost();
    ASSERT_EQ(nullptr, m_wnd->GetHost());
    TypedSink* sink = Connect();
    ASSERT_TRUE(sink);
    HRPTITEM row = AddChannel(AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today"), 10, true);
    Select({row});
    ContextMenuAt(ScreenPointOf(row));
    EXPECT_TRUE(sink->received.empty());
    EXPECT_TRUE(sink->errors.empty());
}

// The host's script lets go of the panel inside the event: the window goes once the message
// is over, the sinks after the first are still called, nothing touches the window after.
TEST_F(PlayListContextMenu, ASinkThatLetsGoOfTheWindowInTheEvent) {
    HRPTITEM row = AddChannel(AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today"), 10, true);
    HRPTITEM other = AddChannel(RPTI_ROOT, 20, true);
    Select({other});
    const POINT at = ScreenPointOf(row);
    TypedSink* releasing = Connect();
    TypedSink* after = Connect();
    ASSERT_TRUE(releasing && after);
    const HWND panel = m_wnd->m_hWnd;
    releasing->onEvent = [&] { m_wnd.reset(); };
    ContextMenuAt(at);
    EXPECT_EQ(1u, releasing->received.size());
    EXPECT_EQ(1u, after->received.size());
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(nullptr, m_host->GetWindow());
    m_sinks.clear();
}

}  // namespace
}  // namespace playlist_tests
