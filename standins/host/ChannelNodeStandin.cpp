#include "standins/host/ChannelNodeStandin.h"

#include <new>

namespace host_standins {

HRESULT STDMETHODCALLTYPE CChannelNodeStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(IChannelInfo))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IChannelInfo*>(this);
    AddRef();
    return S_OK;
}

#define CHANNEL_NODE_GETTER(method, member)                           \
    HRESULT STDMETHODCALLTYPE CChannelNodeStandin::method(long* out) { \
        if (!out) return E_POINTER;                                   \
        *out = member;                                                \
        return S_OK;                                                  \
    }
CHANNEL_NODE_GETTER(GetId, m_id)
CHANNEL_NODE_GETTER(GetChannelType, m_type)
CHANNEL_NODE_GETTER(GetKindValue, m_kind)
CHANNEL_NODE_GETTER(GetGroupValue, m_group)
#undef CHANNEL_NODE_GETTER

CComPtr<CChannelNodeStandin> MakeChannelNode(long id, long type, long kind, long group) {
    CComPtr<CChannelNodeStandin> node;
    node.Attach(new (std::nothrow) CChannelNodeStandin(id, type, kind, group));
    return node;
}

}  // namespace host_standins
