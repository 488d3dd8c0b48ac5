// The window's events as the host's script receives them: sinks connected through the
// window's connection point container and answered by name and argument type from the type
// library, so a wrong dispatch id, argument order or type fails the call.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IPlayRecordEventFilter.h"
#include "module/HostServices.h"
#include "platform/ComObject.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHost.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/playlist/support/TypedEventSink.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// A window whose test sees when its object is deleted.
class WatchedWindow : public CPlayListWnd {
public:
    // The flag belongs to the test and must outlive the object. The pointer stays null until the
    // test sets it, so a window that nobody watches writes nowhere.
    ~WatchedWindow() override {
        if (deleted) *deleted = true;
    }
    bool* deleted = nullptr;
};

// Each test gets its own host and a window linked to it. Calls go in through the host's record
// filter, and what comes out is read from the sinks connected to the window.
class PlayListHostEvents : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the host would be built on a half-made fixture.
        if (HasFatalFailure()) return;
        CComObjectCached<CPlayListHost>* object = nullptr;
        ASSERT_EQ(S_OK, CComObjectCached<CPlayListHost>::CreateInstance(&object));
        // This is the one reference the fixture takes for itself. m_host is a bare pointer that
        // relies on it, so m_filter must be held for as long as m_host is used.
        object->QueryInterface(__uuidof(IPlayRecordEventFilter), reinterpret_cast<void**>(&m_filter));
        m_host = object;
        RecreateWindow();  // made after the host: it links itself
        ASSERT_EQ(m_wnd.get(), m_host->GetWindow());
        ASSERT_TRUE(LoadPlayListEventsType(m_wnd.get(), &m_events));
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        // The two halves of the FILETIME are joined into one 64-bit count of 100 ns ticks. Nodes
        // are stamped with it and the window's group clock is set to it, so test records are
        // exactly as old as "now".
        m_now = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    }
    void TearDown() override {
        // Sinks and window go first, while the host is still held by both its registration and
        // m_filter. m_host is cleared before m_filter is released, so it is not left pointing at a
        // host that may be gone.
        m_sinks.clear();
        m_wnd.reset();
        UnregisterHostService(kPlayListHostContract);
        m_host = nullptr;
        m_filter.Release();
        m_events.Release();
        PlayListFixture::TearDown();
    }

    // A new sink connected to wnd's events.
    TypedSink* Connect(CPlayListWnd* wnd) {
        // The pointer returned is bare. It stays valid because m_sinks keeps a reference until the
        // vector is cleared, and it is null when connecting failed, which callers assert on.
        CComPtr<TypedSink> sink = ConnectTypedSink(wnd, m_events);
        if (sink) m_sinks.push_back(sink);
        return sink;
    }

    CComPtr<CChannelNodeStandin> Programme(long id, const wchar_t* name) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.isCollection = true;
        v.time = static_cast<LONGLONG>(m_now);
        return NewChannelNode(v);
    }
    CComPtr<CLocalFileNodeStandin> LocalFile(long id, const wchar_t* name) {
        LocalFileValues v;
        v.id = id;
        v.name = name;
        v.time = static_cast<LONGLONG>(m_now);
        return NewLocalFileNode(v);
    }
    static long Long(const ReceivedEvent& e, const wchar_t* name) { return e.Long(name); }
    // COM promises one stable pointer per object for IID_IUnknown alone, so nodes are compared by
    // that and not by the interface they arrived as. An argument that is missing, not a
    // VT_DISPATCH or empty gives null.
    static IUnknown* Object(const ReceivedEvent& e, const wchar_t* name) {
        auto it = e.args.find(name);
        if (it == e.args.end() || it->second.vt != VT_DISPATCH || !it->second.pdispVal) return nullptr;
        CComPtr<IUnknown> identity;
        it->second.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        return identity.p;  // the node's identity; the test holds the node
    }
    // The local reference is dropped on return, so the result is good for comparing while the
    // caller still holds the node, as in Object.
    static IUnknown* Identity(IUnknown* node) {
        CComPtr<IUnknown> identity;
        node->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        return identity.p;
    }

    CComPtr<IPlayRecordEventFilter> m_filter;
    CPlayListHost* m_host = nullptr;  // held through m_filter
    CComPtr<ITypeInfo> m_events;
    std::vector<CComPtr<TypedSink>> m_sinks;
    ULONGLONG m_now = 0;
};

