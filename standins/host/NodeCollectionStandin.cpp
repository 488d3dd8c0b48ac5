#include "standins/host/NodeCollectionStandin.h"

#include "host/IPlayListNode.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {
namespace {

class NodeCollection : public NoTypeInfoDispatch<RefCounted<INodeCollection>> {
public:
    explicit NodeCollection(const std::vector<CComPtr<IDispatch>>& nodes) : m_nodes(nodes) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(INodeCollection))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<INodeCollection*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetItem(long index, IDispatch** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return E_INVALIDARG;
        if (!m_nodes[static_cast<size_t>(index)]) return E_FAIL;
        return m_nodes[static_cast<size_t>(index)].CopyTo(node);
    }
    HRESULT STDMETHODCALLTYPE GetCount(long* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<long>(m_nodes.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindNode(long kind, long id, IDispatch** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        for (const CComPtr<IDispatch>& item : m_nodes) {
            CComQIPtr<IPlayListNode> n(item);
            long k = 0, i = 0;
            if (n && SUCCEEDED(n->GetKind(&k)) && SUCCEEDED(n->GetId(&i)) && k == kind && i == id) {
                return item.CopyTo(node);
            }
        }
        return S_FALSE;
    }

private:
    const std::vector<CComPtr<IDispatch>> m_nodes;  // in order; null entries cannot be read
};

}  // namespace

CComPtr<INodeCollection> MakeNodeCollection(const std::vector<CComPtr<IDispatch>>& nodes) {
    CComPtr<INodeCollection> collection;
    try {
        collection.Attach(new NodeCollection(nodes));
    } catch (...) {
    }
    return collection;
}

}  // namespace host_standins
