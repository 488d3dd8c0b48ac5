#pragma once
// A record list of the channel manager factory (ILocalChannelManager): the favourites store
// or the recent records. Records are channel nodes keyed by (collection flag, id), newest
// first, found through a hash map. Additions and removals are told later through the channel
// manager's record filters (slot 7 and, with notify, slot 8, with the list's record kind); the
// favourites store also sends the topic "favoritechanged" with the factory as subject.
#include <windows.h>
#include <functional>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "host/ILocalChannelManager.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CChannelManagerStandin;

class CRecordListStandin : public NoTypeInfoDispatch<RefCounted<ILocalChannelManager>> {
public:
    // kind: kRecordKindFavorite or kRecordKindWatch, what the filters are told.
    explicit CRecordListStandin(long kind) : m_kind(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE GetCount(long* count) override;
    HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** record) override;
    // S_FALSE when the list holds no such record.
    HRESULT STDMETHODCALLTYPE RemoveItem(VARIANT_BOOL collection, long id, long reserved, long notify) override;
    HRESULT STDMETHODCALLTYPE AddFolderEntry(long reserved0, long reserved1, long id, BSTR name, long kind,
                                             long reserved2, long reserved3) override;
    HRESULT STDMETHODCALLTYPE FindItem(VARIANT_BOOL collection, long id, IDispatch** record) override;
    // A record of a programme (collection VARIANT_TRUE) or an episode; an existing record of
    // the same key is replaced and moves to the front. E_INVALIDARG for an id below 1.
    HRESULT STDMETHODCALLTYPE AddItem(VARIANT_BOOL collection, long catalogId, long channelId, BSTR name,
                                      long channelType, long flagA, long value, long flagB, BSTR episodeName,
                                      long episodeId, long category, long startMode, long downloadDisabled,
                                      long collectionId, long downloadReserved, long source, BSTR reserved0,
                                      BSTR recordText, long reserved1, long reserved2) override;

    // Where the list tells its changes; without one they are only kept.
    void SetChannelManager(CChannelManagerStandin* manager) { m_manager = manager; }
    // The subject of "favoritechanged"; null: the topic is not sent.
    void SetTopicSubject(IUnknown* factory) { m_topicSubject = factory; }
    // A record the test or the demo gives, appended (oldest last); nothing is told.
    void Add(IDispatch* record);
    // A record put first, replacing one of the same key; nothing is told.
    void AddNewest(IDispatch* record) { Insert(0, record); }
    void Clear();
    // RemoveItem and AddItem calls as "RemoveItem <collection> <id> <reserved> <notify>" and
    // "AddItem <collection> <id> <name> <record text>", in order.
    const std::vector<std::wstring>& calls() const { return m_calls; }

private:
    using Key = unsigned long long;  // (collection flag, id)
    static Key MakeKey(bool collection, long id);
    static bool KeyOf(IDispatch* record, Key* key, long* id);
    void Insert(size_t index, IDispatch* record);
    void Erase(const Key& key);
    void Told(bool added, IDispatch* record, long id);

    const long m_kind;
    std::vector<CComPtr<IDispatch>> m_records;  // newest first
    std::unordered_map<Key, IDispatch*> m_byKey;  // borrowed from m_records
    CChannelManagerStandin* m_manager = nullptr;
    CComPtr<IUnknown> m_topicSubject;
    std::vector<std::wstring> m_calls;
};

CComPtr<CRecordListStandin> NewRecordList(long kind);

}  // namespace host_standins
