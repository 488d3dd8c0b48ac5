// The channel manager answers the side panel's requests on later turns of the message loop,
// never inside the asking call, through every registered record filter: a begin update and
// then an end update; records it removes or gains are told the same way.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/common/RefCounted.h"
#include "tests/support/TestSupport.h"

using namespace host_standins;

namespace {

// Gives 0 for null and for an object that is no play list node, so a 0 in the recorded lines can
// mean that no node was passed.
long IdOf(IUnknown* node) {
    CComQIPtr<IPlayListNode> n(node);
    long id = 0;
    if (n) n->GetId(&id);
    return id;
}

// The owner's id and the item count of what an end update carries: "owner:count", "-" for none.
std::wstring ListText(IUnknown* nodes) {
    CComQIPtr<INodeCollection> list(nodes);
    if (!list) return L"-";
    long count = 0;
    list->GetCount(&count);
    // A collection without an owner yields id 0, so a list of two recommendations reads 0:2.
    CComPtr<IDispatch> owner;
    list->GetOwner(&owner);
    return std::to_wstring(IdOf(owner)) + L":" + std::to_wstring(count);
}

// Writes each call it gets as one line.
class RecordingFilter : public NoTypeInfoDispatch<RefCounted<IPlayRecordEventFilter>> {
public:
    // Answers for the three interfaces a filter can be asked for, all with the same pointer. The
    // output is cleared first, so a refused request leaves null, and a granted one adds a
    // reference for the caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IPlayRecordEventFilter))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IPlayRecordEventFilter*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE OnRecordAdded(long kind, IUnknown* node) override {
        return Log(L"added " + std::to_wstring(kind) + L" " + std::to_wstring(IdOf(node)));
    }
    // The id is written twice, once as passed and once as read from the node, so a report carrying
    // the wrong node shows up.
    HRESULT STDMETHODCALLTYPE OnRecordRemoved(long kind, long id, IUnknown* node, long subId) override {
        return Log(L"removed " + std::to_wstring(kind) + L" " + std::to_wstring(id) + L" " +
                   std::to_wstring(IdOf(node)) + L" " + std::to_wstring(subId));
    }
    HRESULT STDMETHODCALLTYPE OnBeginUpdate(long kind, IUnknown* node, long id) override {
        // The line has the passed id before the node's own id, the reverse of the parameter order.
        // A request for an unknown id 555 reads begin 1 555 0, because no node came with it.
        return Log(L"begin " + std::to_wstring(kind) + L" " + std::to_wstring(id) + L" " + std::to_wstring(IdOf(node)));
    }
    // In the line end 1 -1 100 100:3 3 0 the fields are kind 1, status -1, id 100, a list owned by
    // 100 with three items, list key 3 and noExpand 0. A failed answer has status 0 and a dash for
    // the list.
    HRESULT STDMETHODCALLTYPE OnEndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey,
                                          long noExpand) override {
        return Log(L"end " + std::to_wstring(kind) + L" " + std::to_wstring(status) + L" " + std::to_wstring(id) + L" " +
                   ListText(nodes) + L" " + std::to_wstring(listKey) + L" " + std::to_wstring(noExpand));
    }

    std::vector<std::wstring> lines;
    CChannelManagerStandin* removeSelfFrom = nullptr;  // set: the filter leaves at its first call

private:
    // The line is stored before the filter leaves, so the call in which it leaves is still
    // recorded. The pointer is cleared afterwards so that it leaves once. The test holds a
    // reference of its own, which keeps the object alive when the manager drops its one.
    HRESULT Log(const std::wstring& line) {
        lines.push_back(line);
        if (removeSelfFrom) {
            removeSelfFrom->RemoveRecordEventFilter(static_cast<IPlayRecordEventFilter*>(this));
            removeSelfFrom = nullptr;
        }
        return S_OK;
    }
};

CComPtr<IDispatch> Channel(long id, bool programme = false) {
    ChannelNodeValues v;
    v.id = id;
    v.name = L"c" + std::to_wstring(id);
    v.isCollection = programme;
    // A sub id of id + 1000 cannot be mistaken for the id itself in a recorded line; a programme
    // gets 0.
    v.subId = programme ? 0 : id + 1000;
    return CComPtr<IDispatch>(MakeChannelNode(v).p);
}

