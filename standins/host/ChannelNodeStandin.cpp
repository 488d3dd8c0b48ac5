/*
 * Exposes one record of channel values, m_values, through the slots of a COM node. The getters
 * hand their field to Number, Flag or Text, chosen by the type of the out parameter, and these
 * helpers hold the common checks. The Put slots go through Store and change the same record, so a
 * getter of that field returns the new value from then on. The record's failEverySlot switch turns
 * getters and Put slots alike into E_FAIL, while QueryInterface goes on working. PlainNode is a
 * separate, smaller node with a fixed kind and id, and the factory functions at the end return
 * either kind of node.
 */
#include "standins/host/ChannelNodeStandin.h"

#include <oleauto.h>
#include <new>
#include <utility>

#include "standins/common/HostCallCount.h"

namespace host_standins {
namespace {

// What a Put slot stores, unless the node fails every slot.
template <class T>
HRESULT Store(bool fail, T& field, T value) {
    // A refused Put leaves the field as it was. T is deduced from both the field and the value, so
    // the two must have exactly the same type; callers convert first.
    if (fail) return E_FAIL;
    field = std::move(value);
    return S_OK;
}

HRESULT PutNumber(long* out, long value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A node that is no channel: it refuses IChannelInfo, so code that asks for that interface can be
// tried with a node that lacks it. It has no failure switch, and its slots fail only on a null
// pointer.
class PlainNode : public NoTypeInfoDispatch<RefCounted<IPlayListNode>> {
public:
    PlainNode(long kind, long id) : m_kind(kind), m_id(id) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IPlayListNode))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IPlayListNode*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override { return PutNumber(kind, m_kind); }
    HRESULT STDMETHODCALLTYPE GetId(long* id) override { return PutNumber(id, m_id); }

private:
    const long m_kind;  // node kind
    const long m_id;    // node id
};

}  // namespace

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::QueryInterface(REFIID iid, void** out) {
    CountHostCall();
    if (!out) return E_POINTER;
    *out = nullptr;
    // One pointer serves all four interfaces, which holds only as long as IChannelInfo derives
    // from IPlayListNode and that from IDispatch. A further interface outside this chain would
    // need its own cast.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(IPlayListNode)) && !IsEqualIID(iid, __uuidof(IChannelInfo))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IChannelInfo*>(this);
    AddRef();
    return S_OK;
}

// Checks the pointer before the failure switch, so a null pointer gives E_POINTER even on a
// failing node. On E_FAIL the caller's variable is not written: one that held 7 still holds 7.
HRESULT CChannelNodeStandin::Number(long* out, long value) const {
    CountHostCall();
    if (!out) return E_POINTER;
    if (m_values.failEverySlot) return E_FAIL;
    *out = value;
    return S_OK;
}

