#pragma once
// An advise on a source's connection point, undone once: by Unadvise, or when the owner goes.
// The source is held until then; its connection point is found again to undo, as it was to
// advise. A moved-from owner and one whose advise failed undo nothing.
#include <windows.h>
#include <ocidl.h>

#include "platform/ComPtr.h"

namespace platform {

class AdviseCookie {
public:
    AdviseCookie() noexcept = default;
    ~AdviseCookie() noexcept { Unadvise(); }
    AdviseCookie(const AdviseCookie&) = delete;
    AdviseCookie& operator=(const AdviseCookie&) = delete;
    AdviseCookie(AdviseCookie&& o) noexcept;
    AdviseCookie& operator=(AdviseCookie&& o) noexcept;

    // S_FALSE, and nothing done, while an advise is held.
    HRESULT Advise(IUnknown* source, REFIID events, IUnknown* sink) noexcept;
    // S_FALSE when none is held.
    HRESULT Unadvise() noexcept;
    bool IsAdvised() const noexcept { return m_cookie != 0; }
    DWORD Cookie() const noexcept { return m_cookie; }

private:
    CComPtr<IUnknown> m_spSource;  // held while advised
    IID m_events = IID_NULL;        // the connection point's interface
    DWORD m_cookie = 0;             // the source's cookie, 0 when none
};

}  // namespace platform
