/*
 * Implements the list, catalogue, local file and channel manager fakes, plus the helpers that
 * build nodes and lists. Getters go through a few shared Put functions, which check the out
 * pointer and hand over a copy of a text or a counted reference to a node. Lists search their
 * items by asking each for the interface that holds the wanted value. The manager keeps no link
 * between a request and its cache: a request is only noted and numbered, and the answers come from
 * the maps the test fills.
 */
#include "tests/playlist/update/UpdateFakes.h"

#include <new>

namespace update_test {

namespace {

// The text is a fresh allocation on each call, so the caller must free it with SysFreeString.
HRESULT PutText(BSTR* out, const std::wstring& text) {
    if (!out) return E_POINTER;
    *out = SysAllocString(text.c_str());
    return S_OK;
}
HRESULT PutLong(long* out, long value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
// The caller receives its own reference and must release it. A null node is not an error: the
// result is S_FALSE with a null pointer, so a caller testing only SUCCEEDED must still check the
// pointer.
HRESULT PutNode(IDispatch** out, IDispatch* node) {
    if (!out) return E_POINTER;
    *out = node;
    if (!node) return S_FALSE;
    node->AddRef();
    return S_OK;
}

}  // namespace

STDMETHODIMP FakeList::GetItem(long index, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    // The bound is the real item count, without extraCount. With two items and an extraCount of 1,
    // GetCount reports 3 and GetItem(2) fails with E_INVALIDARG.
    if (index < 0 || index >= static_cast<long>(items.size())) return E_INVALIDARG;
    return PutNode(node, items[static_cast<size_t>(index)]);
}

STDMETHODIMP FakeList::GetCount(long* count) { return PutLong(count, static_cast<long>(items.size()) + extraCount); }

STDMETHODIMP FakeList::FindNode(long kind, long id, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    for (const CComPtr<IDispatch>& item : items) {
        CComQIPtr<IPlayListNode> info(item);
        long k = 0, i = 0;
        // An item can be null, because Add stores whatever its interface query gave; such items
        // are skipped here.
        if (!info || FAILED(info->GetKind(&k)) || k != kind) continue;
        CComQIPtr<IChannelInfo> channel(item);
        // A virtual channel is matched by its sub id: one with id 5 and subId 7 is found by 7, not
        // by 5.
        if (kind == NODE_VCHANNEL && channel) channel->GetSubId(&i);
        else info->GetId(&i);
        if (i == id) return PutNode(node, item);
    }
    return S_FALSE;
}

STDMETHODIMP FakeList::GetOwner(IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    return PutNode(node, owner);
}

STDMETHODIMP FakeList::FindByLocation(BSTR location, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    for (const CComPtr<IDispatch>& item : items) {
        CComQIPtr<ILocalFileInfo> file(item);
        BSTR where = nullptr;
        if (!file || FAILED(file->GetLocation(&where))) continue;
        // Case is ignored, and the first match in list order wins. The result is kept in a flag so
        // that the string can be freed before either way out.
        const bool same = VarBstrCmp(where, location, LOCALE_USER_DEFAULT, NORM_IGNORECASE) == VARCMP_EQ;
        SysFreeString(where);
        if (same) return PutNode(node, item);
    }
    return S_FALSE;
}

STDMETHODIMP FakeCatalog::GetKind(long* value) { return PutLong(value, NODE_CATALOG); }
STDMETHODIMP FakeCatalog::GetId(long* value) { return PutLong(value, id); }
STDMETHODIMP FakeCatalog::GetName(BSTR* value) { return PutText(value, name); }
// The parameter is called out so that the field value stays visible. Zero means unset: id 12 with
// value 0 reports 12.
STDMETHODIMP FakeCatalog::GetCatalogValue(long* out) { return PutLong(out, value ? value : id); }
STDMETHODIMP FakeCatalog::GetChildren(IDispatch** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return PutNode(value, children);
}

STDMETHODIMP FakeLocalFile::GetKind(long* value) { return PutLong(value, NODE_LOCALFILE); }
STDMETHODIMP FakeLocalFile::GetId(long* value) { return PutLong(value, id); }
STDMETHODIMP FakeLocalFile::GetName(BSTR* value) { return PutText(value, name); }
STDMETHODIMP FakeLocalFile::GetPath(BSTR* value) { return PutText(value, path); }
STDMETHODIMP FakeLocalFile::GetParentId(long* value) { return PutLong(value, parentId); }
STDMETHODIMP FakeLocalFile::GetChildren(IDispatch** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return PutNode(value, children);
}
STDMETHODIMP FakeLocalFile::GetIsFolder(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = folder ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP FakeLocalFile::GetIsLoaded(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP FakeChannelManager::IsListExpired(long, long subList, long id, VARIANT_BOOL* expired) {
    if (!expired) return E_POINTER;
    // The key leaves out the first argument. A pair with no entry counts as expired, as does one
    // set to false.
    auto it = fresh.find({subList, id});
    *expired = it != fresh.end() && it->second ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP FakeChannelManager::GetList(long, long subList, long id, IDispatch** collection) {
    if (!collection) return E_POINTER;
    *collection = nullptr;
    // Uses find rather than indexing, so that asking for a missing list adds no empty entry to the
    // test's map. A miss returns S_FALSE.
    auto it = cache.find({subList, id});
    return PutNode(collection, it == cache.end() ? nullptr : it->second.p);
}

STDMETHODIMP FakeChannelManager::RequestList(long subList, long id, long, long* requestId) {
    // Recorded before requestId is checked, so a call with a null pointer returns E_POINTER yet is
    // still listed and uses up a number.
    listRequests.push_back({subList, id});
    return PutLong(requestId, nextRequest++);
}

STDMETHODIMP FakeChannelManager::RequestRecommended(long* requestId) {
    ++recommendRequests;
    // Shares the counter with RequestList, so ids are unique across both kinds: a first list
    // request gets 100 and a recommendation after it 101.
    return PutLong(requestId, nextRequest++);
}

STDMETHODIMP FakeChannelManager::RefreshLocalFolder(IDispatch*) {
    ++localRefreshes;
    return S_OK;
}

STDMETHODIMP FakeChannelManager::RefreshLists() {
    ++refreshes;
    return S_OK;
}

STDMETHODIMP FakeChannelManager::RemoveRecord(VARIANT node, VARIANT, long) {
    // pdispVal is read only when the variant's type says it holds a dispatch pointer; other types
    // end as E_INVALIDARG and record nothing.
    CComQIPtr<IPlayListNode> info(node.vt == VT_DISPATCH ? node.pdispVal : nullptr);
    long id = 0;
    if (!info || FAILED(info->GetId(&id))) return E_INVALIDARG;
    removedRecords.push_back(id);
    return S_OK;
}

CComPtr<FakeChannel> MakeChannel(long id, const wchar_t* name, long kind) {
    // A new fake starts at zero references, so the smart pointer's own AddRef makes it one.
    CComPtr<FakeChannel> channel(new FakeChannel);
    channel->id = id;
    channel->name = name;
    channel->kind = kind;
    return channel;
}

CComPtr<FakeList> MakeList(IUnknown* owner, const std::vector<IUnknown*>& nodes) {
    CComPtr<FakeList> list(new FakeList);
    // QueryInterface writes straight into the empty owner pointer, which takes over the reference
    // it added.
    if (owner) owner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&list->owner));
    for (IUnknown* node : nodes) list->Add(node);
    return list;
}

CComPtr<FakeCatalog> MakeCatalog(long id, const wchar_t* name, FakeList* children) {
    CComPtr<FakeCatalog> catalog(new FakeCatalog);
    catalog->id = id;
    catalog->name = name;
    catalog->children = children;
    return catalog;
}

CComPtr<FakeLocalFile> MakeLocalFile(long id, const wchar_t* name, const wchar_t* path, FakeList* children) {
    CComPtr<FakeLocalFile> file(new FakeLocalFile);
    file->id = id;
    file->name = name;
    file->path = path;
    // An empty list still makes a folder; only a null one makes a plain file.
    file->folder = children != nullptr;
    file->children = children;
    return file;
}

}  // namespace update_test
