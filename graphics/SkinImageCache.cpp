/*
 * Fetches skin images by file name for painting and keeps the folders that belong to the skin. A
 * name must first pass the inside-the-folder test, then the host's skin manager is asked for it
 * each time; plain images are not stored, while animated ones are wrapped in an imgContainer kept
 * by name and shared. The setters empty both the containers and the record of failed names, as
 * neither notes which folder it came from. The drawing functions fetch an image and pass it to the
 * canvas.
 */
#include "graphics/SkinImageCache.h"

#include <shlwapi.h>
#include <cwchar>
#include <new>

#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "graphics/imgContainer.h"
#include "graphics/CxImage.h"
#include "graphics/SkinFileName.h"
#include "module/HostServices.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "platform/DebugTrace.h"

namespace {

CSkinImageCache* g_cache = nullptr;  // the one cache, never destroyed
// Failures remembered per skin: a skin naming more missing images than this is hostile, and
// past it the failures are neither logged nor remembered.
constexpr size_t kMaxFailedNames = 1024;

}  // namespace

CSkinImageCache* CSkinImageCache::GetInstance() noexcept {
    if (!g_cache) g_cache = new (std::nothrow) CSkinImageCache();
    return g_cache;
}

// At most MAX_PATH - 1 characters pass, which is what lets the getters copy a folder and its
// terminator into a MAX_PATH buffer. Containers are keyed by image name alone, so without
// ClearCache a name would still give the old folder's picture.
BOOL CSkinImageCache::SetFolder(std::wstring& folder, const wchar_t* value) noexcept {
    if (!value || wcslen(value) >= MAX_PATH) return FALSE;
    ClearCache();
    try {
        folder = value;
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

void CSkinImageCache::SetSkinPath(const wchar_t* folder) noexcept { SetFolder(m_skinPath, folder); }
void CSkinImageCache::SetCommonPath(const wchar_t* folder) noexcept { SetFolder(m_commonPath, folder); }
void CSkinImageCache::SetComponentPath(const wchar_t* folder) noexcept { SetFolder(m_componentPath, folder); }

BOOL CSkinImageCache::GetSkinPath(wchar_t* buffer) noexcept {
    if (!buffer) return FALSE;
    buffer[0] = L'\0';
    // The default is worked out once and stored, so later calls only copy it. A host path of
    // "C:\App\bin" loses its last part and becomes "C:\App\skins\default". It does not go through
    // SetFolder, so the cache is not emptied.
    if (m_skinPath.empty()) {
        wchar_t path[MAX_PATH];
        try {
            CComBSTR folder;
            folder.Attach(zoralib::GetZoralibPath());
            std::wstring zoralib = folder.Length() ? std::wstring(folder, folder.Length()) : std::wstring();
            // The default must fit the caller's buffer, or it is not used at all.
            if (zoralib.empty() || zoralib.size() >= MAX_PATH) return FALSE;
            wcscpy_s(path, zoralib.c_str());
            PathRemoveFileSpecW(path);
            if (!PathAppendW(path, L"skins\\default")) return FALSE;
            m_skinPath = path;
        } catch (...) {
            return FALSE;
        }
    }
    wcscpy_s(buffer, MAX_PATH, m_skinPath.c_str());
    return TRUE;
}

// With no folder set this still returns TRUE and gives an empty string; only GetSkinPath looks for
// a default.
BOOL CSkinImageCache::GetCommonPath(wchar_t* buffer) noexcept {
    if (!buffer) return FALSE;
    wcscpy_s(buffer, MAX_PATH, m_commonPath.c_str());
    return TRUE;
}

BOOL CSkinImageCache::GetComponentPath(wchar_t* buffer) noexcept {
    if (!buffer) return FALSE;
    wcscpy_s(buffer, MAX_PATH, m_componentPath.c_str());
    return TRUE;
}

std::wstring SkinCommonFolder(const std::wstring& skinFolder) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // Trailing separators go first, or "C:\skins\blue\" would be cut at its own end. Here end
    // drops from 14 to 13, the separator found before it is at 8, and the result is
    // "C:\skins\common". A bare "blue" has no separator and gives an empty string.
    size_t end = skinFolder.size();
    while (end > 0 && separator(skinFolder[end - 1])) --end;
    const size_t cut = skinFolder.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
    if (end == 0 || cut == std::wstring::npos) return std::wstring();
    size_t parentEnd = cut;
    while (parentEnd > 0 && separator(skinFolder[parentEnd - 1])) --parentEnd;
    return skinFolder.substr(0, parentEnd) + L"\\common";
}

BOOL CSkinImageCache::SetFoldersFromCurrentSkin() noexcept {
    CComPtr<ISkinManager> manager;
    CComPtr<ISkin> skin;
    CComBSTR folder;
    if (!GetSkinManager(&manager) || FAILED(manager->GetCurrentSkin(&skin)) || !skin ||
        FAILED(skin->GetFolder(&folder)) || folder.Length() == 0)
        return FALSE;
    try {
        const std::wstring path(folder, folder.Length());
        SetSkinPath(path.c_str());
        const std::wstring common = SkinCommonFolder(path);
        // A skin folder without a parent leaves the previous common folder in place.
        if (!common.empty()) SetCommonPath(common.c_str());
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// The :: reaches the host service function; without it the member would call itself.
BOOL CSkinImageCache::GetSkinManager(ISkinManager** out) noexcept { return ::GetSkinManager(out); }

const GfxImageRef* CSkinImageCache::GetImage(const wchar_t* name) noexcept {
    if (!name) return nullptr;
    const bool inside = SkinFileNameIsInside(name);
    if (inside) {
        CComPtr<ISkinManager> skin;
        if (!GetSkinManager(&skin)) return nullptr;  // no skin yet: nothing the skin got wrong
        CComBSTR bstr;
        if (FAILED(bstr.Assign(name))) return nullptr;
        GfxImageRef* image = nullptr;
        // Asked again each time: the skin manager may have the file by the next paint.
        if (SUCCEEDED(skin->GetImage(bstr, &image)) && image) return image;
    }
    // Painting asks for the same names again and again: each failure is logged once.
    try {
        // The skin manager has already been asked by now, so a name that failed before is still
        // returned once it loads: the set silences the log, it does not block the name.
        if (m_failedNames.count(name)) return nullptr;
        if (m_failedNames.size() >= kMaxFailedNames) {
            if (!m_failuresCapped)
                DebugTrace(L"skin: more than %u images fail, no more are logged", static_cast<unsigned>(kMaxFailedNames));
            m_failuresCapped = true;
            return nullptr;
        }
        m_failedNames.insert(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!inside)
        DebugTrace(L"skin image \"%ls\" is not a file of the skin folder: refused", name);
    else
        DebugTrace(L"skin image \"%ls\" does not load", name);
    return nullptr;
}

// Callers of one name share one container and so one animation. A missing image, or a still one
// that Init turns down, is not stored, so the next call tries again.
HRESULT CSkinImageCache::GetAnimatedImage(imgContainer** out, const wchar_t* name) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    try {
        auto it = m_containers.find(name);
        if (it != m_containers.end()) {
            it->second->AddRef();
            *out = it->second;
            return S_OK;
        }
        const GfxImageRef* image = GetImage(name);
        if (!image) return S_FALSE;
        CComObject<imgContainer>* created = nullptr;
        HRESULT hr = CComObject<imgContainer>::CreateInstance(&created);
        if (FAILED(hr)) return hr;
        // CreateInstance gives an object without references; hold takes the first, so an early
        // return or a throwing emplace destroys it. On success there are two: the map's, released
        // by ClearCache, and the one Detach leaves to the caller.
        CComPtr<imgIContainer> hold(created);
        hr = created->Init(image);
        if (FAILED(hr)) return hr;
        m_containers.emplace(name, created);
        created->AddRef();  // the map's reference
        *out = created;
        hold.Detach();      // the caller's reference
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void CSkinImageCache::ClearCache() noexcept {
    m_failedNames.clear();
    m_failuresCapped = false;
    // The map is emptied before the first Release, so nothing run by a container's end can find a
    // released entry. Containers that callers still hold live on.
    std::map<std::wstring, imgContainer*> gone;
    gone.swap(m_containers);
    for (auto& entry : gone) entry.second->Release();
}

BOOL DrawSkinImage(GfxHandle canvas, const wchar_t* name, const RECT* dest, const RECT* source, int mode) noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    if (!cache || !dest) return FALSE;
    const GfxImageRef* image = cache->GetImage(name);
    if (!image) return FALSE;
    RECT whole = {0, 0, GfxGetImageWidth(image->handle, image->kind), GfxGetImageHeight(image->handle, image->kind)};
    // A null source means the whole image too: 120 by 40 pixels give {0, 0, 120, 40}.
    const RECT* src = source && (source->left || source->top || source->right || source->bottom) ? source : &whole;
    return CanvasDrawImage(canvas, image, dest, src, mode);
}

BOOL DrawSkinImageNineGrid(GfxHandle canvas, const RECT* dest, const wchar_t* name, const RECT* margins, int frame,
                           BOOL horizontal, int frameCount, int mode) noexcept {
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    if (!cache) return FALSE;
    const GfxImageRef* image = cache->GetImage(name);
    if (!image) return FALSE;
    return CanvasDrawImageNineGrid(canvas, dest, image, margins, frame, horizontal, frameCount, mode);
}
