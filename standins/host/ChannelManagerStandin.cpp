/*
 * Answers keyword searches and hot-key requests later, and guide requests at once. Search and
 * RequestHotKeys build a collection of channel nodes; Queue gives it a request id, keeps it in
 * m_answers and arms one thread timer for the whole batch. Once the asking thread pumps messages,
 * OnAnswerTimer finds the manager through the ArmedTimers map, and DeliverAnswers fires the
 * waiting answers to the event sinks in request order. Until then StopSearch can take an answer
 * out. The map holds plain pointers without a reference, so a manager must leave it before it
 * dies.
 */
#include "standins/host/ChannelManagerStandin.h"

#include <oleauto.h>
#include <new>

#include "host/ILiveTvFolder.h"
#include "standins/common/HostCallCount.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"

namespace host_standins {
namespace {

// Thread timers carry no context: the manager each armed timer delivers for. The map lives
// as long as the process: the factory's shared manager is a static too, released at exit after
// a map made later would already be gone.
std::map<UINT_PTR, CChannelManagerStandin*>& ArmedTimers() {
    static auto* timers = new std::map<UINT_PTR, CChannelManagerStandin*>;
    return *timers;
}

class CEpgScheduleStandin : public NoTypeInfoDispatch<RefCounted<IEpgSchedule>> {
public:
    explicit CEpgScheduleStandin(const EpgScheduleData& data) : m_data(data) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IEpgSchedule))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IEpgSchedule*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetCurrentIndex(long* index) override {
        if (!index) return E_POINTER;
        *index = m_data.currentIndex;
        // The value -1, no programme on air, also goes out with S_OK; GetTitle refuses it as an
        // index, so a caller has to test it first.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTitle(long index, BSTR* title) override {
        if (!title) return E_POINTER;
        *title = nullptr;
        // With three titles, 0 to 2 pass, while -1 and 3 give E_INVALIDARG and a null title. An
        // empty title still yields a non-null, zero-length BSTR, so a null result below can only
        // mean that memory ran out.
        if (index < 0 || static_cast<size_t>(index) >= m_data.titles.size()) return E_INVALIDARG;
        const std::wstring& text = m_data.titles[static_cast<size_t>(index)];
        *title = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *title ? S_OK : E_OUTOFMEMORY;
    }

private:
    const EpgScheduleData m_data;  // the schedule as it was when asked for
};

ChannelNodeValues SearchResultValues(const CatalogueChannel& channel) {
    ChannelNodeValues v;
    v.id = channel.channelId;
    v.catalogId = channel.catalogId;
    v.name = channel.name;
    v.years = channel.years;
    v.actors = channel.actors;
    v.programType = channel.programType;
    v.downloadFlagB = channel.downloadFlagB;
    // The directors travel in the episode name field, so a reader of a search result gets them
    // from GetEpisodeName.
    v.episodeName = channel.directors;
    v.picUrl = channel.picUrl;
    v.subIdFlag = channel.subIdFlag;
    return v;
}

}  // namespace

CChannelManagerStandin::CChannelManagerStandin()
    : EventSource<NoTypeInfoDispatch<
          RefCounted<IChannelManager, IChannelLocalList, IConnectionPointContainer, IConnectionPoint>>>(
          __uuidof(_IChannelManagerEvents)) {}

