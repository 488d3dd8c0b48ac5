// The channel manager's lists and record events for the side panel.
#include "standins/host/ChannelManagerStandin.h"

#include <oleauto.h>
#include <new>

#include "host/IChannelInfo.h"
#include "host/ILiveTvFolder.h"
#include "host/ILocalFileInfo.h"
#include "standins/common/HostCallCount.h"
#include "standins/host/HostStandins.h"
#include "standins/host/LocalManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "standins/host/RecordListStandin.h"
#include "standins/host/StandinAnswer.h"

namespace host_standins {
namespace {

// Posted calls by answer id: the message carries no context of its own.
std::map<UINT_PTR, std::function<void()>>& PostedCalls() {
    // Allocated once and never deleted, so a callback that comes late in the process's shutdown
    // still finds the map.
    static auto* calls = new std::map<UINT_PTR, std::function<void()>>;
    return *calls;
}

// Stores a collection as the IDispatch of its ILocalFileList base and takes a reference. AsList
// goes back by the same path, so the two casts have to change together.
CComPtr<IDispatch> AsDispatch(CNodeCollectionStandin* list) {
    return CComPtr<IDispatch>(list ? static_cast<ILocalFileList*>(list) : nullptr);
}

// Valid only for pointers that came from AsDispatch: static_cast checks nothing, and another
// object's IDispatch would give a wrong pointer. The result is borrowed.
CNodeCollectionStandin* AsList(IDispatch* list) {
    return list ? static_cast<CNodeCollectionStandin*>(static_cast<ILocalFileList*>(list)) : nullptr;
}

// Gives 0 for null and for an object that is not a play list node.
long IdOf(IUnknown* node) {
    CComQIPtr<IPlayListNode> n(node);
    long id = 0;
    if (n) n->GetId(&id);
    return id;
}

HRESULT CopyOut(IDispatch* object, IDispatch** out) {
    if (!out) return E_POINTER;
    *out = object;
    if (!object) return S_FALSE;
    object->AddRef();
    return S_OK;
}

}  // namespace

// Runs the call posted under this id. The call is moved out and its entry erased first, because
// the call may post again and change the map, and because a second message with the same id must
// find nothing.
void CALLBACK CChannelManagerStandin::OnPosted(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = PostedCalls().find(id);
    if (it == PostedCalls().end()) return;
    std::function<void()> call = std::move(it->second);
    PostedCalls().erase(it);
    call();
}

void CChannelManagerStandin::ForEachFilter(const std::function<void(IPlayRecordEventFilter*)>& call) {
    // A filter may remove itself, or drop the last reference to this manager, inside its call.
    CComPtr<CChannelManagerStandin> keep(this);
    // Walks a copy, since adding or removing a filter inside a call would invalidate iterators of
    // m_filters. A filter removed meanwhile is still called in this round, kept alive by the copy;
    // one added meanwhile is first called in the next.
    const std::vector<CComPtr<IPlayRecordEventFilter>> filters = m_filters;
    for (const CComPtr<IPlayRecordEventFilter>& filter : filters) call(filter);
}

// Queues the call for OnPosted and counts it in m_inFlight until it runs. When posting fails, the
// count is taken back and the call is dropped without a report.
void CChannelManagerStandin::PostCall(std::function<void()> call) {
    CComPtr<CChannelManagerStandin> keep(this);
    ++m_inFlight;
    const UINT_PTR id = StandinPostAnswer(&OnPosted);
    if (!id) {
        --m_inFlight;
        return;
    }
    // The entry is stored after posting because the id is known only then; this needs OnPosted to
    // run later, not inside StandinPostAnswer. The lambda keeps the manager alive until delivery,
    // and it lowers the count first, so the call does not see itself as still in flight.
    PostedCalls()[id] = [keep, call]() {
        --keep->m_inFlight;
        call();
    };
}

// The filters are read at delivery, not at posting: one added in between gets the event, one
// removed in between does not.
void CChannelManagerStandin::Post(std::function<void(IPlayRecordEventFilter*)> call) {
    CComPtr<CChannelManagerStandin> keep(this);
    PostCall([keep, call]() { keep->ForEachFilter(call); });
}

void CChannelManagerStandin::PostRecordAdded(long kind, IDispatch* node) {
    // The event is delivered after this method has returned, so the node needs a reference held by
    // the lambda.
    CComPtr<IDispatch> keep(node);
    Post([kind, keep](IPlayRecordEventFilter* f) { f->OnRecordAdded(kind, keep); });
}

void CChannelManagerStandin::PostRecordRemoved(long kind, long id, IDispatch* node, long subId) {
    CComPtr<IDispatch> keep(node);
    Post([kind, id, keep, subId](IPlayRecordEventFilter* f) { f->OnRecordRemoved(kind, id, keep, subId); });
}

// A mode set for the exact id wins over one set for the whole kind. With kAnyId late and id 7
// never, a request for 7 gets no end update and one for 8 gets a late one.
AnswerMode CChannelManagerStandin::ModeFor(long kind, long id) const {
    auto it = m_answerModes.find(std::make_pair(kind, id));
    if (it == m_answerModes.end()) it = m_answerModes.find(std::make_pair(kind, kAnyId));
    return it == m_answerModes.end() ? AnswerMode::kNormal : it->second;
}

void CChannelManagerStandin::AnswerUpdate(long kind, long id, IDispatch* beginNode, bool ok, long listKey,
                                          std::function<CComPtr<IDispatch>()> deliver) {
    // Each request method answers through here: a begin update is posted in every mode, then the
    // end update as the mode says. A request that cannot be met (ok is false) always ends as
    // failed, whatever mode was set for it.
    const AnswerMode mode = ok ? ModeFor(kind, id) : AnswerMode::kFail;
    CComPtr<IDispatch> node(beginNode);
    auto begin = [kind, id, node](IPlayRecordEventFilter* f) { f->OnBeginUpdate(kind, node, id); };
    // The list is made when the end update is sent (for a late answer: when it is released).
    auto end = [this, kind, id, listKey, mode, deliver]() {
        CComPtr<IDispatch> nodes;
        if (mode != AnswerMode::kFail && deliver) nodes = deliver();
        // Success depends on a list being there: when deliver answers null, the end update carries
        // status 0 even in normal mode.
        const long status = nodes ? kUpdateSucceeded : 0;
        Post([kind, id, listKey, status, nodes](IPlayRecordEventFilter* f) {
            f->OnEndUpdate(kind, status, id, nodes, listKey, 0);
        });
    };
    Post(begin);
    switch (mode) {
        case AnswerMode::kNever:
            break;
        case AnswerMode::kLate:
            // The stored function holds a plain pointer to this manager, which is enough because
            // the queue is a member of it. A counted reference here would form a cycle and keep
            // the manager alive while the answer waits.
            m_late.push_back(end);
            break;
        case AnswerMode::kTwice:
            // The filters get begin, end, begin, end. Deliver runs once for each end, so a list
            // that it builds is built a second time.
            end();
            Post(begin);
            end();
            break;
        default:
            end();
            break;
    }
}

size_t CChannelManagerStandin::ReleaseLateAnswers() {
    std::vector<std::function<void()>> late;
    // The queue is emptied before the answers are sent, so each is released once. Their end
    // updates are still only posted here and reach the filters later.
    late.swap(m_late);
    for (const std::function<void()>& end : late) end();
    return late.size();
}

// The episode list with sub list 0 and id 0 is the watch history. It is made empty on first use,
// so callers need no earlier setup.
CNodeCollectionStandin* CChannelManagerStandin::History() {
    const ListKey key = std::make_tuple(kListEpisodes, 0L, 0L);
    auto it = m_lists.find(key);
    if (it == m_lists.end()) it = m_lists.emplace(key, AsDispatch(NewNodeCollection({}))).first;
    return AsList(it->second);
}

void CChannelManagerStandin::SetList(long list, long subList, long id, const std::vector<CComPtr<IDispatch>>& nodes,
                                     IDispatch* owner) {
    // Puts a new collection in place of the old one; whoever still holds the old one keeps its old
    // nodes. Dropping the expired mark makes IsListExpired answer false for this list again.
    m_lists[std::make_tuple(list, subList, id)] = AsDispatch(NewNodeCollection(nodes, owner));
    m_expired.erase(std::make_tuple(list, subList, id));
}

// The pointer is borrowed from the map and lasts only until SetList replaces that list.
CNodeCollectionStandin* CChannelManagerStandin::HeldList(long list, long subList, long id) const {
    auto it = m_lists.find(std::make_tuple(list, subList, id));
    return it == m_lists.end() ? nullptr : AsList(it->second);
}

void CChannelManagerStandin::SetEpisodes(long subList, long id, IDispatch* programme,
                                         const std::vector<CComPtr<IDispatch>>& episodes) {
    // Only the source is stored. GetList does not show these episodes until a RequestList for the
    // same sub list and id has been answered, which copies them into a held list.
    Source& source = m_episodes[std::make_pair(subList, id)];
    source.owner = programme;
    source.nodes = episodes;
}

// Takes effect with the next answered RequestTvChannels; folders already handed out stay as they
// are.
void CChannelManagerStandin::SetTvFolders(const std::vector<CComPtr<IDispatch>>& folders) { m_tvSource = folders; }

void CChannelManagerStandin::SetGuideDays(long channelId, long pastDays, long lookBack) {
    m_guideDays[channelId] = std::make_pair(pastDays, lookBack);
}

void CChannelManagerStandin::AddWatchRecord(IDispatch* node) {
    CComQIPtr<IPlayListNode> n(node);
    long kind = 0;
    if (!n || FAILED(n->GetKind(&kind))) return;
    // Removing the same kind and id first moves a programme watched again to the front instead of
    // listing it twice.
    History()->Remove(kind, IdOf(node));
    History()->Insert(0, node);
    if (m_localManager) {
        CComQIPtr<IChannelInfo> channel(node);
        long programme = 0;
        // The programme id stays 0 for a node that has no channel information.
        if (channel) channel->GetCollectionId(&programme);
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        const ULONGLONG now = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // FILETIME counts steps of 100 ns since 1601, and 116444736000000000 of them lie before
        // 1970. Subtracting that and dividing by 10000000 gives Unix seconds in UTC:
        // 116444736010000000 becomes 1.
        m_localManager->Watched(programme, 0, IdOf(node), static_cast<LONGLONG>((now - 116444736000000000ULL) / 10000000ULL));
    }
    CComPtr<IDispatch> keep(node);
    Post([keep](IPlayRecordEventFilter* f) { f->OnRecordAdded(kRecordKindWatch, keep); });
}

void CChannelManagerStandin::WriteWatchRecord(IDispatch* node) {
    if (!node) return;
    // This updates the history and the local manager and posts the filter event. The recent store
    // is a separate list and is updated next, so both are current when the topics posted below
    // arrive.
    AddWatchRecord(node);
    if (m_recent) m_recent->AddNewest(node);
    CComPtr<IDispatch> keep(node);
    // Two topics go out: one with the node as its subject for the single record, then one without
    // a subject for the list as a whole.
    PostCall([keep]() { NotifyHostTopic(keep, "recentchanged-s", L""); });
    PostCall([]() { NotifyHostTopic(nullptr, "recentchanged", L""); });
}

void CChannelManagerStandin::FireRecordRemoved(long kind, long id, IDispatch* node, long subId) {
    // The Fire methods call the filters at once, inside the caller, while the Post methods wait
    // for a message. The borrowed node is therefore enough here.
    ForEachFilter([=](IPlayRecordEventFilter* f) { f->OnRecordRemoved(kind, id, node, subId); });
}

void CChannelManagerStandin::FireRecordAdded(long kind, IDispatch* node) {
    ForEachFilter([=](IPlayRecordEventFilter* f) { f->OnRecordAdded(kind, node); });
}

void CChannelManagerStandin::FireReload() {
    ForEachFilter([](IPlayRecordEventFilter* f) { f->OnReload(0); });
}

void CChannelManagerStandin::FireReorder(long flag, long programmeId, long episodeId, IDispatch* node) {
    ForEachFilter([=](IPlayRecordEventFilter* f) { f->OnReorder(flag, programmeId, episodeId, node); });
}

void CChannelManagerStandin::FireNodeChanged(long flag, IDispatch* node) {
    ForEachFilter([=](IPlayRecordEventFilter* f) { f->OnNodeChanged(flag, node); });
}

// ---- IChannelManager

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::IsListExpired(long list, long subList, long id, VARIANT_BOOL* expired) {
    if (!expired) return E_POINTER;
    const ListKey key = std::make_tuple(list, subList, id);
    // A list that is not held counts as expired, so a first request is due. A held one is expired
    // only while it is marked so. The live TV folders are kept outside m_lists and need their own
    // test.
    const bool held = list == kListLiveTv ? static_cast<bool>(m_tvFolders) : m_lists.count(key) != 0;
    auto it = m_expired.find(key);
    *expired = (!held || (it != m_expired.end() && it->second)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::FindList(long list, long, long key, IDispatch** collection) {
    if (!collection) return E_POINTER;
    *collection = nullptr;
    // The sub list is not compared. When several sub lists hold the same key, the first one found
    // is answered.
    for (const auto& held : m_lists) {
        if (std::get<0>(held.first) == list && std::get<2>(held.first) == key) return CopyOut(held.second, collection);
    }
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RefreshLists() {
    ++m_listRefreshes;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RemoveRecord(VARIANT node, VARIANT kind, long notify) {
    if (node.vt != VT_DISPATCH || !node.pdispVal) return E_INVALIDARG;
    (void)kind;
    // The caller's VARIANT is sure to last only for this call, while the posted event needs the
    // node later, so a reference is taken.
    CComPtr<IDispatch> record(node.pdispVal);
    CComQIPtr<IPlayListNode> n(record);
    // The kind is read from the node itself; the kind argument has no effect.
    long nodeKind = 0, id = 0;
    if (!n || FAILED(n->GetKind(&nodeKind)) || FAILED(n->GetId(&id))) return E_INVALIDARG;
    // A record that is not in the history ends here with S_FALSE: nothing is forgotten and no
    // event is posted.
    if (History()->Remove(nodeKind, id) == 0) return S_FALSE;
    if (m_localManager) m_localManager->Forget(id);
    if (notify) {
        CComQIPtr<IChannelInfo> channel(record);
        long subId = 0;
        if (channel) channel->GetSubId(&subId);
        // The event names the watch record kind, the list that the record left, and not the node's
        // own kind. With notify 0 the removal stays silent.
        Post([id, record, subId](IPlayRecordEventFilter* f) { f->OnRecordRemoved(kRecordKindWatch, id, record, subId); });
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RequestList(long subList, long id, long, long* requestId) {
    if (!requestId) return E_POINTER;
    *requestId = m_nextRequestId++;
    ++m_listRequests;
    // An unknown sub list and id still gets a request id and S_OK; the failure shows only in the
    // end update.
    auto it = m_episodes.find(std::make_pair(subList, id));
    const bool known = it != m_episodes.end();
    CComPtr<IDispatch> owner = known ? it->second.owner : CComPtr<IDispatch>();
    AnswerUpdate(kRecordKindWatch, id, owner, known, subList, [this, subList, id]() {
        // Looked up again because a late answer may run long after the request. It then delivers
        // the episodes set most recently, not those known when the request was made.
        auto source = m_episodes.find(std::make_pair(subList, id));
        if (source == m_episodes.end()) return CComPtr<IDispatch>();
        SetList(kListEpisodes, subList, id, source->second.nodes, source->second.owner);
        return CComPtr<IDispatch>(m_lists[std::make_tuple(kListEpisodes, subList, id)]);
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetList(long list, long subList, long id, IDispatch** collection) {
    if (!collection) return E_POINTER;
    *collection = nullptr;
    if (list == kListLiveTv) return CopyOut(m_tvFolders, collection);
    // Makes the history if it is missing, so that asking for it before anything was watched gives
    // an empty list and not S_FALSE.
    if (list == kListEpisodes && subList == 0 && id == 0) History();
    auto it = m_lists.find(std::make_tuple(list, subList, id));
    return it == m_lists.end() ? S_FALSE : CopyOut(it->second, collection);
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::AddRecordEventFilter(IUnknown* filter) {
    CComQIPtr<IPlayRecordEventFilter> f(filter);
    if (!f) return E_INVALIDARG;
    // Adding the same filter again is refused with S_FALSE; otherwise it would get each event
    // twice and need two removals.
    for (const CComPtr<IPlayRecordEventFilter>& held : m_filters) {
        if (held == f) return S_FALSE;
    }
    m_filters.push_back(f);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RemoveRecordEventFilter(IUnknown* filter) {
    CComQIPtr<IPlayRecordEventFilter> f(filter);
    // Null or an unknown filter matches nothing and gives S_FALSE, as null is never stored.
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        if (*it == f) {
            m_filters.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RequestRecommended(long* requestId) {
    const long id = m_nextRequestId++;
    // The caller may pass null when it does not need the id; the number is used up all the same.
    if (requestId) *requestId = id;
    ++m_recommendedRequests;
    AnswerUpdate(kRecordKindRecommended, 0, nullptr, true, 0,
                 [this]() { return AsDispatch(NewNodeCollection(m_recommended)); });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetLocalList(IDispatch** localList) {
    if (!localList) return E_POINTER;
    *localList = nullptr;
    // The local list answers IChannelLocalList on this same object.
    *localList = static_cast<IChannelManager*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetServerTime(DATE* now) {
    CountHostCall();
    if (!now) return E_POINTER;
    if (m_serverTime != 0) {
        *now = m_serverTime;
        return S_OK;
    }
    SYSTEMTIME st;
    GetLocalTime(&st);
    return SystemTimeToVariantTime(&st, now) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RefreshLocalFolder(IDispatch* node) {
    CComQIPtr<ILocalFileInfo> folder(node);
    VARIANT_BOOL isFolder = VARIANT_FALSE;
    // Null, a plain file or an object without file information is refused before the refresh is
    // counted, and no update is posted.
    if (!folder || FAILED(folder->GetIsFolder(&isFolder)) || isFolder != VARIANT_TRUE) return E_INVALIDARG;
    ++m_folderRefreshes;
    long id = 0;
    folder->GetId(&id);
    CComPtr<IDispatch> keep(node);
    AnswerUpdate(kRecordKindLocal, id, node, true, 0, [keep]() {
        // The children are read when the end update is made, so a late answer shows the entries as
        // they are at its release.
        CComQIPtr<ILocalFileInfo> f(keep);
        CComPtr<IDispatch> children;
        if (f) f->GetChildren(&children);
        // A folder without entries answers an empty list that it owns.
        return children ? children : AsDispatch(NewNodeCollection({}, keep));
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::AddLocalFolder(BSTR path) {
    try {
        // A null path has length 0 and is recorded as an empty string.
        m_localFolders.emplace_back(path ? path : L"", SysStringLen(path));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetLastLocalPath(BSTR* path) {
    if (!path) return E_POINTER;
    *path = SysAllocStringLen(m_lastLocalPath.data(), static_cast<UINT>(m_lastLocalPath.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::PlayChannel(IDispatch* channel, long source, VARIANT_BOOL collection) {
    if (!channel) return E_INVALIDARG;
    try {
        // Logs the call as text: channel 12, source 3 and a whole collection give "PlayChannel 12
        // 3 1". Only VARIANT_TRUE, which is -1, counts as a collection; a caller passing 1 is
        // logged with 0.
        m_plays.push_back(L"PlayChannel " + std::to_wstring(IdOf(channel)) + L" " + std::to_wstring(source) + L" " +
                          std::to_wstring(collection == VARIANT_TRUE ? 1 : 0));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RequestGuide(long channelId) {
    m_requestedGuides.push_back(channelId);
    CComPtr<IDispatch> entry;
    // The guide entry is fetched now and kept by the lambda, so a late answer delivers the guide
    // of request time. A channel without one leaves the entry null, and the update ends as failed.
    GetGuide(channelId, &entry);
    --m_scheduleRequests;  // the lookup above is not the library's
    AnswerUpdate(kRecordKindGuide, channelId, entry, entry.p != nullptr, 0, [entry]() {
        CComQIPtr<IPlayListNode> n(entry);
        if (!n) return CComPtr<IDispatch>();
        // The answer is a list of one node, with the guide entry serving both as that node and as
        // the list's owner.
        return AsDispatch(NewNodeCollection({entry}, entry));
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetTvChannelsExpired(VARIANT_BOOL* expired) {
    if (!expired) return E_POINTER;
    *expired = m_tvFolders ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RequestTvChannels() {
    ++m_tvChannelRequests;
    AnswerUpdate(kRecordKindGuide, 0, nullptr, true, 0, [this]() {
        CComPtr<CLiveTvFolderStandin> folders = NewLiveTvFolder(L"", m_tvSource);
        // Set only when the answer is made: until then, and for good in the never mode, a first
        // request leaves GetTvChannelsExpired answering true. A failed one keeps the folders held
        // before.
        m_tvFolders = CComPtr<IDispatch>(static_cast<ILiveTvFolder*>(folders.p));
        return m_tvFolders;
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetGuidePastDays(long channelId, long* days) {
    if (!days) return E_POINTER;
    // A channel without a SetGuideDays entry has 0 past days. The pair holds the past days first
    // and the look-back count second.
    auto it = m_guideDays.find(channelId);
    *days = it == m_guideDays.end() ? 0 : it->second.first;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetGuideLookBack(long channelId, long* count) {
    CountHostCall();
    if (!count) return E_POINTER;
    auto it = m_guideDays.find(channelId);
    *count = it == m_guideDays.end() ? 0 : it->second.second;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::ClearList(long which) {
    // An unknown value is refused before it is logged, so m_clearedLists holds only requests that
    // were accepted.
    if (which != kClearRecent && which != kClearFavorites) return E_INVALIDARG;
    m_clearedLists.push_back(which);
    if (which == kClearRecent) {
        // Watch records live in three places, and all of them are emptied so that they keep
        // agreeing. The history keeps its collection object, so a caller that already holds it
        // sees it become empty. This method itself posts no event to the filters.
        History()->Clear();
        if (m_recent) m_recent->Clear();
        if (m_localManager) m_localManager->Clear();
    } else if (m_favorites) {
        m_favorites->Clear();
    }
    return S_OK;
}

}  // namespace host_standins
