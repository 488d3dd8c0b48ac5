/*
 * Keeps one process-wide manager that finds skin files, decodes images through the drawing library
 * and tells observers about a change of skin. An image request goes through Resolve to a full
 * path, then to the m_images cache, and to Decode only on a miss; OpenResource reads its path
 * directly, without the skin folder or a cache. RegisterSkinManager must come first, since it
 * makes the manager that the other free functions use. Changing the folder frees the decoded
 * images, which ends the life of the pointers GetImage gave out.
 */
#include "standins/host/SkinManagerStandin.h"

#include <shlwapi.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/ISkinManagerObserver.h"
#include "platform/ComPtr.h"
#include "standins/common/RefCounted.h"
#include "standins/host/HostStandins.h"
#include "standins/libvanto/VantoLoad.h"
#include "standins/ubex/Ubex.h"

namespace host_standins {

namespace {

using DeleteBitmapFn = void(WINAPI*)(GfxHandle, int);

// The current skin: its folder is the skin manager's.
class Skin final : public ISkin {
public:
    explicit Skin(const std::wstring& folder) : m_folder(folder) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ISkin))) return E_NOINTERFACE;
        *out = static_cast<ISkin*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR* folder) override {
        if (!folder) return E_POINTER;
        *folder = SysAllocStringLen(m_folder.data(), static_cast<UINT>(m_folder.size()));
        // The caller frees the string. With no folder set it is an empty string, not null, so null
        // here can only mean that the allocation failed.
        return *folder ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Starts at 1: this is the reference GetCurrentSkin passes to its caller without a further
    // AddRef.
    LONG m_refs = 1;
    std::wstring m_folder;  // as the skin manager had it when the skin was asked for
};

