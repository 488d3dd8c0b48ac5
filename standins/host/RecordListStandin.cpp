/*
 * Turns the host's add, find and remove calls into changes on two structures that must agree: a
 * vector that owns the records in order, and a hash map of borrowed pointers by key. Insert and
 * Erase change both together, and Clear empties both. AddItem and AddFolderEntry build a channel
 * node from their arguments, put it at index 0 and then have Told pass the change to the channel
 * manager. RemoveItem erases first and tells only when its notify argument is nonzero, while Add
 * changes the list silently.
 */
#include "standins/host/RecordListStandin.h"

#include <oleauto.h>

#include "host/IPlayRecordEventFilter.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {

// A null BSTR becomes an empty string, since SysStringLen gives 0 for it. Going by the stored
// length also keeps embedded null characters.
std::wstring FromBstr(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }

LONGLONG NowFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // Counts 100-nanosecond units since 1601, in UTC. The high half is widened first because a
    // 32-bit value cannot be shifted by 32.
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

}  // namespace

HRESULT STDMETHODCALLTYPE CRecordListStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(ILocalChannelManager))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<ILocalChannelManager*>(this);
    AddRef();
    return S_OK;
}

// The flag sits in bit 32, above the id, so a programme and an episode of the same number stay
// apart: (true, 5) gives 0x100000005, (false, 5) gives 5. The id goes through unsigned long so
// that a negative one cannot spread its sign into the upper half.
CRecordListStandin::Key CRecordListStandin::MakeKey(bool collection, long id) {
    return (static_cast<unsigned long long>(collection ? 1 : 0) << 32) | static_cast<unsigned long>(id);
}

// Fails for a record without IPlayListNode, where the id comes from. One without IChannelInfo
// still gets a key, as a non-collection.
bool CRecordListStandin::KeyOf(IDispatch* record, Key* key, long* id) {
    CComQIPtr<IChannelInfo> channel(record);
    CComQIPtr<IPlayListNode> node(record);
    VARIANT_BOOL collection = VARIANT_FALSE;
    long nodeId = 0;
    if (!node || FAILED(node->GetId(&nodeId))) return false;
    if (channel) channel->GetIsCollection(&collection);
    *key = MakeKey(collection == VARIANT_TRUE, nodeId);
    if (id) *id = nodeId;
    return true;
}

void CRecordListStandin::Insert(size_t index, IDispatch* record) {
    Key key;
    if (!record || !KeyOf(record, &key, nullptr)) return;
    Erase(key);
    // Erase may have shortened the list: Add passes index 3 for a list of three, and if the key
    // was already there only two records remain, so the index drops to 2.
    if (index > m_records.size()) index = m_records.size();
    m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(index), CComPtr<IDispatch>(record));
    m_byKey[key] = record;
}

// The map yields the pointer, which is then searched for in the vector, so a removal takes linear
// time. An unknown key changes nothing.
void CRecordListStandin::Erase(const Key& key) {
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return;
    IDispatch* record = it->second;
    m_byKey.erase(it);
    for (auto r = m_records.begin(); r != m_records.end(); ++r) {
        if (r->p == record) {
            m_records.erase(r);
            break;
        }
    }
}

void CRecordListStandin::Add(IDispatch* record) { Insert(m_records.size(), record); }

void CRecordListStandin::Clear() {
    m_records.clear();
    m_byKey.clear();
}

// Without a manager the topic is not sent either, because it is posted through the manager too.
void CRecordListStandin::Told(bool added, IDispatch* record, long id) {
    if (!m_manager) return;
    CComPtr<IDispatch> keep(record);
    if (added) {
        m_manager->PostRecordAdded(m_kind, record);
    } else {
        // The sub id is read from the removed record itself; 0 is passed on if it has no
        // IChannelInfo.
        CComQIPtr<IChannelInfo> channel(record);
        long subId = 0;
        if (channel) channel->GetSubId(&subId);
        m_manager->PostRecordRemoved(m_kind, id, record, subId);
    }
    if (m_topicSubject && m_kind == kRecordKindFavorite) {
        // The lambda captures its own reference, so the subject stays alive until the posted call
        // is finished, even if SetTopicSubject replaces it in between.
        CComPtr<IUnknown> subject(m_topicSubject);
        m_manager->PostCall([subject]() { NotifyHostTopic(subject, "favoritechanged", L""); });
    }
}