// Records the host adds reach the script only for the rows a list takes: local files and
// favourites shown in the favourites list.
TEST_F(PlayListHostEvents, AnAddedRecordIsToldWithItsListTypeAndNode) {
    struct Case {
        long listType;
        long recordKind;
        bool local;
        long toldListType;  // -1: nothing is told
    };
    // The favourites row expects the record kind's own constant as the told list type, while the
    // first row expects the list's. The last row shows that a local file is not told while the
    // live list is up.
    const Case cases[] = {
        {LISTTYPE_RECENT, kRecordKindLocal, true, LISTTYPE_RECENT},
        {LISTTYPE_FAVORITES, kRecordKindFavorite, false, kRecordKindFavorite},
        {LISTTYPE_RECENT, kRecordKindWatch, false, -1},
        {LISTTYPE_RECENT, kRecordKindFavorite, false, -1},
        {LISTTYPE_LIVETV, kRecordKindLocal, true, -1},
    };
    // The id runs on across the rounds, 101 for the first case and 105 for the fifth, so no two
    // nodes share one.
    long id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " record kind " << c.recordKind);
        // Each round has a new window and so a new clock, which has to be set again before the
        // list is filled.
        m_wnd->GroupClock().SetNow(m_now);
        m_wnd->FilterList(c.listType, true);
        // Connecting after the list was chosen keeps anything fired by that switch out of the
        // sink's record.
        TypedSink* sink = Connect(m_wnd.get());
        ASSERT_TRUE(sink);
        CComPtr<IUnknown> node;
        if (c.local) node = LocalFile(++id, L"file");
        else node = Programme(++id, L"programme");
        EXPECT_EQ(S_OK, m_filter->OnRecordAdded(c.recordKind, node));
        EXPECT_TRUE(sink->errors.empty());
        if (c.toldListType < 0) {
            EXPECT_TRUE(sink->received.empty());
        } else {
            // This must be a fatal check, as the next line reads the first element.
            ASSERT_EQ(1u, sink->received.size());
            const ReceivedEvent& e = sink->received[0];
            EXPECT_EQ(L"OnAddRecord", e.name);
            EXPECT_EQ(c.toldListType, Long(e, L"aListType"));
            EXPECT_EQ(Identity(node), Object(e, L"pDisp"));
        }
        RecreateWindow();
    }
}

// Removed records are told after their rows went, for the local files and favourites lists.
TEST_F(PlayListHostEvents, ARemovedRecordIsToldWithItsListTypeAndId) {
    struct Case {
        long listType;
        long recordKind;
        bool told;
    };
    const Case cases[] = {
        {LISTTYPE_FAVORITES, kRecordKindFavorite, true},
        {LISTTYPE_LOCALFILES, kRecordKindLocal, true},
        {LISTTYPE_RECENT, kRecordKindWatch, false},
        {LISTTYPE_LIVETV, kRecordKindWatch, false},
        {LISTTYPE_LOCALFILES, kRecordKindFavorite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " record kind " << c.recordKind);
        m_wnd->FilterList(c.listType, true);
        // The list's own content is cleared, so the row for id 57, put in by hand under one group,
        // is the one the removal has to find.
        Model().DeleteAllItems();
        CComPtr<CChannelNodeStandin> removed = Programme(57, L"removed");
        HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        ASSERT_TRUE(m_wnd->InsertChannelRow(&Ctrl(), removed, group, RPTI_LAST, 0));
        TypedSink* sink = Connect(m_wnd.get());
        ASSERT_TRUE(sink);
        bool rowsGone = false;
        // The callback runs while the event is being fired, so it sees the list as the script
        // would at that moment. Looking after the call could not tell whether the rows went before
        // or after the event.
        sink->onEvent = [&] { rowsGone = m_wnd->FindRowById(57, false) == nullptr; };
        EXPECT_EQ(S_OK, m_filter->OnRecordRemoved(c.recordKind, 57, removed, 0));
        EXPECT_TRUE(sink->errors.empty());
        if (!c.told) {
            EXPECT_TRUE(sink->received.empty());
        } else {
            ASSERT_EQ(1u, sink->received.size());
            const ReceivedEvent& e = sink->received[0];
            EXPECT_EQ(L"OnRemoveRecord", e.name);
            EXPECT_EQ(c.listType, Long(e, L"aListType"));
            EXPECT_EQ(57, Long(e, L"aChannelId"));
            // The order of row and event is checked for favourites alone. For local files the test
            // asks just for the event and its arguments.
            if (c.recordKind == kRecordKindFavorite) {
                EXPECT_TRUE(rowsGone) << "told after the rows went";
            }
        }
        // The sink stays in m_sinks with a callback that refers to this round's rowsGone, so its
        // window is replaced before that variable goes out of scope.
        RecreateWindow();
    }
}