class ChannelManagerLists : public ::testing::Test {
protected:
    void SetUp() override {
        m_manager = MakeChannelManager();
        // Attach takes over the reference the new object starts with, without adding another.
        m_filter.Attach(new RecordingFilter());
        ASSERT_EQ(S_OK, m_manager->AddRecordEventFilter(static_cast<IPlayRecordEventFilter*>(m_filter.p)));
        m_programme = Channel(100, true);
        // Programme 100 gets three episodes under sub-list 3. The tests ask for exactly this pair,
        // and the same programme under another sub-list has no list.
        m_manager->SetEpisodes(3, 100, m_programme, {Channel(101), Channel(102), Channel(103)});
    }
    // Pumps until every posted event ran.
    void Settle() { ASSERT_TRUE(testing_support::PumpUntil([this] { return m_manager->eventsInFlight() == 0; })); }
    std::vector<std::wstring>& lines() { return m_filter->lines; }

    CComPtr<CChannelManagerStandin> m_manager;
    CComPtr<RecordingFilter> m_filter;
    CComPtr<IDispatch> m_programme;
};

}  // namespace

TEST_F(ChannelManagerLists, AnEpisodeListArrivesLaterAsBeginThenEndAndIsHeldAfterwards) {
    VARIANT_BOOL expired = VARIANT_FALSE;
    m_manager->IsListExpired(kListEpisodes, 3, 100, &expired);
    EXPECT_EQ(VARIANT_TRUE, expired) << "nothing fetched yet";
    long request = 0;
    ASSERT_EQ(S_OK, m_manager->RequestList(3, 100, 0, &request));
    EXPECT_NE(0, request);
    // Checked before any message is pumped: the request has returned, yet neither begin nor end
    // may have reached the filter.
    EXPECT_TRUE(lines().empty()) << "an answer inside the asking call";
    Settle();
    EXPECT_EQ((std::vector<std::wstring>{L"begin 1 100 100", L"end 1 -1 100 100:3 3 0"}), lines());

    CComPtr<IDispatch> held;
    ASSERT_EQ(S_OK, m_manager->GetList(kListEpisodes, 3, 100, &held));
    EXPECT_EQ(L"100:3", ListText(held));
    m_manager->IsListExpired(kListEpisodes, 3, 100, &expired);
    EXPECT_EQ(VARIANT_FALSE, expired);
    // Expiry can be set by hand after a fetch, and the next question then gives the same reply as
    // before the first one.
    m_manager->ExpireList(kListEpisodes, 3, 100);
    m_manager->IsListExpired(kListEpisodes, 3, 100, &expired);
    EXPECT_EQ(VARIANT_TRUE, expired);
    // The same programme under another sub-list is another list.
    held.Release();
    EXPECT_EQ(S_FALSE, m_manager->GetList(kListEpisodes, 4, 100, &held));
}

TEST_F(ChannelManagerLists, TheTestChoosesHowAnAnswerComes) {
    // Each mode is checked in two steps, because a late answer differs from one that does not come
    // only once the held answers are released.
    struct Case {
        AnswerMode mode;
        std::vector<std::wstring> afterPump;    // what the filter heard once the loop ran
        std::vector<std::wstring> afterRelease; // and after ReleaseLateAnswers
    } cases[] = {
        {AnswerMode::kNormal, {L"begin 1 100 100", L"end 1 -1 100 100:3 3 0"}, {}},
        {AnswerMode::kFail, {L"begin 1 100 100", L"end 1 0 100 - 3 0"}, {}},
        {AnswerMode::kTwice,
         {L"begin 1 100 100", L"end 1 -1 100 100:3 3 0", L"begin 1 100 100", L"end 1 -1 100 100:3 3 0"},
         {}},
        {AnswerMode::kNever, {L"begin 1 100 100"}, {}},
        {AnswerMode::kLate, {L"begin 1 100 100"}, {L"end 1 -1 100 100:3 3 0"}},
    };
    for (const Case& c : cases) {
        lines().clear();
        // Replaces the mode the previous case set for the same kind and id, so the cases can share
        // one manager.
        m_manager->SetAnswerMode(kRecordKindWatch, 100, c.mode);
        long request = 0;
        m_manager->RequestList(3, 100, 0, &request);
        Settle();
        EXPECT_EQ(c.afterPump, lines()) << static_cast<int>(c.mode);
        // Cleared between the steps, so the second comparison sees only what the release brought.
        // It is done in every mode, and just the late one has anything left to tell.
        lines().clear();
        m_manager->ReleaseLateAnswers();
        Settle();
        EXPECT_EQ(c.afterRelease, lines()) << static_cast<int>(c.mode);
    }
    // An id the manager has no list for fails; an answer mode for any id applies to it.
    lines().clear();
    m_manager->SetAnswerMode(kRecordKindWatch, CChannelManagerStandin::kAnyId, AnswerMode::kNever);
    m_manager->SetAnswerMode(kRecordKindWatch, 100, AnswerMode::kNormal);
    long request = 0;
    m_manager->RequestList(0, 555, 0, &request);
    m_manager->RequestList(3, 100, 0, &request);
    Settle();
    // The unknown id gets a begin without a node, then an end with status 0 and no list. Programme
    // 100 is answered in full, since the mode set for its own id decides over the one set for any
    // id.
    EXPECT_EQ((std::vector<std::wstring>{L"begin 1 555 0", L"end 1 0 555 - 0 0", L"begin 1 100 100",
                                         L"end 1 -1 100 100:3 3 0"}),
              lines());
}

