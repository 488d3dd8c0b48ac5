#pragma once
// A channel node of the host's channel manager with the values a test or the demo gives it.
#include <windows.h>

#include "host/IChannelInfo.h"
#include "platform/ComPtr.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {

class CChannelNodeStandin : public NoTypeInfoDispatch<RefCounted<IChannelInfo>> {
public:
    CChannelNodeStandin(long id, long type, long kind, long group)
        : m_id(id), m_type(type), m_kind(kind), m_group(group) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS


    HRESULT STDMETHODCALLTYPE GetId(long* channelId) override;
    HRESULT STDMETHODCALLTYPE GetChannelType(long* type) override;
    HRESULT STDMETHODCALLTYPE GetKindValue(long* kind) override;
    HRESULT STDMETHODCALLTYPE GetGroupValue(long* group) override;

private:
    const long m_id;     // channel id, 0 none
    const long m_type;   // channel type, 5 live
    const long m_kind;   // kind value
    const long m_group;  // group value
};

CComPtr<CChannelNodeStandin> MakeChannelNode(long id, long type, long kind, long group);

}  // namespace host_standins
