#pragma once
// What the live caption reads of the host's channel manager: each channel's programme
// schedule (titles and the index of the programme on air), set by the test or the demo.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "host/IChannelManager.h"
#include "platform/ComPtr.h"
#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"

namespace host_standins {

struct EpgScheduleData {
    std::vector<std::wstring> titles;  // programmes in order
    long currentIndex = -1;            // programme on air, -1 none
};

class CChannelManagerStandin : public NoTypeInfoDispatch<RefCounted<IChannelManager>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS


    // S_FALSE and no object for a channel without a schedule.
    HRESULT STDMETHODCALLTYPE GetEpgSchedule(long channelId, IUnknown** schedule) override;
    HRESULT STDMETHODCALLTYPE AddLocalFile(BSTR, long) override { return E_NOTIMPL; }  // the live caption's has no list

    void SetSchedule(long channelId, const std::vector<std::wstring>& titles, long currentIndex);
    int scheduleRequests() const { return m_scheduleRequests; }

private:
    std::map<long, EpgScheduleData> m_schedules;  // by channel id
    int m_scheduleRequests = 0;                   // GetEpgSchedule calls
};

CComPtr<CChannelManagerStandin> MakeChannelManager();

}  // namespace host_standins
