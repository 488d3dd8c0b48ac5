/*
 * Plays the host's DLNA service: it hands out a numbered local address for each shared file and
 * counts the calls made to it. ShareFile enters an existing path in m_shared, GetFileAddress
 * builds the address from that entry, and RemoveShare drops it. Addresses are given only while the
 * service runs, so Start has to come before the query. The maps use lower-case paths as keys, so
 * lookups ignore case.
 */
#include "standins/host/DlnaServiceStandin.h"

#include <oleauto.h>
#include <algorithm>
#include <cwctype>
#include <new>

#include "standins/host/HostStandins.h"

namespace host_standins {
namespace {
constexpr wchar_t kAddressBase[] = L"http://127.0.0.1:8200/MediaItems/";

std::wstring Key(std::wstring key) {
    std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    return key;
}

// The dot counts only after the last slash: "c:\v\film.mp4" gives ".mp4", while "c:\a.b\film"
// gives an empty text.
std::wstring Extension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
    return path.substr(dot);
}
}  // namespace

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IDlnaService))) {
        return E_NOINTERFACE;
    }
    *out = static_cast<IDlnaService*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::IsRunning(VARIANT_BOOL* running) {
    if (!running) return E_POINTER;
    *running = m_running ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::Start() {
    ++m_starts;
    m_running = true;
    return S_OK;
}

std::wstring CDlnaServiceStandin::AddressOf(const std::wstring& path) const {
    const std::wstring key = Key(path);
    auto it = m_shared.find(key);
    if (it == m_shared.end()) return std::wstring();
    // The extension is taken from the key and so is lower case: Film.MKV shared as number 22 ends
    // in "22.mkv".
    return kAddressBase + std::to_wstring(it->second) + Extension(key);
}

// A file that is not shared, or a stopped service, gives an empty string with S_OK, so callers
// must test the text and not just the result. The caller frees the string.
HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::GetFileAddress(BSTR path, BSTR* address) {
    if (!address) return E_POINTER;
    *address = nullptr;
    ++m_addressQueries;
    try {
        // A server that is not running offers nothing.
        const std::wstring text = m_running ? AddressOf(std::wstring(path ? path : L"", SysStringLen(path))) : std::wstring();
        *address = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        return *address ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::ShareFile(BSTR path) {
    ++m_shares;
    if (SysStringLen(path) == 0) return E_INVALIDARG;
    try {
        const std::wstring key = Key(std::wstring(path, SysStringLen(path)));
        // Counted before the file check, so ShareCalls includes attempts that failed because the
        // file was missing.
        ++m_shareCalls[key];
        if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        // Sharing a file again keeps its number, and with it the address already handed out.
        if (m_shared.find(key) == m_shared.end()) m_shared[key] = m_nextNumber++;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::RemoveShare(BSTR path) {
    try {
        const std::wstring key = Key(std::wstring(path ? path : L"", SysStringLen(path)));
        ++m_removeCalls[key];
        // The number is not given back; sharing the file later assigns a new one and changes its
        // address.
        return m_shared.erase(key) ? S_OK : S_FALSE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::EnableSharing() {
    ++m_enables;
    // Separate from m_running: switching sharing on or off neither starts the service nor affects
    // GetFileAddress.
    m_sharingOn = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::DisableSharing() {
    ++m_disables;
    m_sharingOn = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDlnaServiceStandin::GetQrText(BSTR* text) {
    if (!text) return E_POINTER;
    // A text set in m_qrText wins even while the service is stopped. Otherwise a running service
    // gives its base address and a stopped one an empty text.
    const std::wstring value = !m_qrText.empty() ? m_qrText : m_running ? std::wstring(L"http://127.0.0.1:8200/") : std::wstring();
    *text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

int CDlnaServiceStandin::ShareCalls(const std::wstring& path) const {
    auto it = m_shareCalls.find(Key(path));
    return it == m_shareCalls.end() ? 0 : it->second;
}

int CDlnaServiceStandin::RemoveCalls(const std::wstring& path) const {
    auto it = m_removeCalls.find(Key(path));
    return it == m_removeCalls.end() ? 0 : it->second;
}

CComPtr<CDlnaServiceStandin> InstallDlnaService() {
    CComPtr<CDlnaServiceStandin> service;
    service.Attach(new (std::nothrow) CDlnaServiceStandin());
    // If allocation or registration fails, the caller gets null and the local pointer releases its
    // reference.
    if (!service || FAILED(RegisterStandin(kDlnaServiceContract, static_cast<IDlnaService*>(service.p)))) return nullptr;
    return service;
}

}  // namespace host_standins
