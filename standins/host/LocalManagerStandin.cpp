/*
 * Keeps watch records in memory and answers the host's queries from them. Records live in one map
 * by id, cloud items in another by id text, and two link maps tell which episode was watched last
 * in a programme or in one of its sub-lists. Watched fills times and links, and Forget takes them
 * out again. The getters answer 0 with S_OK for an unknown id, so a caller cannot tell it from a
 * stored 0.
 */
#include "standins/host/LocalManagerStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/common/HostCallCount.h"
#include "standins/host/HostStandins.h"

namespace host_standins {

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(IKyChLocalManager))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IKyChLocalManager*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetLastWatchedId(long programmeId, long* episodeId) {
    if (!episodeId) return E_POINTER;
    auto it = m_lastWatched.find(programmeId);
    *episodeId = it == m_lastWatched.end() ? 0 : it->second;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetPlayPosition(long id, long* seconds) {
    // Counted before the pointer check, so a refused call counts as well.
    CountHostCall();
    if (!seconds) return E_POINTER;
    auto it = m_records.find(id);
    *seconds = it == m_records.end() ? 0 : it->second.position;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetDuration(long id, long* seconds) {
    CountHostCall();
    if (!seconds) return E_POINTER;
    auto it = m_records.find(id);
    *seconds = it == m_records.end() ? 0 : it->second.length;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetPositionByText(BSTR idText, long* position, long* length) {
    CountHostCall();
    if (!position || !length) return E_POINTER;
    // Id text is compared as it stands, letter case included; a null id looks up the empty text.
    auto it = m_textRecords.find(std::wstring(idText ? idText : L"", SysStringLen(idText)));
    *position = it == m_textRecords.end() ? 0 : it->second.position;
    *length = it == m_textRecords.end() ? 0 : it->second.length;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetWatchedFlag(long subId, long* watched) {
    CountHostCall();
    if (!watched) return E_POINTER;
    auto it = m_records.find(subId);
    *watched = it == m_records.end() ? 0 : it->second.watched;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetLastWatchedInList(long programmeId, long subListId, long* episodeId) {
    if (!episodeId) return E_POINTER;
    // The key is the pair, so the same sub-list id under two programmes has two separate entries.
    auto it = m_lastInList.find(std::make_pair(programmeId, subListId));
    *episodeId = it == m_lastInList.end() ? 0 : it->second;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLocalManagerStandin::GetRecordTime(long id, LONGLONG* secondsSince1970) {
    if (!secondsSince1970) return E_POINTER;
    auto it = m_records.find(id);
    *secondsSince1970 = it == m_records.end() ? 0 : it->second.time;
    return S_OK;
}

void CLocalManagerStandin::Watched(long programmeId, long subListId, long episodeId, LONGLONG time) {
    // operator[] makes a missing record, and leaves the position, length and watched flag of an
    // existing one alone.
    m_records[episodeId].time = time;
    // With a programme id of 0 or less, or one equal to the episode's, just the episode's own
    // record is stamped. For example Watched(10, 3, 101, t) stamps records 101 and 10 and links
    // both 10 and (10, 3) to 101.
    if (programmeId > 0 && programmeId != episodeId) {
        m_records[programmeId].time = time;
        m_lastWatched[programmeId] = episodeId;
        if (subListId != 0) m_lastInList[std::make_pair(programmeId, subListId)] = episodeId;
    }
}

void CLocalManagerStandin::Forget(long id) {
    // After Watched(10, 3, 101, t), Forget(101) drops record 101 and both links, while record 10
    // keeps its time. Cloud items are not touched.
    m_records.erase(id);
    for (auto it = m_lastWatched.begin(); it != m_lastWatched.end();) {
        it = (it->first == id || it->second == id) ? m_lastWatched.erase(it) : std::next(it);
    }
    for (auto it = m_lastInList.begin(); it != m_lastInList.end();) {
        it = (it->first.first == id || it->second == id) ? m_lastInList.erase(it) : std::next(it);
    }
}

void CLocalManagerStandin::Clear() {
    m_records.clear();
    m_textRecords.clear();
    m_lastWatched.clear();
    m_lastInList.clear();
}

CComPtr<CLocalManagerStandin> InstallLocalManager() {
    CComPtr<CLocalManagerStandin> manager;
    manager.Attach(new (std::nothrow) CLocalManagerStandin());
    if (!manager || FAILED(RegisterStandin(kLocalManagerContract, static_cast<IKyChLocalManager*>(manager.p)))) {
        return nullptr;
    }
    return manager;
}

}  // namespace host_standins