// Every sink is called whatever the others answer; the fire answers what the last one did.
TEST_F(PlayListHostEvents, EverySinkIsCalledAndTheLastAnswerIsTheFiresAnswer) {
    struct Case {
        HRESULT first, second;
    };
    // The third pair shows that a success code other than S_OK also comes back as it is:
    // DISP_E_EXCEPTION then S_FALSE answers S_FALSE.
    const Case cases[] = {{E_FAIL, S_OK}, {S_OK, E_FAIL}, {DISP_E_EXCEPTION, S_FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        // A new window drops the sinks of the round before, which would otherwise be called too
        // and could change which answer is last.
        RecreateWindow();
        TypedSink* first = Connect(m_wnd.get());
        TypedSink* second = Connect(m_wnd.get());
        ASSERT_TRUE(first && second);
        first->answer = c.first;
        second->answer = c.second;
        EXPECT_EQ(c.second, m_wnd->Fire_OnRemoveRecord(LISTTYPE_FAVORITES, 9));
        EXPECT_EQ(1u, first->received.size());
        EXPECT_EQ(1u, second->received.size());
    }
    RecreateWindow();
    EXPECT_EQ(S_OK, m_wnd->Fire_OnRemoveRecord(LISTTYPE_FAVORITES, 9)) << "no sink";
}

// The script lets go of the window inside the event: the object stays in place until the
// event is over, the other sinks are still called, and then the window goes with its rows.
TEST_F(PlayListHostEvents, ASinkThatLetsGoOfTheWindowInTheEvent) {
    struct Case {
        bool add;  // OnAddRecord, else OnRemoveRecord
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.add ? "added" : "removed");
        bool deleted = false;
        CComObject<WatchedWindow>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<WatchedWindow>::CreateInstance(&object));
        // The reference taken here is the one handed to m_wnd below, so resetting m_wnd inside the
        // event gives up the test's whole hold on the window.
        object->AddRef();
        object->deleted = &deleted;
        m_wnd.reset(object);
        RECT client{};
        GetClientRect(m_frame.hwnd(), &client);
        ASSERT_TRUE(m_wnd->CreatePanel(m_frame.hwnd(), client));
        ASSERT_EQ(m_wnd.get(), m_host->GetWindow());
        // The handle is saved now because m_wnd is already empty when the test asks whether the
        // panel still exists.
        const HWND panel = m_wnd->m_hWnd;
        m_wnd->GroupClock().SetNow(m_now);
        m_wnd->FilterList(c.add ? LISTTYPE_RECENT : LISTTYPE_FAVORITES, true);
        CComPtr<CChannelNodeStandin> removed = Programme(58, L"removed");
        if (!c.add) {
            Model().DeleteAllItems();
            HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
            ASSERT_TRUE(m_wnd->InsertChannelRow(&Ctrl(), removed, group, RPTI_LAST, 0));
        }
        // The releasing sink is connected first, so there is still a sink left to call when the
        // window loses its holder.
        TypedSink* releasing = Connect(m_wnd.get());
        TypedSink* after = Connect(m_wnd.get());
        ASSERT_TRUE(releasing && after);
        // It starts as true so that the check below fails if the callback never ran.
        bool deletedInEvent = true;
        releasing->onEvent = [&] {
            m_wnd.reset();
            deletedInEvent = deleted;
        };
        CComPtr<CLocalFileNodeStandin> file = LocalFile(59, L"file");
        if (c.add) EXPECT_EQ(S_OK, m_filter->OnRecordAdded(kRecordKindLocal, file));
        else EXPECT_EQ(S_OK, m_filter->OnRecordRemoved(kRecordKindFavorite, 58, removed, 0));
        EXPECT_EQ(1u, releasing->received.size());
        EXPECT_FALSE(deletedInEvent) << "the object stays while the event is out";
        EXPECT_EQ(1u, after->received.size()) << "the next sink is still called";
        EXPECT_TRUE(deleted) << "the object goes once the event is over";
        EXPECT_FALSE(IsWindow(panel));
        EXPECT_EQ(nullptr, m_host->GetWindow());
        // The recorded arguments keep references to the node, so they must be cleared before the
        // counts below mean anything.
        releasing->received.clear();  // the events' arguments held the file
        after->received.clear();
        // The test's own pointer still holds the file here, so zero stands for no references
        // beyond that one.
        EXPECT_EQ(0u, RefCount(file)) << "the file's row went with the window";
        EXPECT_EQ(0u, RefCount(removed));
        // The callback refers to locals of this round, so the sinks go before those do. The new
        // window then replaces the one lost in the event, for the next round and for TearDown.
        m_sinks.clear();
        RecreateWindow();
    }
}

}  // namespace
}  // namespace playlist_tests
