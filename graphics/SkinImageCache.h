#pragma once
// The process-wide skin image cache: the skin, common and component folders, skin images by
// name through the host's skin manager, and one animated container per image name.
#include <windows.h>
#include <map>
#include <set>
#include <string>

#include "host/GfxTypes.h"
#include "host/ISkinManager.h"

class imgContainer;

// The folder every skin shares: "common" beside the skin folder (in the skin folder's parent),
// with or without a separator at the skin folder's end; empty for a folder without a parent.
std::wstring SkinCommonFolder(const std::wstring& skinFolder);

class CSkinImageCache {
public:
    // The one cache, made on first use; null only when memory runs out.
    static CSkinImageCache* GetInstance() noexcept;

    // Each ignores null and folders of MAX_PATH characters or more; otherwise it empties the
    // container cache and keeps the folder.
    void SetSkinPath(const wchar_t* folder) noexcept;
    void SetCommonPath(const wchar_t* folder) noexcept;
    void SetComponentPath(const wchar_t* folder) noexcept;
    // Copy the folder into a buffer of MAX_PATH characters. Without a skin folder set, the
    // skin folder becomes "skins\default" beside the host utility DLL's folder; FALSE (and an
    // empty buffer) when that cannot be had either.
    BOOL GetSkinPath(wchar_t* buffer) noexcept;
    BOOL GetCommonPath(wchar_t* buffer) noexcept;
    BOOL GetComponentPath(wchar_t* buffer) noexcept;

    // The skin folder from the host's current skin, and the common folder beside it (the skin
    // folder cut at its last backslash, then "\common"); FALSE and the folders unchanged when
    // the host names no skin folder.
    BOOL SetFoldersFromCurrentSkin() noexcept;

    BOOL GetSkinManager(ISkinManager** out) noexcept;
    // The skin manager's image for the name, not cached here; null when there is none, or
    // when the name is not one of a file of the skin folder (SkinFileNameIsInside). A name
    // refused or not loaded is logged once until the cache is emptied (a new skin folder
    // empties it).
    const GfxImageRef* GetImage(const wchar_t* name) noexcept;
    // The container for an animated (multi-frame) image, one per name until the cache is
    // emptied; S_FALSE and null when there is no such image.
    HRESULT GetAnimatedImage(imgContainer** out, const wchar_t* name) noexcept;
    // Drops the containers and forgets which names failed.
    void ClearCache() noexcept;

private:
    CSkinImageCache() noexcept = default;
    BOOL SetFolder(std::wstring& folder, const wchar_t* value) noexcept;

    std::wstring m_skinPath;       // skin folder, empty until set or defaulted
    std::wstring m_commonPath;     // folder shared by the skins, empty until set
    std::wstring m_componentPath;  // folder of the current component's skin files, empty until set
    std::map<std::wstring, imgContainer*> m_containers;  // one reference each, by image name
    std::set<std::wstring> m_failedNames;  // names refused or not loaded and logged; at most kMaxFailedNames
    bool m_failuresCapped = false;         // m_failedNames filled up: later failures go unlogged (said once)
};

// The named image drawn with CanvasDrawImage; a source of all zeros means the whole image.
BOOL DrawSkinImage(GfxHandle canvas, const wchar_t* name, const RECT* dest, const RECT* source, int mode) noexcept;
BOOL DrawSkinImageNineGrid(GfxHandle canvas, const RECT* dest, const wchar_t* name, const RECT* margins, int frame,
                           BOOL horizontal, int frameCount, int mode) noexcept;
