#pragma once
// The host's channel manager: each channel's programme guide (set by the test or the demo),
// keyword searches over the channel catalogue and the hot keys, answered later on the
// thread that asked through _IChannelManagerEvents::OnSearchResult, and the local list that
// counts the refreshes asked after downloads.
// For the side panel it holds the node lists (the watch history, episode lists, the local
// folders, the live TV folders) and answers list, folder, guide, recommendation and TV
// channel requests later, on a later turn of the asking thread's message loop, through every
// registered record filter: a begin update, then on a further turn the end update. A test
// can make an answer fail, come late, come twice or never come.
#include <windows.h>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/IChannelManager.h"
#include "host/IChannelManagerFactory.h"
#include "host/INodeCollection.h"
#include "host/IPlayRecordEventFilter.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/EventSinks.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CNodeCollectionStandin;
class CLocalManagerStandin;
class CRecordListStandin;

// How the end update of a request arrives.
enum class AnswerMode {
    kNormal,  // succeeds
    kFail,    // fails (a status other than kUpdateSucceeded, no list)
    kLate,    // held until ReleaseLateAnswers
    kTwice,   // the whole answer comes twice
    kNever,   // the begin update comes, the end update never
};

struct EpgScheduleData {
    std::vector<std::wstring> titles;  // programmes in order
    long currentIndex = -1;            // programme on air, -1 none
};

