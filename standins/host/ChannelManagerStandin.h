#pragma once
// The host's channel manager: each channel's programme guide (set by the test or the demo),
// keyword searches over the channel catalogue and the hot keys, answered later on the
// thread that asked through _IChannelManagerEvents::OnSearchResult, and the local list that
// counts the refreshes asked after downloads.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "host/IChannelManager.h"
#include "host/IChannelManagerFactory.h"
#include "host/INodeCollection.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/EventSinks.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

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

private:
    struct Answer {
        long requestId;                          // the request it answers
        CComPtr<INodeCollection> collection;     // what it carries
    };
    HRESULT Queue(long* requestId, CComPtr<INodeCollection> collection);
    void DeliverAnswers();
    static void CALLBACK OnAnswerTimer(HWND, UINT, UINT_PTR id, DWORD);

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
