#include "standins/host/ChannelManagerStandin.h"

#include <oleauto.h>
#include <new>

namespace host_standins {
namespace {

class CEpgScheduleStandin : public NoTypeInfoDispatch<RefCounted<IEpgSchedule>> {
public:
    explicit CEpgScheduleStandin(const EpgScheduleData& data) : m_data(data) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, __uuidof(IEpgSchedule))) {
            return E_NOINTERFACE;
        }
        *out = static_cast<IEpgSchedule*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE GetCurrentIndex(long* index) override {
        if (!index) return E_POINTER;
        *index = m_data.currentIndex;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTitle(long index, BSTR* title) override {
        if (!title) return E_POINTER;
        *title = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_data.titles.size()) return E_INVALIDARG;
        const std::wstring& text = m_data.titles[static_cast<size_t>(index)];
        *title = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *title ? S_OK : E_OUTOFMEMORY;
    }

private:
    const EpgScheduleData m_data;  // the schedule as it was when asked for
};

}  // namespace

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, __uuidof(IChannelManager))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IChannelManager*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CChannelManagerStandin::GetEpgSchedule(long channelId, IUnknown** schedule) {
    if (!schedule) return E_POINTER;
    *schedule = nullptr;
    ++m_scheduleRequests;
    auto it = m_schedules.find(channelId);
    if (it == m_schedules.end()) return S_FALSE;
    try {
        auto* object = new CEpgScheduleStandin(it->second);
        *schedule = static_cast<IEpgSchedule*>(object);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CChannelManagerStandin::SetSchedule(long channelId, const std::vector<std::wstring>& titles, long currentIndex) {
    m_schedules[channelId] = EpgScheduleData{titles, currentIndex};
}

CComPtr<CChannelManagerStandin> MakeChannelManager() {
    CComPtr<CChannelManagerStandin> manager;
    manager.Attach(new (std::nothrow) CChannelManagerStandin());
    return manager;
}

}  // namespace host_standins