class SkinManager : public ISkinManager {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ISkinManager))) return E_NOINTERFACE;
        *out = static_cast<ISkinManager*>(this);
        return S_OK;  // process-lifetime object: no counting
    }
    // Fixed answers, not real counts: callers may pair AddRef and Release as usual, but nothing
    // they do can destroy the manager.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetStartMode(long* mode) override {
        if (!mode) return E_POINTER;
        *mode = m_startMode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE AddObserver(ISkinManagerObserver* observer, DWORD* cookie) override {
        if (!cookie) return E_POINTER;
        *cookie = 0;
        if (!observer) return E_INVALIDARG;
        try {
            // The stored pointer holds a reference until RemoveObserver. The cookie number
            // advances only after the entry is in, so a failed add uses up no number and leaves
            // the caller's cookie 0. Adding the same observer twice makes two entries with their
            // own cookies, and it is then told twice.
            m_observers.emplace_back(m_nextCookie, observer);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        *cookie = m_nextCookie++;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveObserver(DWORD cookie) override {
        for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
            if (it->first != cookie) continue;
            m_observers.erase(it);
            return S_OK;
        }
        // An unknown or already removed cookie gives S_FALSE, which SUCCEEDED accepts; compare
        // with S_OK to learn whether something was removed.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentSkin(ISkin** skin) override {
        if (!skin) return E_POINTER;
        *skin = nullptr;
        try {
            *skin = new Skin(m_folder);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenResource(BSTR path, ISkinResource** resource) override {
        if (!resource) return E_POINTER;
        *resource = nullptr;
        if (!path || !SysStringLen(path)) return E_INVALIDARG;
        // Counted before the file is read, so a call for a missing file counts too, while one
        // refused for an empty path does not.
        ++m_resourcesOpened;
        try {
            std::string bytes;
            // An unreadable file is S_FALSE with a null resource, so callers must test the pointer
            // and not only the result code.
            if (!ReadWholeFile(std::wstring(path, SysStringLen(path)), &bytes)) return S_FALSE;
            *resource = new Resource(std::move(bytes));
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE GetImage(BSTR name, GfxImageRef** image) override {
        if (!image) return E_POINTER;
        *image = nullptr;
        if (!name || !SysStringLen(name)) return E_INVALIDARG;
        try {
            std::wstring path = Resolve(std::wstring(name, SysStringLen(name)));
            if (path.empty()) return S_FALSE;
            // The key is the resolved path, so "a/x.bmp" and "\a\x.bmp" share one entry. The
            // comparison is exact: paths that differ only in case are decoded separately.
            auto it = m_images.find(path);
            if (it == m_images.end()) {
                std::unique_ptr<GfxImageRef> ref(new GfxImageRef{nullptr, 0});
                // A failed decode is not remembered, so the next request for the same name tries
                // the file again.
                if (!Decode(path, ref.get())) return S_FALSE;
                it = m_images.emplace(path, std::move(ref)).first;
            }
            *image = it->second.get();
            // The caller borrows this pointer and must not free it; it stays valid until the
            // folder changes.
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    // Images of an unchanged folder stay: the library's image objects keep pointing at them.
    void SetFolder(const wchar_t* folder) {
        const std::wstring next = folder ? folder : L"";
        // Compared as plain text: the same folder written with another case or a trailing
        // backslash counts as a change and drops the images.
        if (next == m_folder) return;
        DropImages();
        m_folder = next;
    }
    int DecodeCount() const { return m_decoded; }
    void SetStartMode(long mode) { m_startMode = mode; }
    size_t ObserverCount() const { return m_observers.size(); }
    int ResourcesOpened() const { return m_resourcesOpened; }
    // Every observer hears of the new skin, then lays out; the list is copied first, as an
    // observer may remove itself while it is told.
    void TellObservers() {
        std::vector<CComPtr<ISkinManagerObserver>> observers;
        // The copies hold references, so an observer removed partway stays alive and still gets
        // both calls. One added partway first hears of the next change.
        for (auto& entry : m_observers) observers.emplace_back(entry.second);
        CComPtr<ISkin> skin;
        GetCurrentSkin(&skin);
        for (auto& o : observers) o->OnSkinChanged(skin);
        // A second pass, so that every observer has heard of the new skin before the first one
        // lays out.
        for (auto& o : observers) o->OnSkinLayout();
    }

private:
    class Resource : public RefCounted<ISkinResource> {
    public:
        explicit Resource(std::string bytes) : m_bytes(std::move(bytes)) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(ISkinResource))) return E_NOINTERFACE;
            *out = static_cast<ISkinResource*>(this);
            AddRef();
            return S_OK;
        }
        STANDIN_REFCOUNT_METHODS
        HRESULT STDMETHODCALLTYPE GetData(const BYTE** data, long* size) override {
            // The bytes belong to this resource and stay valid only while the caller holds it. An
            // empty file succeeds with null data and size 0.
            if (!data || !size) return E_POINTER;
            *data = m_bytes.empty() ? nullptr : reinterpret_cast<const BYTE*>(m_bytes.data());
            *size = static_cast<long>(m_bytes.size());
            return S_OK;
        }

    private:
        std::string m_bytes;  // the file as read
    };

    static bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size = {};
        // The limit is 67,108,864 bytes (64 MiB), and a file of exactly that size is already
        // refused. It also keeps the later casts of the size to DWORD and long within range.
        bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1 << 26);
        if (ok) {
            bytes->resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            // An empty file succeeds without a read, as there is no first byte to point at; a read
            // that comes back short counts as failure.
            ok = bytes->empty() || (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                                    read == bytes->size());
        }
        CloseHandle(file);
        return ok;
    }

    // Relative names are looked up in the skin folder; '/' separates like '\'. A name with one
    // leading backslash (\batdownload\x.bmp) is relative too: only a drive or a share is absolute.
    std::wstring Resolve(std::wstring name) const {
        for (auto& c : name) if (c == L'/') c = L'\\';
        // With folder C:\skin, "/batdownload/x.bmp" becomes "batdownload\x.bmp" here and
        // C:\skin\batdownload\x.bmp below. A share such as \\server\x keeps both backslashes and
        // is returned unchanged.
        if (name.size() > 1 && name[0] == L'\\' && name[1] != L'\\') name.erase(0, 1);
        if (!PathIsRelativeW(name.c_str())) return name;
        if (m_folder.empty()) return std::wstring();
        wchar_t path[MAX_PATH];
        // The 2 covers the joining backslash and the terminating null: a folder of 200 characters
        // takes a name of up to 58. Longer paths give an empty result, which GetImage answers with
        // S_FALSE, and never reach wcscpy_s, which would treat overflow as an invalid parameter.
        if (m_folder.size() + name.size() + 2 > MAX_PATH) return std::wstring();
        wcscpy_s(path, m_folder.c_str());
        if (!PathAppendW(path, name.c_str())) return std::wstring();
        return path;
    }

    bool Library() {
        // Loaded on the first decode, so a process that asks for no image never needs the library.
        // A failed load is tried again next time, because m_library stays null.
        if (!m_library) {
            std::wstring dll = std::wstring(HostFolder()) + L"\\libvanto.dll";
            m_library = LoadLibraryW(dll.c_str());
            if (!m_library) return false;
            m_load = reinterpret_cast<GfxLoadImageFileFunc>(
                reinterpret_cast<void*>(GetProcAddress(m_library, kGfxLoadImageFileExport)));
            m_delete = reinterpret_cast<DeleteBitmapFn>(
                reinterpret_cast<void*>(GetProcAddress(m_library, MAKEINTRESOURCEA(kGfxDeleteBitmapOrdinal))));
        }
        // Both functions are required, so no image is decoded that DropImages could not free.
        return m_load && m_delete;
    }

    bool Decode(const std::wstring& path, GfxImageRef* ref) {
        if (!Library() || !m_load(path.c_str(), &ref->handle, &ref->kind)) return false;
        // Only successful decodes count; an image served from the cache leaves the number
        // unchanged, which lets a caller see whether the cache was used.
        ++m_decoded;
        return true;
    }

    void DropImages() {
        for (auto& entry : m_images) {
            // The library's handles go first, since clearing the map frees only the small structs
            // that hold them.
            if (m_delete && entry.second->handle) m_delete(entry.second->handle, entry.second->kind);
        }
        m_images.clear();
    }

    std::wstring m_folder;                                         // skin folder, empty none
    std::map<std::wstring, std::unique_ptr<GfxImageRef>> m_images;  // decoded images by full path
    HMODULE m_library = nullptr;                                   // the drawing library, kept loaded
    GfxLoadImageFileFunc m_load = nullptr;
    DeleteBitmapFn m_delete = nullptr;
    int m_decoded = 0;                                             // files decoded so far
    long m_startMode = 0;                                          // answered by GetStartMode
    std::vector<std::pair<DWORD, CComPtr<ISkinManagerObserver>>> m_observers;  // by cookie, in order added
    DWORD m_nextCookie = 1;                                        // next observer cookie, never 0
    int m_resourcesOpened = 0;                                     // OpenResource calls
};

SkinManager* g_skinManager = nullptr;  // the process's one skin manager, never freed

}  // namespace