HRESULT STDMETHODCALLTYPE CRecordListStandin::GetCount(long* count) {
    if (!count) return E_POINTER;
    *count = static_cast<long>(m_records.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordListStandin::GetItem(long index, IDispatch** record) {
    if (!record) return E_POINTER;
    *record = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_records.size()) return E_INVALIDARG;
    return m_records[static_cast<size_t>(index)].CopyTo(record);
}

HRESULT STDMETHODCALLTYPE CRecordListStandin::RemoveItem(VARIANT_BOOL collection, long id, long reserved, long notify) {
    // Logged before the lookup, so a call for a record the list does not hold is recorded too.
    try {
        m_calls.push_back(L"RemoveItem " + std::to_wstring(collection == VARIANT_TRUE ? 1 : 0) + L" " +
                          std::to_wstring(id) + L" " + std::to_wstring(reserved) + L" " + std::to_wstring(notify));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    const Key key = MakeKey(collection == VARIANT_TRUE, id);
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return S_FALSE;
    // The map only borrows and Erase drops the list's reference, so this one keeps the record
    // alive for Told.
    CComPtr<IDispatch> record(it->second);
    Erase(key);
    if (notify) Told(false, record, id);
    return S_OK;
}

// Only the id, the name and the current time go into the record. The other arguments are ignored,
// and the call is not added to the call log.
HRESULT STDMETHODCALLTYPE CRecordListStandin::AddFolderEntry(long, long, long id, BSTR name, long, long, long) {
    if (id < 1) return E_INVALIDARG;
    ChannelNodeValues v;
    v.id = id;
    v.name = FromBstr(name);
    v.time = NowFileTime();
    CComPtr<IChannelInfo> record = MakeChannelNode(v);
    if (!record) return E_OUTOFMEMORY;
    Insert(0, record);
    Told(true, record, id);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordListStandin::FindItem(VARIANT_BOOL collection, long id, IDispatch** record) {
    if (!record) return E_POINTER;
    *record = nullptr;
    auto it = m_byKey.find(MakeKey(collection == VARIANT_TRUE, id));
    if (it == m_byKey.end()) return S_FALSE;
    *record = it->second;
    (*record)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CRecordListStandin::AddItem(VARIANT_BOOL collection, long catalogId, long channelId, BSTR name,
                                                      long channelType, long flagA, long value, long flagB,
                                                      BSTR episodeName, long episodeId, long category, long startMode,
                                                      long downloadDisabled, long collectionId, long downloadReserved,
                                                      long, BSTR, BSTR recordText, long, long) {
    // Checked before logging, so a call with a rejected id leaves no trace in the call log.
    if (channelId < 1) return E_INVALIDARG;
    try {
        m_calls.push_back(L"AddItem " + std::to_wstring(collection == VARIANT_TRUE ? 1 : 0) + L" " +
                          std::to_wstring(channelId) + L" " + FromBstr(name) + L" " + FromBstr(recordText));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    ChannelNodeValues v;
    v.id = channelId;
    v.catalogId = catalogId;
    v.name = FromBstr(name);
    v.channelType = channelType;
    v.downloadFlagA = flagA;
    v.recordValue = value;
    v.downloadFlagB = flagB;
    v.episodeName = FromBstr(episodeName);
    v.episodeId = episodeId;
    v.category = category;
    v.startMode = startMode;
    v.downloadDisabled = downloadDisabled;
    v.collectionId = collectionId;
    v.downloadReserved = downloadReserved;
    v.isCollection = collection == VARIANT_TRUE;
    v.time = NowFileTime();
    // A record text "1|sub id|sub list|title|link|value" names a channel addressed by sub id;
    // its fields are read by position, as the host reads them.
    const std::wstring text = FromBstr(recordText);
    if (!text.empty() && text[0] == L'1') {
        std::vector<std::wstring> fields(1);
        for (const wchar_t c : text) {
            if (c == L'|') fields.emplace_back();
            else fields.back() += c;
        }
        // Makes positions 1 to 5 readable however short the text is, and drops surplus fields.
        // "1|7|9|News" gives sub id 7, sub list 9, title "News", an empty link and value 0.
        fields.resize(6);
        v.subIdFlag = true;
        v.subId = _wtol(fields[1].c_str());
        v.subListId = _wtol(fields[2].c_str());
        v.subTitle = fields[3];
        v.linkText = fields[4];
        v.subValue = _wtol(fields[5].c_str());
    }
    CComPtr<IChannelInfo> record = MakeChannelNode(v);
    if (!record) return E_OUTOFMEMORY;
    Insert(0, record);
    Told(true, record, channelId);
    return S_OK;
}

// Returns null when the list cannot be allocated, so the caller must check.
CComPtr<CRecordListStandin> NewRecordList(long kind) {
    CComPtr<CRecordListStandin> list;
    try {
        list.Attach(new CRecordListStandin(kind));
    } catch (...) {
    }
    return list;
}

}  // namespace host_standins