TEST_F(ChannelManagerLists, RecordsRemovedAndAddedChangeTheHistoryAndAreToldLater) {
    CComPtr<IDispatch> a = Channel(7), b = Channel(8), c = Channel(9);
    m_manager->History()->Append(a);
    m_manager->History()->Append(b);
    m_manager->History()->Append(c);

    VARIANT node, kind;
    VariantInit(&node);
    VariantInit(&kind);
    node.vt = VT_DISPATCH;
    // The variant borrows the pointer without a reference of its own. The smart pointers above
    // keep the nodes alive, and the variant must not be cleared, as that would release a reference
    // it does not hold.
    node.pdispVal = b;
    kind.vt = VT_I4;
    kind.lVal = 0;
    EXPECT_EQ(S_OK, m_manager->RemoveRecord(node, kind, 1));
    node.pdispVal = c;
    EXPECT_EQ(S_OK, m_manager->RemoveRecord(node, kind, 0));  // no report without notify
    // Notification is on again here, but the record has already gone, so the call returns S_FALSE
    // and the lines below contain no report of it.
    EXPECT_EQ(S_FALSE, m_manager->RemoveRecord(node, kind, 1)) << "a record already gone";
    m_manager->AddWatchRecord(Channel(10));
    EXPECT_TRUE(lines().empty());
    Settle();
    // Record 8 is reported with its sub id 1008, and record 10 as added. Record 9 was removed
    // without notification and is missing.
    EXPECT_EQ((std::vector<std::wstring>{L"removed 1 8 8 1008", L"added 1 10"}), lines());

    CComPtr<IDispatch> history;
    // The watch history is read as the episode list with key 0 and id 0.
    ASSERT_EQ(S_OK, m_manager->GetList(kListEpisodes, 0, 0, &history));
    CComQIPtr<INodeCollection> list(history);
    std::vector<long> ids;
    long count = 0;
    list->GetCount(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        list->GetItem(i, &item);
        ids.push_back(IdOf(item));
    }
    // The new record stands in front of the older one, and both removed records are gone.
    EXPECT_EQ((std::vector<long>{10, 7}), ids);
    CComPtr<IDispatch> found;
    EXPECT_EQ(S_FALSE, list->FindNode(NODE_CHANNEL, 8, &found));
    EXPECT_EQ(S_OK, list->FindNode(NODE_CHANNEL, 10, &found));

    VARIANT bad;
    // An empty variant holds no object, so there is no record to look for.
    VariantInit(&bad);
    EXPECT_EQ(E_INVALIDARG, m_manager->RemoveRecord(bad, kind, 1));
}

