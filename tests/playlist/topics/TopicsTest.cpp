// The host's observer topics as the playlist window handles them, over rows of stand-in nodes
// and a channel manager factory of the test's own (record lists and record service that
// record what they are asked).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/IChannelManagerFactory.h"
#include "host/ILocalChannelManager.h"
#include "host/IRecordService.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "standins/common/RefCounted.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;
using host_standins::CChannelNodeStandin;
using host_standins::NoTypeInfoDispatch;
using host_standins::RefCounted;

template <class I>
class Fake : public NoTypeInfoDispatch<RefCounted<I>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The output is already null at this point, so a refused id leaves the caller with a null
        // pointer and not with an old value.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(I)))
            return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        // The caller gets a reference of its own. The fakes' getters rely on this, since they hand
        // objects out through QueryInterface and add nothing themselves.
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->DoAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->DoRelease(); }
};

// A record list (the recent records or the favourites store): records by index and by
// (collection flag, id).
class FakeRecordList : public Fake<ILocalChannelManager> {
public:
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override {
        *count = static_cast<long>(records.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** record) override {
        *record = nullptr;
        // The range is checked before the cast to size_t, where a negative index would turn into a
        // huge one.
        if (index < 0 || index >= static_cast<long>(records.size())) return E_INVALIDARG;
        return records[static_cast<size_t>(index)]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(record));
    }
    HRESULT STDMETHODCALLTYPE FindItem(VARIANT_BOOL collection, long id, IDispatch** record) override {
        *record = nullptr;
        for (auto& r : records) {
            const ChannelNodeValues& v = r->values();
            // The id alone isn't enough: a collection and a single episode may carry the same id,
            // so the flag must match too. VARIANT_TRUE is -1, and another value such as 1 would
            // count as not a collection.
            if (v.id == id && v.isCollection == (collection == VARIANT_TRUE))
                return r->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(record));
        }
        // Not found is a success code with a null record, so SUCCEEDED alone doesn't tell a caller
        // that there is a record.
        return S_FALSE;
    }
    std::vector<CComPtr<CChannelNodeStandin>> records;
};