class CChannelManagerStandin
    : public EventSource<NoTypeInfoDispatch<
          RefCounted<IChannelManager, IChannelLocalList, IConnectionPointContainer, IConnectionPoint>>> {
public:
    CChannelManagerStandin();
    ~CChannelManagerStandin() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    // Answers with the catalogue's channels whose name holds the keyword, any letter case.
    HRESULT STDMETHODCALLTYPE Search(BSTR keyword, long* requestId) override;
    // An answer not yet delivered is dropped.
    HRESULT STDMETHODCALLTYPE StopSearch(long requestId) override;
    // Answers with one channel node per hot key, the key as its name.
    HRESULT STDMETHODCALLTYPE RequestHotKeys(long* requestId) override;
    // S_FALSE and no object for a channel without a schedule.
    HRESULT STDMETHODCALLTYPE GetGuide(long channelId, IDispatch** guide) override;
    // Keeps the file; E_INVALIDARG for a reserved value other than 0.
    HRESULT STDMETHODCALLTYPE AddLocalFile(BSTR path, long reserved) override;
    HRESULT STDMETHODCALLTYPE Refresh() override;

    // The side panel's part (ChannelManagerLists.cpp).
    HRESULT STDMETHODCALLTYPE IsListExpired(long list, long subList, long id, VARIANT_BOOL* expired) override;
    HRESULT STDMETHODCALLTYPE FindList(long list, long reserved, long key, IDispatch** collection) override;
    HRESULT STDMETHODCALLTYPE RefreshLists() override;
    // Removes the watch record of the node's channel from the history; with notify, the
    // filters hear of it later (slot 8).
    HRESULT STDMETHODCALLTYPE RemoveRecord(VARIANT node, VARIANT kind, long notify) override;
    // The episode list given by SetEpisodes for (subList, id), with the programme as owner.
    HRESULT STDMETHODCALLTYPE RequestList(long subList, long id, long reserved, long* requestId) override;
    HRESULT STDMETHODCALLTYPE GetList(long list, long subList, long id, IDispatch** collection) override;
    // E_INVALIDARG for an object that is no IPlayRecordEventFilter; a filter added twice
    // hears every event once.
    HRESULT STDMETHODCALLTYPE AddRecordEventFilter(IUnknown* filter) override;
    HRESULT STDMETHODCALLTYPE RemoveRecordEventFilter(IUnknown* filter) override;
    HRESULT STDMETHODCALLTYPE RequestRecommended(long* requestId) override;
    HRESULT STDMETHODCALLTYPE GetLocalList(IDispatch** localList) override;
    HRESULT STDMETHODCALLTYPE GetServerTime(DATE* now) override;
    // Re-reads a local folder node; fails at once for a node that is no folder.
    HRESULT STDMETHODCALLTYPE RefreshLocalFolder(IDispatch* node) override;
    HRESULT STDMETHODCALLTYPE AddLocalFolder(BSTR path) override;
    HRESULT STDMETHODCALLTYPE GetLastLocalPath(BSTR* path) override;
    HRESULT STDMETHODCALLTYPE PlayChannel(IDispatch* channel, long source, VARIANT_BOOL collection) override;
    HRESULT STDMETHODCALLTYPE RequestGuide(long channelId) override;
    HRESULT STDMETHODCALLTYPE GetTvChannelsExpired(VARIANT_BOOL* expired) override;
    HRESULT STDMETHODCALLTYPE RequestTvChannels() override;
    HRESULT STDMETHODCALLTYPE GetGuidePastDays(long channelId, long* days) override;
    HRESULT STDMETHODCALLTYPE GetGuideLookBack(long channelId, long* count) override;
    HRESULT STDMETHODCALLTYPE ClearList(long which) override;

    void SetSchedule(long channelId, const std::vector<std::wstring>& titles, long currentIndex);
    void SetHotKeys(const std::vector<std::wstring>& keys) { m_hotKeys = keys; }
    // Fires OnSearchResult at once with what the caller gives, as a host might.
    void FireSearchResult(VARIANT_BOOL ok, long requestId, IDispatch* collection);

    int scheduleRequests() const { return m_scheduleRequests; }
    int localListRefreshes() const { return m_localListRefreshes; }
    const std::vector<std::wstring>& localFilesAdded() const { return m_localFiles; }
    const std::vector<std::wstring>& searches() const { return m_searches; }
    const std::vector<long>& stoppedSearches() const { return m_stoppedSearches; }
    size_t pendingAnswers() const { return m_answers.size(); }
    // Forgets the keywords and stopped searches recorded so far.
    void ClearRecords() {
        m_searches.clear();
        m_stoppedSearches.clear();
    }
    long lastRequestId() const { return m_nextRequestId - 1; }

    // ---- the side panel's data, set by the test or the demo
    // The watch history (list 11 with (0, 0)), newest first; held from the start.
    CNodeCollectionStandin* History();
    // A list held at once (list 16 the local folders, or any other number and keys).
    void SetList(long list, long subList, long id, const std::vector<CComPtr<IDispatch>>& nodes,
                 IDispatch* owner = nullptr);
    CNodeCollectionStandin* HeldList(long list, long subList, long id) const;
    // What RequestList (subList, id) fetches: the programme's episodes; the fetched list is
    // then held as list 11 for (subList, id) and no longer expired.
    void SetEpisodes(long subList, long id, IDispatch* programme, const std::vector<CComPtr<IDispatch>>& episodes);
    void ExpireList(long list, long subList, long id) { m_expired[std::make_tuple(list, subList, id)] = true; }
    void SetRecommended(const std::vector<CComPtr<IDispatch>>& nodes) { m_recommended = nodes; }
    // The live TV folders RequestTvChannels fetches (list 24 from then on).
    void SetTvFolders(const std::vector<CComPtr<IDispatch>>& folders);
    void SetGuideDays(long channelId, long pastDays, long lookBack);
    void SetServerTime(DATE now) { m_serverTime = now; }
    void SetLastLocalPath(const std::wstring& path) { m_lastLocalPath = path; }
    // The record lists and watch records kept in step with the history: ClearList empties the
    // recent records or the favourites; a watch record gained or removed sets or forgets its
    // time in the local manager. Borrowed; the factory's registration sets them.
    void SetRecordLists(CRecordListStandin* recent, CRecordListStandin* favorites, CLocalManagerStandin* local) {
        m_recent = recent;
        m_favorites = favorites;
        m_localManager = local;
    }
    // Adds a watch record at the front of the history; the filters hear of it later (slot 7).
    void AddWatchRecord(IDispatch* node);
    // What the host does when the player writes a watch record: AddWatchRecord, the record
    // first in the recent records, then on later turns the topics "recentchanged-s" (the
    // record as subject) and "recentchanged".
    void WriteWatchRecord(IDispatch* node);
    // Tells every filter on a later turn of the loop, or runs call then.
    void PostRecordAdded(long kind, IDispatch* node);
    void PostRecordRemoved(long kind, long id, IDispatch* node, long subId);
    void PostCall(std::function<void()> call);
    // Tells every filter now (slots 8, 11, 12, 13), as the host does for changes of its own.
    void FireRecordRemoved(long kind, long id, IDispatch* node, long subId);
    void FireRecordAdded(long kind, IDispatch* node);
    void FireReload();
    void FireReorder(long flag, long programmeId, long episodeId, IDispatch* node);
    void FireNodeChanged(long flag, IDispatch* node);
    // How the answers of (update kind, id) come; id kAnyId for every id of that kind.
    static constexpr long kAnyId = LONG_MIN;
    void SetAnswerMode(long kind, long id, AnswerMode mode) { m_answerModes[std::make_pair(kind, id)] = mode; }
    // Delivers the held end updates, in request order; answers how many.
    size_t ReleaseLateAnswers();
    // Posted events not delivered yet; a test pumps messages until it is 0.
    size_t eventsInFlight() const { return m_inFlight; }
    size_t filterCount() const { return m_filters.size(); }
    const std::vector<std::wstring>& localFoldersAdded() const { return m_localFolders; }
    const std::vector<long>& clearedLists() const { return m_clearedLists; }
    const std::vector<long>& requestedGuides() const { return m_requestedGuides; }
    int listRequests() const { return m_listRequests; }
    int recommendedRequests() const { return m_recommendedRequests; }
    int tvChannelRequests() const { return m_tvChannelRequests; }
    int folderRefreshes() const { return m_folderRefreshes; }
    int listRefreshes() const { return m_listRefreshes; }
    // PlayChannel calls as "PlayChannel <id> <source> <collection>".
    const std::vector<std::wstring>& plays() const { return m_plays; }

private:
    struct Answer {
        long requestId;                          // the request it answers
        CComPtr<INodeCollection> collection;     // what it carries
    };
    HRESULT Queue(long* requestId, CComPtr<INodeCollection> collection);
    void DeliverAnswers();
    static void CALLBACK OnAnswerTimer(HWND, UINT, UINT_PTR id, DWORD);

    using ListKey = std::tuple<long, long, long>;  // (list, subList, id)
    struct Source {
        CComPtr<IDispatch> owner;               // the programme or folder
        std::vector<CComPtr<IDispatch>> nodes;  // what the answer carries
    };
    AnswerMode ModeFor(long kind, long id) const;
    // Posts one call to every filter; it runs on a later turn of this thread's loop.
    void Post(std::function<void(IPlayRecordEventFilter*)> call);
    // Begin update now (posted), end update per the answer mode.
    void AnswerUpdate(long kind, long id, IDispatch* beginNode, bool ok, long listKey,
                std::function<CComPtr<IDispatch>()> deliver);
    void ForEachFilter(const std::function<void(IPlayRecordEventFilter*)>& call);
    static void CALLBACK OnPosted(HWND, UINT, UINT_PTR id, DWORD);

    std::vector<CComPtr<IPlayRecordEventFilter>> m_filters;  // in the order added
    CRecordListStandin* m_recent = nullptr;                  // borrowed, may be null
    CRecordListStandin* m_favorites = nullptr;
    CLocalManagerStandin* m_localManager = nullptr;
    std::map<ListKey, CComPtr<IDispatch>> m_lists;           // held lists (CNodeCollectionStandin)
    std::map<ListKey, bool> m_expired;                       // lists the test expired
    std::map<std::pair<long, long>, Source> m_episodes;      // RequestList sources by (subList, id)
    std::vector<CComPtr<IDispatch>> m_recommended;           // RequestRecommended's answer
    CComPtr<IDispatch> m_tvFolders;                          // list 24 once fetched, null before
    std::vector<CComPtr<IDispatch>> m_tvSource;              // what RequestTvChannels fetches
    std::map<long, std::pair<long, long>> m_guideDays;       // channel -> (past days, look-back)
    std::map<std::pair<long, long>, AnswerMode> m_answerModes;
    std::vector<std::function<void()>> m_late;               // held end updates, in order
    size_t m_inFlight = 0;                                   // posted calls not yet run
    DATE m_serverTime = 0;                                   // 0: the clock
    std::wstring m_lastLocalPath;
    std::vector<std::wstring> m_localFolders;                // AddLocalFolder paths
    std::vector<long> m_clearedLists;                        // ClearList arguments
    std::vector<long> m_requestedGuides;                     // RequestGuide arguments
    std::vector<std::wstring> m_plays;
    int m_listRequests = 0;
    int m_recommendedRequests = 0;
    int m_tvChannelRequests = 0;
    int m_folderRefreshes = 0;
    int m_listRefreshes = 0;
    std::map<long, EpgScheduleData> m_schedules;  // by channel id
    std::vector<std::wstring> m_hotKeys;          // in the order they are answered
    std::vector<Answer> m_answers;                // waiting for the answer timer, in request order
    UINT_PTR m_answerTimer = 0;                   // thread timer that delivers them, 0 none
    long m_nextRequestId = 1;                     // request ids are never 0
    int m_scheduleRequests = 0;                   // GetGuide calls
    int m_localListRefreshes = 0;                 // Refresh calls
    std::vector<std::wstring> m_localFiles;       // AddLocalFile paths, in order
    std::vector<std::wstring> m_searches;         // keywords asked, in order
    std::vector<long> m_stoppedSearches;          // StopSearch arguments, in order
};

CComPtr<CChannelManagerStandin> MakeChannelManager();

}  // namespace host_standins
