#pragma once
// The host's local watch records ("KyChLocalManager;1"): per channel id how far it was
// watched, how long it is and when it was last watched, which episode of each programme (and
// of each of its sub-lists) was watched last, and cloud items by id text. The channel manager
// keeps it in step: a watch record it gains or removes sets or clears the record's time.
#include <windows.h>
#include <map>
#include <string>
#include <utility>

#include "host/IKyChLocalManager.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

struct WatchRecord {
    long position = 0;          // seconds
    long length = 0;            // seconds
    LONGLONG time = 0;          // seconds since 1970 (UTC), 0 for none
    long watched = 0;           // watched to the end (channels addressed by sub id)
};

class CLocalManagerStandin : public NoTypeInfoDispatch<RefCounted<IKyChLocalManager>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetLastWatchedId(long programmeId, long* episodeId) override;
    HRESULT STDMETHODCALLTYPE GetPlayPosition(long id, long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetDuration(long id, long* seconds) override;
    HRESULT STDMETHODCALLTYPE GetPositionByText(BSTR idText, long* position, long* length) override;
    HRESULT STDMETHODCALLTYPE GetWatchedFlag(long subId, long* watched) override;
    HRESULT STDMETHODCALLTYPE GetLastWatchedInList(long programmeId, long subListId, long* episodeId) override;
    HRESULT STDMETHODCALLTYPE GetRecordTime(long id, LONGLONG* secondsSince1970) override;

    void SetRecord(long id, const WatchRecord& record) { m_records[id] = record; }
    void SetTextRecord(const std::wstring& idText, const WatchRecord& record) { m_textRecords[idText] = record; }
    // A record of episode in programme (and in its sub-list, when not 0), watched at time.
    void Watched(long programmeId, long subListId, long episodeId, LONGLONG time);
    // The record of id goes; the programme it was last watched in forgets it.
    void Forget(long id);
    void Clear();
    const std::map<long, WatchRecord>& records() const { return m_records; }

private:
    std::map<long, WatchRecord> m_records;              // by channel id
    std::map<std::wstring, WatchRecord> m_textRecords;  // cloud items by id text
    std::map<long, long> m_lastWatched;                 // programme -> episode
    std::map<std::pair<long, long>, long> m_lastInList; // (programme, sub-list) -> episode
};

// A local manager registered as "KyChLocalManager;1"; null before UbexStartup.
CComPtr<CLocalManagerStandin> InstallLocalManager();

}  // namespace host_standins
