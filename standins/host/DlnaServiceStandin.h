#pragma once
// The host's DLNA media server ("dlna;1"): it starts on demand, shares files by path (sharing
// a shared path again changes nothing) and offers each shared file under an address of its
// own; sharing as a whole is switched on and off, and the server shows a text to scan. Calls
// are counted for the tests, per path too.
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
    // S_FALSE for a path that is not shared.
    HRESULT STDMETHODCALLTYPE RemoveShare(BSTR path) override;
    HRESULT STDMETHODCALLTYPE EnableSharing() override;
    HRESULT STDMETHODCALLTYPE DisableSharing() override;
    // The server's address while it runs, empty otherwise, unless the test set a text.
    HRESULT STDMETHODCALLTYPE GetQrText(BSTR* text) override;

    bool running() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    bool sharingOn() const { return m_sharingOn; }
    int enables() const { return m_enables; }
    int disables() const { return m_disables; }
    void SetQrText(const std::wstring& text) { m_qrText = text; }
    // ShareFile and RemoveShare calls for one path (any letter case), and the paths shared now.
    int ShareCalls(const std::wstring& path) const;
    int RemoveCalls(const std::wstring& path) const;
    size_t sharedCount() const { return m_shared.size(); }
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
    bool m_sharingOn = true;                   // EnableSharing / DisableSharing
    int m_enables = 0;
    int m_disables = 0;
    int m_nextNumber = 1;                      // media numbers are never reused
    std::wstring m_qrText;                     // set by the test, empty: the address
    std::map<std::wstring, int> m_shared;      // lower-cased path -> media number, from 1
    std::map<std::wstring, int> m_shareCalls;  // lower-cased path -> ShareFile calls
    std::map<std::wstring, int> m_removeCalls; // lower-cased path -> RemoveShare calls
};

// A DLNA server registered as "dlna;1"; null before UbexStartup.
CComPtr<CDlnaServiceStandin> InstallDlnaService();

}  // namespace host_standins