CChannelManagerStandin::~CChannelManagerStandin() {
    // An armed timer would otherwise call back for a destroyed manager. A timer message already
    // queued survives KillTimer, but with the map entry gone OnAnswerTimer ignores it.
    if (m_answerTimer) {
        KillTimer(nullptr, m_answerTimer);
        ArmedTimers().erase(m_answerTimer);
    }
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown must give the same pointer on each request, as COM compares objects by it, so it
    // always goes through the IChannelManager base. The other interfaces are separate bases and
    // need their own casts.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, __uuidof(IChannelManager))) {
        *out = static_cast<IChannelManager*>(this);
    } else if (IsEqualIID(iid, __uuidof(IChannelLocalList))) {
        *out = static_cast<IChannelLocalList*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::Search(BSTR keyword, long* requestId) {
    if (!requestId) return E_POINTER;
    *requestId = 0;
    try {
        // SysStringLen gives 0 for a null BSTR, so a null keyword becomes an empty key. The
        // explicit length also keeps any embedded null characters.
        const std::wstring key(keyword ? keyword : L"", SysStringLen(keyword));
        m_searches.push_back(key);
        std::vector<CComPtr<IDispatch>> nodes;
        for (const CatalogueChannel& channel : CatalogueSearch(key)) {
            nodes.push_back(CComPtr<IDispatch>(MakeChannelNode(SearchResultValues(channel))));
        }
        return Queue(requestId, MakeNodeCollection(nodes));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::StopSearch(long requestId) {
    CountHostCall();
    try {
        m_stoppedSearches.push_back(requestId);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // Ids are handed out once, so the first match is the sole one. The timer stays armed even if
    // the list is now empty; it then fires no event.
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (it->requestId == requestId) {
            m_answers.erase(it);
            break;
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::RequestHotKeys(long* requestId) {
    if (!requestId) return E_POINTER;
    *requestId = 0;
    try {
        std::vector<CComPtr<IDispatch>> nodes;
        for (size_t i = 0; i < m_hotKeys.size(); ++i) {
            ChannelNodeValues v;
            // Ids follow the position from 1: the first hot key gets 1, the third gets 3.
            v.id = static_cast<long>(i + 1);
            v.name = m_hotKeys[i];
            nodes.push_back(CComPtr<IDispatch>(MakeChannelNode(v)));
        }
        return Queue(requestId, MakeNodeCollection(nodes));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetGuide(long channelId, IDispatch** guide) {
    CountHostCall();
    if (!guide) return E_POINTER;
    *guide = nullptr;
    ++m_scheduleRequests;
    // A live TV entry is its own guide.
    for (const CComPtr<IDispatch>& folder : m_tvSource) {
        CComQIPtr<ILiveTvFolder> f(folder);
        long count = 0;
        // A folder that is no ILiveTvFolder or cannot give its count is passed over, and the
        // search goes on with the next one.
        if (!f || FAILED(f->GetCount(&count))) continue;
        for (long i = 0; i < count; ++i) {
            CComPtr<IDispatch> item;
            CComQIPtr<IPlayListNode> entry;
            long id = 0;
            if (SUCCEEDED(f->GetItem(i, &item)) && (entry = item) && SUCCEEDED(entry->GetId(&id)) && id == channelId) {
                CComQIPtr<IEpgSchedule> schedule(item);
                // CopyTo adds the caller's reference. An entry with the right id but no
                // IEpgSchedule does not end the search; a later entry or m_schedules can still
                // answer.
                if (schedule) return item.CopyTo(guide);
            }
        }
    }
    auto it = m_schedules.find(channelId);
    if (it == m_schedules.end()) return S_FALSE;
    try {
        *guide = new CEpgScheduleStandin(it->second);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::AddLocalFile(BSTR path, long reserved) {
    if (reserved != 0) return E_INVALIDARG;
    try {
        m_localFiles.emplace_back(path ? path : L"", SysStringLen(path));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::Refresh() {
    ++m_localListRefreshes;
    return S_OK;
}

void CChannelManagerStandin::SetSchedule(long channelId, const std::vector<std::wstring>& titles, long currentIndex) {
    // Replaces the channel's whole earlier schedule. Guide objects already handed out keep their
    // own copy of the old one.
    m_schedules[channelId] = EpgScheduleData{titles, currentIndex};
}

void CChannelManagerStandin::FireSearchResult(VARIANT_BOOL ok, long requestId, IDispatch* collection) {
    VARIANT args[4];
    for (VARIANT& v : args) VariantInit(&v);
    // The count stays 0 when the collection is null or does not offer INodeCollection; the event
    // is fired all the same.
    long count = 0;
    CComQIPtr<INodeCollection> nodes(collection);
    if (nodes) nodes->GetCount(&count);
    args[0].vt = VT_BOOL;
    args[0].boolVal = ok;
    args[1].vt = VT_I4;
    args[1].lVal = count;
    args[2].vt = VT_I4;
    args[2].lVal = requestId;
    args[3].vt = VT_DISPATCH;
    args[3].pdispVal = collection;  // borrowed for the call
    m_eventSinks.Fire(kDispidSearchResult, args, 4);
}

HRESULT CChannelManagerStandin::Queue(long* requestId, CComPtr<INodeCollection> collection) {
    if (!collection) return E_OUTOFMEMORY;
    // Requests made before the timer fires share it. If it cannot be armed, the request fails
    // before an id is used up or an answer stored.
    if (!m_answerTimer) {
        m_answerTimer = SetTimer(nullptr, 0, 0, &OnAnswerTimer);
        if (!m_answerTimer) return HRESULT_FROM_WIN32(GetLastError());
        ArmedTimers()[m_answerTimer] = this;
    }
    const long id = m_nextRequestId++;
    m_answers.push_back(Answer{id, collection});
    *requestId = id;
    return S_OK;
}

void CChannelManagerStandin::DeliverAnswers() {
    // A sink may drop the last reference to the manager from inside its call.
    CComPtr<CChannelManagerStandin> keep(this);
    // Sinks may call Search or StopSearch during the event, which changes m_answers. Looping over
    // a swapped-out list keeps the iterators valid, and new requests wait for the next timer.
    std::vector<Answer> answers;
    answers.swap(m_answers);
    for (const Answer& answer : answers) {
        FireSearchResult(VARIANT_TRUE, answer.requestId, answer.collection);
    }
}

void CALLBACK CChannelManagerStandin::OnAnswerTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // Thread timers repeat until killed, and each batch needs just one call.
    KillTimer(nullptr, id);
    auto it = ArmedTimers().find(id);
    if (it == ArmedTimers().end()) return;
    CChannelManagerStandin* manager = it->second;
    ArmedTimers().erase(it);
    // Must be cleared before delivery: a sink that searches again would otherwise find a timer id
    // in Queue, arm nothing and never get its answer. Nothing may touch the manager after
    // DeliverAnswers, since a sink may have dropped its last reference.
    manager->m_answerTimer = 0;
    manager->DeliverAnswers();
}

CComPtr<CChannelManagerStandin> MakeChannelManager() {
    CComPtr<CChannelManagerStandin> manager;
    // Attach takes over the reference the new object starts with; a failed allocation gives a null
    // pointer.
    manager.Attach(new (std::nothrow) CChannelManagerStandin());
    return manager;
}

}  // namespace host_standins