HRESULT RegisterSkinManager(const wchar_t* folder) noexcept {
    try {
        // A repeated call reuses the manager with its observers, counters and start mode; only the
        // folder may change.
        if (!g_skinManager) g_skinManager = new SkinManager();
        g_skinManager->SetFolder(folder);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    CComPtr<IHostServiceManager> mgr;
    // The folder is already set at this point, so it stays changed even when there is no service
    // manager and an error is returned.
    HRESULT hr = UbexGetServiceManager(&mgr);
    if (FAILED(hr)) return hr;
    BSTR contract = SysAllocString(kSkinManagerContract);
    if (!contract) return E_OUTOFMEMORY;
    hr = mgr->RegisterService(contract, static_cast<ISkinManager*>(g_skinManager));
    SysFreeString(contract);
    return hr;
}

void SetSkinManagerStartMode(long mode) noexcept {
    // Without a manager the mode is dropped, not kept for later.
    if (g_skinManager) g_skinManager->SetStartMode(mode);
}

int SkinManagerDecodeCount() noexcept { return g_skinManager ? g_skinManager->DecodeCount() : 0; }

HRESULT ChangeSkin(const wchar_t* folder) noexcept {
    if (!g_skinManager) return E_FAIL;
    try {
        // The folder changes first, so an observer that asks for the skin or an image while being
        // told gets the new one. Observers are told even when the folder is the same as before.
        g_skinManager->SetFolder(folder);
        g_skinManager->TellObservers();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

size_t SkinObserverCount() noexcept { return g_skinManager ? g_skinManager->ObserverCount() : 0; }

int SkinResourcesOpened() noexcept { return g_skinManager ? g_skinManager->ResourcesOpened() : 0; }

}  // namespace host_standins
