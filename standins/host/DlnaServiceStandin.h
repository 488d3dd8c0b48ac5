#pragma once
// The host's DLNA media server ("dlna;1"): it starts on demand, shares files by path and
// offers each shared file under an address of its own. Calls are counted for the tests.
#include <windows.h>
#include <map>
#include <string>

#include "host/IDlnaService.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/NoTypeInfoDispatch.h"

namespace host_standins {

class CDlnaServiceStandin : public NoTypeInfoDispatch<RefCounted<IDlnaService>> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    STANDIN_REFCOUNT_METHODS

    HRESULT STDMETHODCALLTYPE IsRunning(VARIANT_BOOL* running) override;
    HRESULT STDMETHODCALLTYPE Start() override;
    HRESULT STDMETHODCALLTYPE GetFileAddress(BSTR path, BSTR* address) override;
    HRESULT STDMETHODCALLTYPE ShareFile(BSTR path) override;

    bool running() const { return m_running; }
    int starts() const { return m_starts; }
    int shares() const { return m_shares; }
    int addressQueries() const { return m_addressQueries; }
    // The address a shared file has, empty when it is not shared.
    std::wstring AddressOf(const std::wstring& path) const;

private:
    bool m_running = false;                    // Start was called
    int m_starts = 0;                          // calls of each kind
    int m_shares = 0;
    int m_addressQueries = 0;
    std::map<std::wstring, int> m_shared;      // lower-cased path -> media number, from 1
};

// A DLNA server registered as "dlna;1"; null before UbexStartup.
CComPtr<CDlnaServiceStandin> InstallDlnaService();

}  // namespace host_standins
