#pragma once
// The host's programme reminders (channel manager factory slot 31): bookings kept by key.
#include <windows.h>
#include <map>
#include <string>

#include "host/IEpgReminder.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

struct Booking {
    std::wstring title, link, start, end;  // start and end as "yyyymmddhhmm"
    long channelId = 0;
};

class CReminderStandin : public NoTypeInfoDispatch<RefCounted<IEpgReminder>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS
    // result 1 when a booking went, 0 when there was none (S_FALSE).
    HRESULT STDMETHODCALLTYPE RemoveReminder(BSTR key, BSTR title, long* result) override;
    HRESULT STDMETHODCALLTYPE HasReminder(BSTR key, VARIANT_BOOL* exists) override;
    // result 1 for a new booking; a key already booked keeps its booking and answers S_FALSE
    // with 0; E_INVALIDARG for an empty key.
    HRESULT STDMETHODCALLTYPE AddReminder(BSTR key, BSTR title, BSTR link, BSTR start, BSTR end, long reserved,
                                          long channelId, long* result) override;

    const std::map<std::wstring, Booking>& bookings() const { return m_bookings; }

private:
    std::map<std::wstring, Booking> m_bookings;  // by key
};

CComPtr<CReminderStandin> NewReminderService();

}  // namespace host_standins
