#include "standins/host/ChannelNodeStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {
namespace {

HRESULT Number(long* out, long value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT Text(BSTR* out, const std::wstring& value) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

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
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override { return Number(kind, m_kind); }
    HRESULT STDMETHODCALLTYPE GetId(long* id) override { return Number(id, m_id); }

private:
    const long m_kind;  // node kind
    const long m_id;    // node id
};

class ChannelNode : public NoTypeInfoDispatch<RefCounted<IChannelInfo>> {
public:
    explicit ChannelNode(const ChannelNodeValues& values) : m_values(values) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IPlayListNode)) && !IsEqualIID(iid, __uuidof(IChannelInfo))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IChannelInfo*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetKind(long* kind) override { return Number(kind, m_values.kind); }
    HRESULT STDMETHODCALLTYPE GetId(long* id) override { return Number(id, m_values.id); }
    HRESULT STDMETHODCALLTYPE GetChannelType(long* type) override { return Number(type, m_values.channelType); }
    HRESULT STDMETHODCALLTYPE GetCatalogId(long* id) override { return Number(id, m_values.catalogId); }
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return Text(name, m_values.name); }
    HRESULT STDMETHODCALLTYPE GetYears(long* years) override { return Number(years, m_values.years); }
    HRESULT STDMETHODCALLTYPE GetActors(BSTR* actors) override { return Text(actors, m_values.actors); }
    HRESULT STDMETHODCALLTYPE GetProgramType(long* type) override { return Number(type, m_values.programType); }
    HRESULT STDMETHODCALLTYPE GetKindValue(long* kind) override { return Number(kind, m_values.kindValue); }
    HRESULT STDMETHODCALLTYPE GetGroupValue(long* group) override { return Number(group, m_values.groupValue); }
    HRESULT STDMETHODCALLTYPE GetDownloadFlagB(long* flag) override { return Number(flag, m_values.downloadFlagB); }
    HRESULT STDMETHODCALLTYPE GetEpisodeName(BSTR* name) override { return Text(name, m_values.episodeName); }
    HRESULT STDMETHODCALLTYPE GetPicUrl(BSTR* url) override { return Text(url, m_values.picUrl); }
    HRESULT STDMETHODCALLTYPE GetSubIdFlag(VARIANT_BOOL* flag) override {
        if (!flag) return E_POINTER;
        *flag = m_values.subIdFlag ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    const ChannelNodeValues m_values;  // what the slots answer
};

}  // namespace

CComPtr<IChannelInfo> MakeChannelNode(const ChannelNodeValues& values) {
    CComPtr<IChannelInfo> node;
    try {
        node.Attach(new ChannelNode(values));
    } catch (...) {
    }
    return node;
}

CComPtr<IPlayListNode> MakePlainNode(long kind, long id) {
    CComPtr<IPlayListNode> node;
    node.Attach(new (std::nothrow) PlainNode(kind, id));
    return node;
}

}  // namespace host_standins