TEST_F(ChannelManagerLists, FoldersGuidesRecommendationsAndTvChannelsAnswerWithTheirKinds) {
    LocalFileValues folderValues;
    folderValues.id = 40;
    folderValues.name = L"Downloads";
    folderValues.path = L"C:\\Downloads";
    LocalFileValues fileValues;
    fileValues.id = 41;
    fileValues.parentId = 40;
    fileValues.path = L"C:\\Downloads\\a.mp4";
    // One child inside the folder, which accounts for the 40:1 in the folder's end update.
    CComPtr<CLocalFileNodeStandin> folder =
        NewLocalFolderNode(folderValues, {CComPtr<IDispatch>(NewLocalFileNode(fileValues).p)});
    CComPtr<CLocalFileNodeStandin> file = NewLocalFileNode(fileValues);
    // The refused call must leave no trace: the expected lines below start with the folder's
    // update.
    EXPECT_EQ(E_INVALIDARG, m_manager->RefreshLocalFolder(static_cast<ILocalFileInfo*>(file.p))) << "a file is no folder";
    EXPECT_EQ(S_OK, m_manager->RefreshLocalFolder(static_cast<ILocalFileInfo*>(folder.p)));

    TvChannelValues tv;
    tv.id = 60;
    tv.name = L"News";
    CComPtr<CTvChannelStandin> entry = NewTvChannel(tv);
    CComPtr<CLiveTvFolderStandin> tvFolder =
        NewLiveTvFolder(L"Central", {CComPtr<IDispatch>(static_cast<ILiveTvEntry*>(entry.p))});
    m_manager->SetTvFolders({CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(tvFolder.p))});
    VARIANT_BOOL expired = VARIANT_FALSE;
    m_manager->GetTvChannelsExpired(&expired);
    EXPECT_EQ(VARIANT_TRUE, expired);
    // TV channels and guides both report with kind 5. The id separates them: 0 for the channel
    // list, the channel's own id for a guide.
    m_manager->RequestTvChannels();
    m_manager->RequestGuide(60);
    // No TV channel has id 61, so its begin carries no node and its end has status 0.
    m_manager->RequestGuide(61);
    m_manager->SetRecommended({Channel(70), Channel(71)});
    long request = 0;
    m_manager->RequestRecommended(&request);
    Settle();
    // Updates arrive in the order of the requests. The TV channels' end succeeds with status -1
    // but shows a dash, as it brings nothing that can be read as a node collection; the folders
    // are fetched through GetList further down.
    EXPECT_EQ((std::vector<std::wstring>{L"begin 2 40 40", L"end 2 -1 40 40:1 0 0", L"begin 5 0 0", L"end 5 -1 0 - 0 0",
                                         L"begin 5 60 60", L"end 5 -1 60 60:1 0 0", L"begin 5 61 0", L"end 5 0 61 - 0 0",
                                         L"begin 4 0 0", L"end 4 -1 0 0:2 0 0"}),
              lines());
    m_manager->GetTvChannelsExpired(&expired);
    EXPECT_EQ(VARIANT_FALSE, expired);
    CComPtr<IDispatch> folders, guide;
    ASSERT_EQ(S_OK, m_manager->GetList(kListLiveTv, 0, 0, &folders));
    CComQIPtr<ILiveTvFolder> list(folders);
    ASSERT_TRUE(list);
    long count = 0;
    list->GetCount(&count);
    // Counts the folders that were set, not the channels inside them.
    EXPECT_EQ(1, count);
    ASSERT_EQ(S_OK, m_manager->GetGuide(60, &guide));
    EXPECT_EQ(60, IdOf(guide)) << "a TV entry is its own guide";
}

TEST_F(ChannelManagerLists, AFilterThatLeavesInsideItsCallHearsNothingMore) {
    CComPtr<RecordingFilter> second;
    second.Attach(new RecordingFilter());
    m_manager->AddRecordEventFilter(static_cast<IPlayRecordEventFilter*>(second.p));
    // Adding the same filter again returns S_FALSE and must not register it twice, or one removal
    // would leave it listening.
    EXPECT_EQ(S_FALSE, m_manager->AddRecordEventFilter(static_cast<IPlayRecordEventFilter*>(second.p)));
    second->removeSelfFrom = m_manager;
    long request = 0;
    m_manager->RequestList(3, 100, 0, &request);
    Settle();
    // The second filter heard the begin and left during it, so the end no longer reached it. The
    // first filter got both calls, which shows that a removal in the middle of an update does not
    // disturb the others.
    EXPECT_EQ(1u, second->lines.size());
    EXPECT_EQ(2u, lines().size());
    EXPECT_EQ(1u, m_manager->filterCount());
    EXPECT_EQ(E_INVALIDARG, m_manager->AddRecordEventFilter(nullptr));
}
