/*
 * Serves one list of nodes in several ways: by position, by kind and id through an index, and by a
 * recursive search for a file location or a cloud path id. The index stores positions in the list,
 * so whatever changes the list must bring the index up to date as well. The tree searches do not
 * use the index; they ask each node for its text and its children, and go down through the
 * children's own list interfaces.
 */
#include "standins/host/NodeCollectionStandin.h"

#include <oleauto.h>

#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "host/IPlayListNode.h"

namespace host_standins {
namespace {

// A null BSTR has length 0 and gives an empty string; taking the length from the BSTR keeps
// embedded nulls.
std::wstring FromBstr(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }

}  // namespace

CNodeCollectionStandin::CNodeCollectionStandin(const std::vector<CComPtr<IDispatch>>& nodes, IDispatch* owner)
    : m_nodes(nodes), m_owner(owner) {
    Reindex();
}

// IUnknown, IDispatch and both list interfaces share the ILocalFileList pointer, which keeps the
// object's COM identity the same. ILocalFileRecord is offered only while the record source reports
// a record; the source is called with null just to ask, so it must accept null.
HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(INodeCollection)) ||
        IsEqualIID(iid, __uuidof(ILocalFileList))) {
        *out = static_cast<ILocalFileList*>(this);
    } else if (IsEqualIID(iid, __uuidof(ICloudService))) {
        *out = static_cast<ICloudService*>(this);
    } else if (IsEqualIID(iid, __uuidof(ILocalFileRecord)) && m_recordSource && m_recordSource(nullptr)) {
        *out = static_cast<ILocalFileRecord*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Puts kind in the high 32 bits and id in the low 32. The cast of id to unsigned long stops a
// negative id from spreading its sign into the kind: kind 2 with id -1 gives 0x00000002FFFFFFFF.
unsigned long long CNodeCollectionStandin::Key(long kind, long id) {
    return (static_cast<unsigned long long>(static_cast<unsigned long>(kind)) << 32) | static_cast<unsigned long>(id);
}

void CNodeCollectionStandin::Reindex() {
    m_index.clear();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        CComQIPtr<IPlayListNode> n(m_nodes[i]);
        long kind = 0, id = 0;
        // A node that is null, is no IPlayListNode or fails to tell its kind or id stays in the
        // list but cannot be found by kind and id. The key is read here once, so a node that
        // changes its id later is still indexed under the old one.
        if (n && SUCCEEDED(n->GetKind(&kind)) && SUCCEEDED(n->GetId(&id))) m_index.emplace(Key(kind, id), i);
    }
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::GetItem(long index, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return E_INVALIDARG;
    if (!m_nodes[static_cast<size_t>(index)]) return E_FAIL;
    return m_nodes[static_cast<size_t>(index)].CopyTo(node);
}

// A claimed count of 0 or more replaces the real size. With 5 claimed and 3 nodes held, GetItem(3)
// still fails with E_INVALIDARG.
HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::GetCount(long* count) {
    if (!count) return E_POINTER;
    *count = m_claimedCount >= 0 ? m_claimedCount : static_cast<long>(m_nodes.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::FindNode(long kind, long id, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    ++m_findNodeCalls;
    auto it = m_index.find(Key(kind, id));
    if (it == m_index.end()) return S_FALSE;
    return m_nodes[it->second].CopyTo(node);
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::GetOwner(IDispatch** owner) {
    if (!owner) return E_POINTER;
    *owner = nullptr;
    if (!m_owner) return S_FALSE;
    return m_owner.CopyTo(owner);
}

// Tests the node itself, then its children while depth allows. Depth 0 stops at this node and a
// negative depth has no limit; depth 2 searches the children with 1 and the grandchildren with 0.
// Cloud path ids must match exactly, file locations match without regard to case. A hit is
// returned with a reference the caller owns.
HRESULT CNodeCollectionStandin::FindIn(IDispatch* node, bool cloud, const std::wstring& key, long depth,
                                       IDispatch** found) {
    CComPtr<IDispatch> children;
    if (cloud) {
        CComQIPtr<ICloudTaskInfo> task(node);
        BSTR id = nullptr;
        if (task && SUCCEEDED(task->GetPathId(&id)) && FromBstr(id) == key) {
            SysFreeString(id);
            *found = node;
            node->AddRef();
            return S_OK;
        }
        // Reached on a mismatch or a failed getter; SysFreeString accepts the null that a failure
        // may leave.
        SysFreeString(id);
        if (task) task->GetChildren(&children);
    } else {
        CComQIPtr<ILocalFileInfo> file(node);
        BSTR location = nullptr;
        if (file && SUCCEEDED(file->GetLocation(&location)) && _wcsicmp(FromBstr(location).c_str(), key.c_str()) == 0) {
            SysFreeString(location);
            *found = node;
            node->AddRef();
            return S_OK;
        }
        SysFreeString(location);
        if (file) file->GetChildren(&children);
    }
    if (!children || depth == 0) return S_FALSE;
    const long below = depth < 0 ? -1 : depth - 1;
    BSTR text = SysAllocStringLen(key.data(), static_cast<UINT>(key.size()));
    HRESULT hr = S_FALSE;
    if (cloud) {
        CComQIPtr<ICloudService> list(children);
        if (list) hr = list->FindNode(text, below, found);
    } else {
        CComQIPtr<ILocalFileList> list(children);
        if (list) hr = list->FindInTree(text, below, found);
    }
    SysFreeString(text);
    // A failure in the children's list becomes S_FALSE, so the caller goes on with the next
    // sibling.
    return hr == S_OK && *found ? S_OK : S_FALSE;
}

// Depth 0 limits the search to the nodes of this list; FindInTree also does the null checks.
HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::FindByLocation(BSTR location, IDispatch** node) {
    return FindInTree(location, 0, node);
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::FindInTree(BSTR location, long depth, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    const std::wstring key = FromBstr(location);
    // Without this an empty key would match the first node whose location is empty or unset.
    if (key.empty()) return S_FALSE;
    // Depth first: an item's whole permitted subtree is searched before the next item, and the
    // first hit wins.
    for (const CComPtr<IDispatch>& item : m_nodes) {
        if (item && FindIn(item, false, key, depth, node) == S_OK) return S_OK;
    }
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::FindNode(BSTR pathId, long depth, IDispatch** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    const std::wstring key = FromBstr(pathId);
    if (key.empty()) return S_FALSE;
    for (const CComPtr<IDispatch>& item : m_nodes) {
        if (item && FindIn(item, true, key, depth, node) == S_OK) return S_OK;
    }
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::OnLogout() {
    ++m_logouts;
    return S_OK;
}

void CNodeCollectionStandin::Append(IDispatch* node) {
    m_nodes.push_back(CComPtr<IDispatch>(node));
    CComQIPtr<IPlayListNode> n(node);
    long kind = 0, id = 0;
    // Appending moves no other node, so one new index entry is enough; Insert and Remove shift
    // positions and must rebuild the index.
    if (n && SUCCEEDED(n->GetKind(&kind)) && SUCCEEDED(n->GetId(&id))) m_index.emplace(Key(kind, id), m_nodes.size() - 1);
}

void CNodeCollectionStandin::Insert(size_t index, IDispatch* node) {
    // An index past the end appends: 9 in a list of 3 becomes 3.
    if (index > m_nodes.size()) index = m_nodes.size();
    m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(index), CComPtr<IDispatch>(node));
    Reindex();
}

// Drops every node with this kind and id and returns how many went. Nodes that cannot tell their
// kind or id are kept.
size_t CNodeCollectionStandin::Remove(long kind, long id) {
    const size_t before = m_nodes.size();
    std::vector<CComPtr<IDispatch>> kept;
    for (const CComPtr<IDispatch>& item : m_nodes) {
        CComQIPtr<IPlayListNode> n(item);
        long k = 0, i = 0;
        if (n && SUCCEEDED(n->GetKind(&k)) && SUCCEEDED(n->GetId(&i)) && k == kind && i == id) continue;
        kept.push_back(item);
    }
    m_nodes.swap(kept);
    Reindex();
    return before - m_nodes.size();
}

void CNodeCollectionStandin::Clear() {
    m_nodes.clear();
    m_index.clear();
}

// Returns null when the allocation or the constructor throws.
CComPtr<CNodeCollectionStandin> NewNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes, IDispatch* owner) {
    CComPtr<CNodeCollectionStandin> collection;
    try {
        collection.Attach(new CNodeCollectionStandin(nodes, owner));
    } catch (...) {
    }
    return collection;
}

CComPtr<INodeCollection> MakeNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes, IDispatch* owner) {
    CComPtr<CNodeCollectionStandin> collection = NewNodeCollection(nodes, owner);
    // Takes the same path through ILocalFileList as QueryInterface; a null collection stays null.
    return CComPtr<INodeCollection>(static_cast<INodeCollection*>(static_cast<ILocalFileList*>(collection.p)));
}

}  // namespace host_standins

namespace host_standins {

HRESULT STDMETHODCALLTYPE CNodeCollectionStandin::GetLastFilePath(BSTR* path) {
    if (!path) return E_POINTER;
    *path = nullptr;
    std::wstring last;
    // No source, or a source without a record, gives E_FAIL. An empty path still yields a non-null
    // BSTR, so null below means that memory ran out. The caller frees the string.
    if (!m_recordSource || !m_recordSource(&last)) return E_FAIL;
    *path = SysAllocStringLen(last.data(), static_cast<UINT>(last.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

}  // namespace host_standins
