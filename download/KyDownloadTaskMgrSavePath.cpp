// The default save path, the download host lookup and download links.
#include "download/KyDownloadTaskMgr.h"

#include <shlwapi.h>

#include "download/DefaultDownloadFolder.h"
#include "download/VideoLibrary.h"
#include "host/IChannelManagerFactory.h"
#include "module/HostServices.h"
#include "module/ZoraLibImports.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";
constexpr wchar_t kPathValue[] = L"Path";
constexpr wchar_t kDownloadHostContract[] = HOST_CONTRACT(L"chdownloadwnd_3;1");

// The size is in bytes and takes in the terminating null, as REG_SZ data should: a path of 9
// characters is written as (9 + 1) * 2 = 20 bytes.
void WritePath(HKEY key, const std::wstring& path) {
    RegSetValueExW(key, kPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}
}  // namespace

// Tries the cached path, then the registry value, then the default folder. The result says whether
// the cache or the key could be used, not whether *out was filled: with a key that does not open,
// *out can hold the default folder while the answer is false.
bool CKyDownloadTaskMgr::LoadDefaultSavePath(std::wstring* out) noexcept {
    if (!out) return false;
    try {
        if (!m_strDefaultSavePath.empty()) {
            *out = m_strDefaultSavePath;
            return true;
        }
        HKEY key = nullptr;
        // Write access is asked for as well because the fallback path is written through the same
        // handle.
        const bool opened = RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS;
        bool fromRegistry = false;
        if (opened) {
            wchar_t path[MAX_PATH + 1] = {};
            // The size is in bytes and stays one element short of the buffer: 260 * 2 = 520 of its
            // 522 bytes.
            DWORD type = 0, size = MAX_PATH * sizeof(wchar_t);
            const bool read = RegQueryValueExW(key, kPathValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
                                  ERROR_SUCCESS && type == REG_SZ && size > sizeof(wchar_t);
            // Registry strings need not end in a null, so the text is cut here to at most 259
            // characters before it is read as a string.
            path[MAX_PATH - 1] = 0;
            fromRegistry = read && path[0] && zoralib::GetUsableFolder(path);
            if (fromRegistry) {
                *out = path;
            } else {
                *out = GetDefaultDownloadFolder();
                WritePath(key, *out);
            }
            // The cache is filled just when the key opened, so after a failed open the next call
            // tries the registry again.
            m_strDefaultSavePath = *out;
            RegCloseKey(key);
        }
        if (!fromRegistry) {
            if (out->empty()) *out = GetDefaultDownloadFolder();
            StartAddToVideoLibrary(*out);
        }
        return opened;
    } catch (...) {
        return false;
    }
}

// An empty or unchanged path counts as done and causes no registry write.
bool CKyDownloadTaskMgr::StoreDefaultSavePath(std::wstring path) noexcept {
    if (path.empty() || path == m_strDefaultSavePath) return true;
    try {
        m_strDefaultSavePath = std::move(path);
    } catch (...) {
        return true;
    }
    SaveDefaultSavePathSetting();
    return true;
}

void CKyDownloadTaskMgr::SaveDefaultSavePathSetting() noexcept {
    if (m_strDefaultSavePath.empty()) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    WritePath(key, m_strDefaultSavePath);
    RegCloseKey(key);
}

STDMETHODIMP CKyDownloadTaskMgr::setDefaultSavePath(BSTR bstrSavePath) {
    if (!bstrSavePath || !SysStringLen(bstrSavePath) || !PathIsDirectoryW(bstrSavePath)) return E_INVALIDARG;
    return platform::ComBarrier([&]() -> HRESULT {
        StoreDefaultSavePath(std::wstring(bstrSavePath, SysStringLen(bstrSavePath)));
        return S_OK;
    });
}

STDMETHODIMP CKyDownloadTaskMgr::GetDownloadDefaultSavePath(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return platform::ComBarrier([&]() -> HRESULT {
        std::wstring path;
        if (!LoadDefaultSavePath(&path)) return S_FALSE;
        *pVal = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

bool CKyDownloadTaskMgr::GetDownloadHost(IDownloadHost** out) noexcept {
    if (!out) return false;
    *out = nullptr;
    CComPtr<IHostServiceManager> services;
    // Attach takes over the reference GetServiceManager hands out without adding one, so it is
    // released once, when services goes out of scope.
    services.Attach(GetServiceManager());
    if (!services) return false;
    CComPtr<IUnknown> object;
    services->GetRegisteredObject(kDownloadHostContract, 0, &object);
    if (object) object->QueryInterface(IID_IDownloadHost, reinterpret_cast<void**>(out));
    return *out != nullptr;
}

// A missing factory or a link that does not parse is the answer "no" with S_OK, not an error; a
// null lRetValue is refused.
STDMETHODIMP CKyDownloadTaskMgr::IsDownloadUrl(BSTR bstrUrl, VARIANT_BOOL* lRetValue) {
    if (!lRetValue) return E_POINTER;
    *lRetValue = VARIANT_FALSE;
    return platform::ComBarrier([&]() -> HRESULT {
        CComPtr<IChannelManagerFactory> factory;
        if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory) return S_OK;
        CComPtr<IPlayLinkInfo> link;
        if (SUCCEEDED(factory->ParsePlayLink(bstrUrl, &link)) && link) link->IsDownloadLink(lRetValue);
        return S_OK;
    });
}
