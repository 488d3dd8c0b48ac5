/*
 * Keeps programme bookings in a map that AddReminder fills, HasReminder queries and RemoveReminder
 * empties entry by entry, with the key alone deciding whether two bookings are the same.
 */
#include "standins/host/ReminderStandin.h"

#include <oleauto.h>
#include <new>

#include "standins/common/HostCallCount.h"

namespace host_standins {
namespace {
std::wstring FromBstr(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }
}  // namespace

HRESULT STDMETHODCALLTYPE CReminderStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IEpgReminder))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IEpgReminder*>(this);
    AddRef();
    return S_OK;
}

// The erase count is 0 or 1 because map keys are unique. The title is ignored, and result may be
// null.
HRESULT STDMETHODCALLTYPE CReminderStandin::RemoveReminder(BSTR key, BSTR, long* result) {
    const bool removed = m_bookings.erase(FromBstr(key)) != 0;
    if (result) *result = removed ? 1 : 0;
    return removed ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CReminderStandin::HasReminder(BSTR key, VARIANT_BOOL* exists) {
    // Counted before the pointer check, so a call that fails with E_POINTER counts as well.
    CountHostCall();
    if (!exists) return E_POINTER;
    *exists = m_bookings.count(FromBstr(key)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CReminderStandin::AddReminder(BSTR key, BSTR title, BSTR link, BSTR start, BSTR end, long,
                                                        long channelId, long* result) {
    // Cleared first so that each early return below reports 0; only a stored booking sets it to 1.
    if (result) *result = 0;
    const std::wstring k = FromBstr(key);
    if (k.empty()) return E_INVALIDARG;
    if (m_bookings.count(k)) return S_FALSE;
    try {
        m_bookings[k] = Booking{FromBstr(title), FromBstr(link), FromBstr(start), FromBstr(end), channelId};
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (result) *result = 1;
    return S_OK;
}

// Returns null if the allocation fails, as nothrow new then gives Attach a null pointer.
CComPtr<CReminderStandin> NewReminderService() {
    CComPtr<CReminderStandin> service;
    service.Attach(new (std::nothrow) CReminderStandin());
    return service;
}

}  // namespace host_standins