// Notes what the window passes on and reports success. Upload statuses, import texts and find-data
// texts go to separate lists, so a test can see which call a topic led to.
class FakeRecordService : public Fake<IRecordService> {
public:
    HRESULT STDMETHODCALLTYPE SetUploadStatus(BSTR id, long status) override {
        // A null BSTR is a valid empty string in COM, and a std::wstring can't be built from a
        // null pointer, so it is noted as empty text.
        uploads.emplace_back(id ? id : L"", status);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReportImportTask(BSTR json) override {
        imports.push_back(json ? json : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReportFindData(BSTR json) override {
        finds.push_back(json ? json : L"");
        return S_OK;
    }
    std::vector<std::pair<std::wstring, long>> uploads;
    std::vector<std::wstring> imports, finds;
};

// Gives the window the two record lists and the record service as IDispatch, so the window has to
// query for the interface it needs. The members are public: tests fill the lists before they send
// a topic and read the service afterwards.
class FakeFactory : public Fake<IChannelManagerFactory> {
public:
    HRESULT STDMETHODCALLTYPE GetFavoriteList(IDispatch** store) override { return Hand(favourites.p, store); }
    HRESULT STDMETHODCALLTYPE GetRecentList(IDispatch** list) override { return Hand(recent.p, list); }
    HRESULT STDMETHODCALLTYPE GetRecordService(IDispatch** service) override { return Hand(records.p, service); }
    CComPtr<FakeRecordList> favourites = New<FakeRecordList>();
    CComPtr<FakeRecordList> recent = New<FakeRecordList>();
    CComPtr<FakeRecordService> records = New<FakeRecordService>();

private:
    template <class T>
    static CComPtr<T> New() {
        // Attach takes over the reference the new object starts with. A plain assignment would add
        // a second one and the object would stay alive for good.
        CComPtr<T> object;
        object.Attach(new T());
        return object;
    }
    template <class T>
    static HRESULT Hand(T* object, IDispatch** out) {
        *out = nullptr;
        return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }
};

class PlayListTopics : public PlayListFixture {
protected:
    void SetUp() override {
        PlayListFixture::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function alone, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        m_factory.Attach(new FakeFactory());
        ASSERT_EQ(S_OK, host_standins::RegisterStandin(kChannelManagerFactoryContract,
                                                       static_cast<IChannelManagerFactory*>(m_factory.p)));
        RecreateWindow();  // the window takes the factory when it is made
    }
    // The window took the factory when it was made, so it is destroyed before the test lets go of
    // the factory.
    void TearDown() override {
        m_wnd.reset();
        m_factory.Release();
        PlayListFixture::TearDown();
    }
    // Makes a node without a row. Tests use it for the rows' nodes, which AddChannel then inserts,
    // and for the records of the favourites store.
    CComPtr<CChannelNodeStandin> Channel(long id, const wchar_t* name, long newCount = 0, bool collection = false) {
        ChannelNodeValues v;
        v.id = id;
        v.name = name;
        v.newCount = newCount;
        v.isCollection = collection;
        return host_standins::NewChannelNode(v);
    }
    HRPTITEM AddChannel(HRPTITEM parent, CChannelNodeStandin* node) {
        return m_wnd->InsertChannelRow(&Ctrl(), node, parent, RPTI_LAST, 0);
    }
    // Calls the window's handler directly, so the effect of a topic can be checked on the next
    // line without waiting.
    void Topic(IUnknown* subject, const char* topic, const wchar_t* data = nullptr) {
        m_wnd->OnHostTopic(subject, topic, data);
    }

    CComPtr<FakeFactory> m_factory;
};

// The share watched decides between a time and "end", and the limit depends on the depth: 80 % at
// depth 2, 95 % at depths 1 and 3. So 80 of 100 is "end" at depth 2, while 94 of 100 at depth 1
// still gives 94 seconds, 01:34. A position or length of zero gives no text, which also keeps the
// share from being divided by zero.
TEST(PlayListTexts, WatchProgressByDepthPositionAndLength) {
    struct Case { long depth, position, length; const wchar_t* text; };
    const Case cases[] = {
        {2, 0, 100, L""},        {2, 10, 0, L""},          {2, 79, 100, L"01:19"}, {2, 80, 100, L"end"},
        {1, 94, 100, L"01:34"},  {1, 95, 100, L"end"},     {3, 94, 100, L"01:34"}, {3, 95, 100, L"end"},
        {1, 3600, 7200, L"60:00"}, {1, 3601, 7200, L"01:00:01"}, {2, 59, 1000, L"00:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.position << " " << c.length);
        EXPECT_EQ(std::wstring(c.text), CPlayListWnd::FormatWatchProgress(c.depth, c.position, c.length));
    }
    EXPECT_EQ(L"", CPlayListWnd::FormatClock(0));
    EXPECT_EQ(L"00:01", CPlayListWnd::FormatClock(1));
}

// The steps run one after another on the same nodes, so each expects the counts the steps before
// it left. Removing the flag takes 1 from the programme's count and sets the episode's to 0.
TEST_F(PlayListTopics, NewFlagOfAnEpisodeGoesOnceAndOnlyWhenItIsNew) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    auto programme = Channel(10, L"P", 2, true);
    auto fresh = Channel(11, L"E1", 1);
    auto seen = Channel(12, L"E2", 0);
    HRPTITEM row = AddChannel(group, programme);
    AddChannel(row, fresh);
    AddChannel(row, seen);
    struct Step { long programmeId, episodeId; long programmeCount, freshCount; };
    const Step steps[] = {
        {10, 0, 2, 1},   // no episode: nothing
        {10, 12, 2, 1},  // already seen: the programme's count stays
        {99, 11, 2, 1},  // no such programme
        {10, 11, 1, 0},
        {10, 11, 1, 0},  // once only
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.programmeId << "/" << s.episodeId);
        m_wnd->RemoveNewFlag(s.programmeId, s.episodeId, true);
        EXPECT_EQ(s.programmeCount, programme->values().newCount);
        EXPECT_EQ(s.freshCount, fresh->values().newCount);
    }
}

TEST_F(PlayListTopics, RecentChangedClearsTheNewFlagOfEveryWatchedEpisode) {
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM earlier = AddKindRow(RPTI_ROOT, WatchGroupEarlier, L"Earlier");
    // A's count of 2 matches its two new episodes, so one watched episode should leave 1. The
    // programmes stand in different groups to show that the search isn't limited to the first.
    auto a = Channel(10, L"A", 2, true), b = Channel(20, L"B", 1, true);
    auto a1 = Channel(11, L"A1", 1), a2 = Channel(12, L"A2", 1), b1 = Channel(21, L"B1", 1);
    HRPTITEM ra = AddChannel(today, a);
    AddChannel(ra, a1);
    AddChannel(ra, a2);
    HRPTITEM rb = AddChannel(earlier, b);
    AddChannel(rb, b1);
    // Records of A's second episode and of B itself (episode id 0 stands for the programme).
    ChannelNodeValues r;
    r.id = 10;
    r.episodeId = 12;
    m_factory->recent->records.push_back(host_standins::NewChannelNode(r));
    r.id = 20;
    r.episodeId = 0;
    m_factory->recent->records.push_back(host_standins::NewChannelNode(r));
    // A record may name a programme that has no row in the panel; it must be passed over without
    // touching the others.
    r.id = 30;  // no row
    r.episodeId = 31;
    m_factory->recent->records.push_back(host_standins::NewChannelNode(r));
    Topic(nullptr, "recentchanged");
    EXPECT_EQ(1, a->values().newCount);
    EXPECT_EQ(1, a1->values().newCount);
    EXPECT_EQ(0, a2->values().newCount);
    EXPECT_EQ(1, b->values().newCount) << "no episode 20 under B";
    EXPECT_EQ(1, b1->values().newCount);
}

// The topic compares the rows directly under a group with the favourites store and sets or clears
// their mark to match. One row gains the mark, one loses it, and a deeper one is left alone.
TEST_F(PlayListTopics, FavouriteMarksFollowTheStoreOnTheSecondLevelOnly) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    auto kept = Channel(10, L"Kept", 0, true), dropped = Channel(20, L"Dropped", 0, true), deep = Channel(11, L"E", 0);
    HRPTITEM keptRow = AddChannel(group, kept);
    HRPTITEM droppedRow = AddChannel(group, dropped);
    HRPTITEM deepRow = AddChannel(keptRow, deep);
    // Marked by hand although the store has no record of it, so the topic must take the favourite
    // bit away. The pinned bit is there to prove that just this one bit is changed.
    CPlayListUtils::SetRowStateBits(&Ctrl(), droppedRow, ROWSTATE_FAVORITE | ROWSTATE_PINNED, false);
    m_factory->favourites->records.push_back(Channel(10, L"Kept", 0, true));
    // The store does hold the episode, so its missing mark below is due to its depth and not to a
    // failed lookup.
    m_factory->favourites->records.push_back(Channel(11, L"E", 0));
    // The factory travels as the subject of the topic, and the favourites store is reached through
    // it.
    Topic(static_cast<IChannelManagerFactory*>(m_factory.p), "favoritechanged");
    EXPECT_TRUE(State(keptRow) & ROWSTATE_FAVORITE);
    EXPECT_FALSE(State(droppedRow) & ROWSTATE_FAVORITE);
    EXPECT_TRUE(State(droppedRow) & ROWSTATE_PINNED) << "the other bits stay";
    EXPECT_FALSE(State(deepRow) & ROWSTATE_FAVORITE) << "deeper rows are not visited";
    Topic(nullptr, "favoritechanged");  // no factory: nothing
    EXPECT_TRUE(State(keptRow) & ROWSTATE_FAVORITE);
}

// A played file is matched to rows by its path, and the progress text is written into the node of
// each row that matches, under the group as well as inside a folder row.
TEST_F(PlayListTopics, LocalProgressReachesEveryRowOfThatFileAtAnyDepth) {
    const std::wstring path = L"C:\\\u89c6\u9891\\\u5c71\u6d77\u60c5 01.mp4";
    host_standins::LocalFileValues v;
    v.id = 1;
    v.name = L"a";
    v.path = path;
    auto top = host_standins::NewLocalFileNode(v);
    v.id = 2;
    // Same path as the first node but another id, so both rows stand for one file.
    auto deep = host_standins::NewLocalFileNode(v);
    v.id = 3;
    v.path = L"C:\\other.mp4";
    auto other = host_standins::NewLocalFileNode(v);
    v.id = 4;
    v.path = L"C:\\folder";
    v.folder = true;
    auto folder = host_standins::NewLocalFileNode(v);
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM topRow = m_wnd->InsertLocalFileRow(&Ctrl(), top, group, RPTI_LAST, 0);
    HRPTITEM folderRow = m_wnd->InsertLocalFileRow(&Ctrl(), folder, group, RPTI_LAST, 0);
    HRPTITEM deepRow = m_wnd->InsertLocalFileRow(&Ctrl(), deep, folderRow, RPTI_LAST, 0);
    m_wnd->InsertLocalFileRow(&Ctrl(), other, group, RPTI_LAST, 0);
    ASSERT_TRUE(topRow && deepRow);

    // The id is still 4, that of the folder node. The folder's text stays empty below, which shows
    // that the path is compared and not the id.
    v.path = path;
    v.folder = false;
    v.playPosition = 100;
    v.duration = 1000;
    auto played = host_standins::NewLocalFileNode(v);
    Topic(static_cast<ILocalFileInfo*>(played.p), "localtime-s");
    // 100 of 1000 is 10 %, below the limit at either depth, so both rows show 100 seconds as
    // 01:40.
    EXPECT_EQ(CPlayListWnd::FormatWatchProgress(2, 100, 1000), top->values().progressText);
    EXPECT_EQ(L"01:40", deep->values().progressText) << "a row two levels down";
    EXPECT_EQ(L"", other->values().progressText);
    EXPECT_EQ(L"", folder->values().progressText);
}

// The path from the message to the record service: an upload text is parsed and passed on as id
// and number, while the import and find-data texts are passed on as a whole. Characters outside
// ASCII are used to catch a narrowing conversion on the way.
TEST_F(PlayListTopics, CloudStatusTextsReachTheRecordServiceWithTheirCharacters) {
    const std::wstring id = L"\u89c6\u9891/\u00e9t\u00e9-1";
    const std::wstring upload = L"{\"result\":[{\"path\":\"" + id + L"\",\"taskStatus\":1}]}";
    Topic(nullptr, "cloudvod_upload", upload.c_str());
    ASSERT_EQ(1u, m_factory->records->uploads.size());
    EXPECT_EQ(id, m_factory->records->uploads[0].first);
    // Task status 1 becomes 3, the same mapping the parser's own test has.
    EXPECT_EQ(3, m_factory->records->uploads[0].second);

    const std::wstring import = L"{\"errorCode\":0,\"task\":\"import\",\"name\":\"\u5bfc\u5165\"}";
    Topic(nullptr, "cloudvod_videosystem", import.c_str());
    ASSERT_EQ(1u, m_factory->records->imports.size());
    EXPECT_EQ(import, m_factory->records->imports[0]) << "the text goes on unchanged";
    // Same topic as before; the "task" field decides that this text goes to ReportFindData.
    Topic(nullptr, "cloudvod_videosystem", L"{\"task\":\"finddata\"}");
    EXPECT_EQ(1u, m_factory->records->finds.size());
}

// Bad input of every kind: a line in the log, nothing reaches the record service, no row
// changes and nothing crashes.
TEST_F(PlayListTopics, BadTopicInputChangesNothing) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    auto programme = Channel(10, L"P", 1, true);
    auto episode = Channel(11, L"E", 1);
    AddChannel(AddChannel(group, programme), episode);
    // Taken after the rows are in and before the first topic, so that each case is compared with
    // the same picture. The new counts are checked separately on the nodes.
    const std::wstring before = Tree();
    struct Case { const char* topic; const wchar_t* data; };
    const Case cases[] = {
        {"cloudvod_upload", L"[{\"path\":\"a\"}]"},
        {"cloudvod_upload", L"{\"result\":{\"path\":\"a\"}}"},
        {"cloudvod_upload", L"{\"result\":\"a\"}"},
        {"cloudvod_upload", L"{\"result\":[]}"},
        {"cloudvod_upload", L"{\"result\":[\"a\"]}"},
        {"cloudvod_upload", L"not json"},
        {"cloudvod_upload", nullptr},
        {"cloudvod_videosystem", L"[\"import\"]"},
        {"cloudvod_videosystem", L"{\"task\":\"import\""},
        {"cloudvod_videosystem", nullptr},
        {"CloudVod-CreateFolder", L"5"},
        {"lookaround_tag_change", L"{}"},
        {"player-statechange", nullptr},
        {"RecentChanged", nullptr},
        {"recentchanged-s", nullptr},
        {"localtime-s", nullptr},
        {"newstatechanged", nullptr},
        {nullptr, L"{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.topic ? c.topic : "(null)") << " " << (c.data ? c.data : L"(null)"));
        // The subject is null throughout this loop, so topics that need one, such as localtime-s,
        // are tried without it.
        Topic(nullptr, c.topic, c.data);
        EXPECT_TRUE(m_factory->records->uploads.empty());
        EXPECT_TRUE(m_factory->records->imports.empty());
        EXPECT_EQ(before, Tree());
        EXPECT_EQ(1, programme->values().newCount);
        EXPECT_EQ(1, episode->values().newCount);
    }
    // A subject of the wrong kind is as good as none.
    Topic(static_cast<IChannelInfo*>(episode.p), "localtime-s");
    Topic(static_cast<IChannelInfo*>(episode.p), "favoritechanged");
    EXPECT_EQ(before, Tree());
}

}  // namespace
}  // namespace playlist_tests
