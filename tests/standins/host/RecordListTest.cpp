// The favourites store and the local watch records the factory hands out: additions and
// removals change what they hold, and are told later through the record filters and, for
// favourites, the topic "favoritechanged" with the factory as subject.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IChannelManagerFactory.h"
#include "host/IHostObserverService.h"
#include "host/IKyChLocalManager.h"
#include "host/ILocalChannelManager.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/ubex/Ubex.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace {

// Changes the favourites and the watch records, then checks both what the lists hold at once and
// what is told later. One CountingFilter is registered as record filter and as observer of three
// topics, so all notifications land in a single list in the order they arrive. The fixture starts
// the runtime, registers the factory and hooks up the filter before a test changes anything. A
// test calls Settle before it compares the lines, because the events wait for the message pump.
template <class T>
CComPtr<T> Service(const wchar_t* contract) {
    CComPtr<IHostServiceManager> manager;
    UbexGetServiceManager(&manager);
    BSTR name = SysAllocString(contract);
    CComPtr<IUnknown> object;
    if (manager) manager->GetService(name, &object);
    SysFreeString(name);
    CComQIPtr<T> out(object);
    return CComPtr<T>(out.p);
}

// Serves two interfaces with one log, which makes the order between a record event and its topic
// visible.
class CountingFilter : public NoTypeInfoDispatch<RefCounted<IPlayRecordEventFilter, IObserver>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, __uuidof(IObserver))) {
            *out = static_cast<IObserver*>(this);
        } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
                   IsEqualIID(iid, __uuidof(IPlayRecordEventFilter))) {
            *out = static_cast<IPlayRecordEventFilter*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE OnRecordAdded(long kind, IUnknown* node) override {
        CComQIPtr<IPlayListNode> n(node);
        long id = 0;
        // A node that is no playlist node is logged with id 0.
        if (n) n->GetId(&id);
        lines.push_back(L"added " + std::to_wstring(kind) + L" " + std::to_wstring(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnRecordRemoved(long kind, long id, IUnknown*, long) override {
        // The line is built from the id passed in. The node argument is not looked at.
        lines.push_back(L"removed " + std::to_wstring(kind) + L" " + std::to_wstring(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Observe(IUnknown* subject, const char* topic, const wchar_t*) override {
        CComQIPtr<IChannelManagerFactory> factory(subject);
        // The subject is asked for the factory interface: "factory" means it answered, "?" that it
        // did not or was null.
        lines.push_back(std::wstring(L"topic ") + (factory ? L"factory " : L"? ") + std::wstring(topic, topic + strlen(topic)));
        return S_OK;
    }
    std::vector<std::wstring> lines;
};

class RecordLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, UbexStartup());
        ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
        m_factory = Service<IChannelManagerFactory>(kChannelManagerFactoryContract);
        ASSERT_TRUE(m_factory);
        m_filter.Attach(new CountingFilter());
        // Registered before any change is made, so that no event of a test is missed.
        InstalledChannelManager()->AddRecordEventFilter(static_cast<IPlayRecordEventFilter*>(m_filter.p));
        CComPtr<IHostObserverService> observers = Service<IHostObserverService>(HOST_CONTRACT(L"observer-service;1"));
        ASSERT_TRUE(observers);
        for (const char* topic : {"favoritechanged", "recentchanged-s", "recentchanged"}) {
            observers->AddObserver(topic, static_cast<IObserver*>(m_filter.p), 0);
        }
    }
    void TearDown() override {
        // The factory is let go while the runtime is still up. The filter stays until the fixture
        // is destroyed, so its lines remain readable.
        m_factory.Release();
        UbexShutdown();
    }
    void Settle() {
        // Counts the events still waiting in the channel manager, so it returns once they are all
        // delivered, or fails on a timeout.
        ASSERT_TRUE(testing_support::PumpUntil([] { return InstalledChannelManager()->eventsInFlight() == 0; }));
    }

    CComPtr<IChannelManagerFactory> m_factory;
    CComPtr<CountingFilter> m_filter;
};

}  // namespace

TEST_F(RecordLists, FavouritesKeepWhatIsAddedAndRemovedAndTellItLater) {
    CComPtr<IDispatch> object;
    ASSERT_EQ(S_OK, m_factory->GetFavoriteList(&object));
    CComQIPtr<ILocalChannelManager> store(object);
    ASSERT_TRUE(store);
    BSTR name = SysAllocString(L"Show"), empty = SysAllocString(L""), text = SysAllocString(L"");
    // A programme and an episode of the same id are two records.
    EXPECT_EQ(S_OK, store->AddItem(VARIANT_TRUE, 1, 50, name, 0, 0, 0, 0, empty, 51, 1, 0, 0, 50, 0, 3, empty, text, 0, 0));
    EXPECT_EQ(S_OK, store->AddItem(VARIANT_FALSE, 1, 50, name, 0, 0, 0, 0, empty, 50, 1, 0, 0, 50, 0, 3, empty, text, 0, 0));
    // Without an id there is nothing to file the record under. The refused call leaves no trace:
    // the count stays at 2 and no event is told for it.
    EXPECT_EQ(E_INVALIDARG,
              store->AddItem(VARIANT_FALSE, 1, 0, name, 0, 0, 0, 0, empty, 0, 1, 0, 0, 0, 0, 3, empty, text, 0, 0));
    SysFreeString(name);
    SysFreeString(empty);
    SysFreeString(text);
    EXPECT_TRUE(m_filter->lines.empty()) << "told inside the asking call";

    long count = 0;
    store->GetCount(&count);
    EXPECT_EQ(2, count);
    CComPtr<IDispatch> record;
    // Records are looked up by the flag and the id together. The programme is found under 50,
    // although 51 was also passed when it was added.
    EXPECT_EQ(S_OK, store->FindItem(VARIANT_TRUE, 50, &record));
    // The pointer has to be empty before its address is passed again. The failed search that
    // follows leaves it so for the one after.
    record.Release();
    EXPECT_EQ(S_OK, store->RemoveItem(VARIANT_TRUE, 50, -1, 1));
    EXPECT_EQ(S_FALSE, store->FindItem(VARIANT_TRUE, 50, &record));
    EXPECT_EQ(S_OK, store->FindItem(VARIANT_FALSE, 50, &record)) << "the episode's record stays";
    // Removing a record that is gone answers S_FALSE and tells nothing, so the list below has a
    // single removal.
    EXPECT_EQ(S_FALSE, store->RemoveItem(VARIANT_TRUE, 50, -1, 1));
    Settle();
    // Each change gives a record event and then the topic. Both additions read "3 50" because the
    // line does not show whether it is a programme or an episode.
    EXPECT_EQ((std::vector<std::wstring>{L"added 3 50", L"topic factory favoritechanged", L"added 3 50",
                                         L"topic factory favoritechanged", L"removed 3 50",
                                         L"topic factory favoritechanged"}),
              m_filter->lines);

    // Clearing the favourites list through the channel manager empties the store.
    InstalledChannelManager()->ClearList(kClearFavorites);
    // Read through the pointer taken before the clearing, so that same store must have been
    // emptied, not replaced by a new one.
    store->GetCount(&count);
    EXPECT_EQ(0, count);
}

// Nothing is written to the local manager here. It has to answer from the channel manager's
// history: a time for episode 81, and 81 as the last one watched of collection 80.
TEST_F(RecordLists, TheLocalManagerFollowsTheWatchHistory) {
    CComPtr<IKyChLocalManager> local = Service<IKyChLocalManager>(kLocalManagerContract);
    ASSERT_TRUE(local);
    ChannelNodeValues episode;
    episode.id = 81;
    episode.collectionId = 80;
    CComPtr<IChannelInfo> node = MakeChannelNode(episode);
    InstalledChannelManager()->AddWatchRecord(node);
    LONGLONG time = 0;
    long last = 0;
    local->GetRecordTime(81, &time);
    local->GetLastWatchedId(80, &last);
    // The bound lies in 2017, so a zero or a date counted in days would fail.
    EXPECT_GT(time, 1500000000LL) << "seconds since 1970";
    EXPECT_EQ(81, last);

    VARIANT v, kind;
    VariantInit(&v);
    VariantInit(&kind);
    v.vt = VT_DISPATCH;
    // The variant borrows the pointer without taking a reference, so it must not be cleared with
    // VariantClear.
    v.pdispVal = node;
    kind.vt = VT_I4;
    EXPECT_EQ(S_OK, InstalledChannelManager()->RemoveRecord(v, kind, 1));
    local->GetRecordTime(81, &time);
    local->GetLastWatchedId(80, &last);
    // Both variables still held the earlier answers, so a zero shows that the manager writes it
    // when there is no record.
    EXPECT_EQ(0, time);
    EXPECT_EQ(0, last);
    // Lets the events of the addition and the removal arrive before the runtime shuts down.
    Settle();
}

TEST_F(RecordLists, AWrittenWatchRecordIsToldAsARecordThenAsTheRecentTopics) {
    ChannelNodeValues v;
    v.id = 90;
    CComPtr<IChannelInfo> node = MakeChannelNode(v);
    InstalledChannelManager()->WriteWatchRecord(node);
    EXPECT_TRUE(m_filter->lines.empty());
    Settle();
    // Watch records are told as kind 1, where favourites are 3. The "?" shows that these topics,
    // unlike "favoritechanged", do not carry the factory as subject.
    EXPECT_EQ((std::vector<std::wstring>{L"added 1 90", L"topic ? recentchanged-s", L"topic ? recentchanged"}),
              m_filter->lines);
    CComPtr<IDispatch> object, first;
    ASSERT_EQ(S_OK, m_factory->GetRecentList(&object));
    CComQIPtr<ILocalChannelManager> recent(object);
    ASSERT_TRUE(recent);
    ASSERT_EQ(S_OK, recent->GetItem(0, &first));
    // Comparing the pointers shows that the list hands back the very node that was written, not a
    // copy of it.
    EXPECT_EQ(static_cast<IDispatch*>(node.p), first.p);
}
