#pragma once
// The host's tip windows "SkinForm1" and "BalloonTip": each records what it is asked to show,
// in order, for the test or the demo to read.
#include <windows.h>
#include <string>
#include <vector>

#include "host/IBalloonTip.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

struct ShownTip {
    std::wstring title;
    std::wstring message;
    long milliseconds;
};

class CBalloonTipStandin : public NoTypeInfoDispatch<RefCounted<IBalloonTip>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowTip(BSTR title, BSTR message, long milliseconds) override;

    const std::vector<ShownTip>& Tips() const { return m_tips; }
    void Clear() { m_tips.clear(); }

private:
    std::vector<ShownTip> m_tips;  // in the order shown
};

// A tip window registered under the service name ("SkinForm1" or "BalloonTip"); null before
// UbexStartup.
CComPtr<CBalloonTipStandin> InstallBalloonTip(const wchar_t* serviceName);

}  // namespace host_standins