HRESULT CChannelNodeStandin::Flag(VARIANT_BOOL* out, bool value) const {
    CountHostCall();
    if (!out) return E_POINTER;
    if (m_values.failEverySlot) return E_FAIL;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CChannelNodeStandin::Text(BSTR* out, const std::wstring& value) const {
    CountHostCall();
    if (!out) return E_POINTER;
    *out = nullptr;
    if (m_values.failEverySlot) return E_FAIL;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    // The caller owns the string and frees it with SysFreeString. An empty value gives a
    // zero-length BSTR and S_OK; null means the allocation failed.
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetKind(long* kind) { return Number(kind, m_values.kind); }
// What the id counts depends on who filled the record: the channel id in a search result, the
// position from 1 in a hot-key answer.
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetId(long* id) { return Number(id, m_values.id); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetChannelType(long* type) { return Number(type, m_values.channelType); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCatalogId(long* catalogId) { return Number(catalogId, m_values.catalogId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetName(BSTR* name) { return Text(name, m_values.name); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetYears(long* years) { return Number(years, m_values.years); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetRecordValue(long* value) { return Number(value, m_values.recordValue); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetActors(BSTR* actors) { return Text(actors, m_values.actors); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetProgramType(long* type) { return Number(type, m_values.programType); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDownloadFlagA(long* flag) { return Number(flag, m_values.downloadFlagA); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCollectionId(long* collectionId) { return Number(collectionId, m_values.collectionId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetIsCollection(VARIANT_BOOL* isCollection) { return Flag(isCollection, m_values.isCollection); }
// Reads a field of its own, apart from the kind that GetKind returns; setting one does not change
// the other.
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetKindValue(long* kind) { return Number(kind, m_values.kindValue); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetGroupValue(long* group) { return Number(group, m_values.groupValue); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDownloadFlagB(long* flag) { return Number(flag, m_values.downloadFlagB); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetEpisodeId(long* episodeId) { return Number(episodeId, m_values.episodeId); }
// In nodes made from a catalogue search this text holds the channel's directors.
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetEpisodeName(BSTR* name) { return Text(name, m_values.episodeName); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetEpisodeCount(long* count) { return Number(count, m_values.episodeCount); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCategory(long* category) { return Number(category, m_values.category); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetStartMode(long* mode) { return Number(mode, m_values.startMode); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDownloadDisabled(long* disabled) { return Number(disabled, m_values.downloadDisabled); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetFallbackId(long* id) { return Number(id, m_values.fallbackId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDownloadReserved(long* value) { return Number(value, m_values.downloadReserved); }
// Starts as the value the node was made with and follows PutNewCount after that.
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetNewCount(long* count) { return Number(count, m_values.newCount); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetPlayPosition(long* seconds) { return Number(seconds, m_values.playPosition); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDuration(long* seconds) { return Number(seconds, m_values.duration); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetPicUrl(BSTR* url) { return Text(url, m_values.picUrl); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetDeviceKind(long* kind) { return Number(kind, m_values.deviceKind); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetOrderNumber(long* number) { return Number(number, m_values.orderNumber); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetEpisodeCatalogId(long* catalogId) { return Number(catalogId, m_values.episodeCatalogId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetIsPinned(VARIANT_BOOL* pinned) { return Flag(pinned, m_values.pinned); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetSubIdFlag(VARIANT_BOOL* flag) { return Flag(flag, m_values.subIdFlag); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetSubId(long* subId) { return Number(subId, m_values.subId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetSubListId(long* id) { return Number(id, m_values.subListId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetSubTitle(BSTR* text) { return Text(text, m_values.subTitle); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetLinkText(BSTR* link) { return Text(link, m_values.linkText); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetSubValue(long* value) { return Number(value, m_values.subValue); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetIsCloudItem(VARIANT_BOOL* cloud) { return Flag(cloud, m_values.cloudItem); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCloudText(BSTR* text) { return Text(text, m_values.cloudText); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCloudFolderId(BSTR* id) { return Text(id, m_values.cloudFolderId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetLocalPath(BSTR* path) { return Text(path, m_values.localPath); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetCloudFileId(BSTR* id) { return Text(id, m_values.cloudFileId); }
HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetProgressText(BSTR* text) { return Text(text, m_values.progressText); }

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::GetTime(LONGLONG* fileTime) {
    // Number cannot serve here, as its long has 32 bits on Windows: a time of 4294967296, which is
    // 2 to the power of 32, would come out as 0.
    if (!fileTime) return E_POINTER;
    if (m_values.failEverySlot) return E_FAIL;
    *fileTime = m_values.time;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::PutSingleEpisode(long single) {
    return Store(m_values.failEverySlot, m_values.singleEpisode, single);
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::PutNewCount(long count) {
    return Store(m_values.failEverySlot, m_values.newCount, count);
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::PutSubIdFlag(VARIANT_BOOL flag) {
    // The comparison turns the flag into the bool that Store needs. Only VARIANT_TRUE, -1, is
    // stored as true; 0 is stored as false, and so is a plain 1. GetSubIdFlag then gives back
    // VARIANT_TRUE or VARIANT_FALSE.
    return Store(m_values.failEverySlot, m_values.subIdFlag, flag == VARIANT_TRUE);
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::PutSubListId(long id) {
    return Store(m_values.failEverySlot, m_values.subListId, id);
}

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::PutProgressText(BSTR text) {
    // A null BSTR has length 0 and is stored as an empty string, so passing null clears the text.
    // The explicit length keeps embedded null characters.
    return Store(m_values.failEverySlot, m_values.progressText, std::wstring(text ? text : L"", SysStringLen(text)));
}

// Returns null instead of throwing. The try block covers the constructor as well as the
// allocation, because copying the record's strings can also run out of memory.
CComPtr<CChannelNodeStandin> NewChannelNode(const ChannelNodeValues& values) {
    CComPtr<CChannelNodeStandin> node;
    try {
        // The new object already carries one reference, which Attach takes over. Plain assignment
        // would add a second one that nobody releases.
        node.Attach(new CChannelNodeStandin(values));
    } catch (...) {
    }
    return node;
}

CComPtr<IChannelInfo> MakeChannelNode(const ChannelNodeValues& values) {
    CComPtr<CChannelNodeStandin> node = NewChannelNode(values);
    // The returned pointer takes its own reference and the local one is dropped on return, so the
    // caller ends up with the only one. A null node stays null.
    return CComPtr<IChannelInfo>(node.p);
}

CComPtr<IPlayListNode> MakePlainNode(long kind, long id) {
    CComPtr<IPlayListNode> node;
    // The constructor just stores two numbers and copies no strings, so the non-throwing new is
    // enough and no try block is needed. A failed allocation gives a null pointer.
    node.Attach(new (std::nothrow) PlainNode(kind, id));
    return node;
}

}  // namespace host_standins
